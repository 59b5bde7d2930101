#pragma once
// "GlueObject": drives one glued piece's transform. Live it passes through the glue solver's
// translation and rotation, or the rigid-body solver's pose once that solver has the piece;
// while the effect records it keeps one frame per time in memory and writes them as one block
// when the recording ends; in playback it reads that block once and serves the frame for the
// current time, blending the two frames around a fractional frame position.
#include "foundation/RecordTake.h"
#include "record/ZqGlueRec.h"

#include <maya/MDataBlock.h>
#include <maya/MFnDependencyNode.h>
#include <maya/MObject.h>
#include <maya/MPlug.h>
#include <maya/MPxNode.h>
#include <maya/MTime.h>
#include <maya/MTypeId.h>
#include <maya/MVector.h>

#include <cstdint>
#include <cstdio>
#include <memory>

class GlueBake : public MPxNode {
public:
    static const MTypeId id;
    static const char* const typeName;

    GlueBake();
    ~GlueBake() override;

    static void* creator();
    static MStatus initialize();
    MStatus compute(const MPlug& plug, MDataBlock& block) override;

    // f, the position in recorded frames of a time given in UI units.
    static double framePosition(double time, double timeStretch, double playBackStart, double playbackStep);

    static MObject ActiveFlag;
    static MObject DebrisSolverInfo;
    static MObject InDetailInfo;
    static MObject BakeInfo;
    static MObject Time;
    static MObject PlayBackStart;
    static MObject TimeStretch;
    static MObject OutTranslate;
    static MObject InTranslate;
    static MObject OutRotateX, OutRotateY, OutRotateZ, OutRotate;
    static MObject InRotateX, InRotateY, InRotateZ, InRotate;
    static MObject RecordInfo;
    static MObject RecordIndex;
    static MObject rbAngularVelocity;
    static MObject rbAngularMomentum;
    static MObject rbLinearVelocity;
    static MObject rbLinearMomentum;

    const ZqGlueRec* record() const { return record_.get(); }

private:
    MStatus activate();
    MStatus deactivate();
    void mapTime();
    // Empties the record for a new recording into the current file.
    void startTake();
    MStatus recordFrame();
    MStatus writeBlock();
    MStatus writeBlockInto(std::FILE* file, std::int32_t fileId, int& slot, std::int64_t headerBytes);
    // Reads the node's block of the played file into the record; a block that cannot be read is
    // said once for that file, naming the node.
    bool readPlayedBlock();
    MStatus playFrame(MDataBlock& block);
    void passThrough(MDataBlock& block);
    void setOutputs(MDataBlock& block, const MVector& translation, const MVector& rotation);
    void setTranslation(MDataBlock& block, const MVector& translation);
    void setRotation(MDataBlock& block, const MVector& rotation);

    MFnDependencyNode fn_;
    MTime currentTime_;
    double stretchedTime_ = 0.0;
    double framePosition_ = 0.0;
    bool fractional_ = false;
    std::int16_t recordState_ = 0;
    MTime playBackStart_;
    double timeStretch_ = 1.0;
    std::unique_ptr<ZqGlueRec> record_;
    int slot_ = 0;
    MVector translation_;
    MVector rotation_;
    std::FILE* stream_ = nullptr;
    std::int16_t active_ = 0;
    std::int16_t activeFlag_ = 0;
    std::int32_t fileId_ = -1;
    bool writeFlag_ = false;
    std::int64_t headerBytes_ = 0;
    std::uint64_t opening_ = 0;       // RecordData's opening of the stream
    std::uint64_t recordTake_ = 0;    // RecordData's take number
    std::uint64_t playedOpening_ = 0; // the opening whose block the record holds for playback
    int playedSlot_ = 0;              // and the block offset it was read from
    MTime lastRecordedTime_;
    // The block of this recording is in the file and the record has been emptied since: an
    // empty record must not replace that block.
    bool writtenThenEmptied_ = false;
    RecordTake take_;
};
