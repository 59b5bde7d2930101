#pragma once
// "DamageEmit": the emitter twin of DamageObject. It takes the damaged mesh of a Slab or Sweep
// with its per-face BakeData, appends it frame by frame to the record file while the handler
// records, writes its damage block when told to, plays the recorded frames back (nearest frame
// or a motion-blur blend of two) or passes the live mesh through, and publishes the output and
// reference meshes, sub-meshes by face type, object groups and face and edge components. As an
// emitter it emits particles from the upper, lower and crack faces of the mesh it has just
// published into every particle shape connected to its output array.
//
// Where it differs from DamageObject: the scene time is used undivided by the playback step, the
// reference mesh gets no UVs, groups or smoothing, the smoothing pass makes sharp edges soft, and
// sub-meshes carry the whole UV list of the output mesh.
#include "damage/DamageRecording.h"
#include "damage/FaceIdIndex.h"
#include "foundation/EmitterInputs.h"
#include "foundation/FaceTypePasses.h"
#include "foundation/InputCheck.h"
#include "foundation/PlaybackTime.h"
#include "foundation/RecordTake.h"
#include "foundation/RandomStream.h"

#include <maya/MDataBlock.h>
#include <maya/MFloatPointArray.h>
#include <maya/MFnDependencyNode.h>
#include <maya/MIntArray.h>
#include <maya/MMatrix.h>
#include <maya/MPlug.h>
#include <maya/MPxEmitterNode.h>
#include <maya/MString.h>
#include <maya/MTime.h>
#include <maya/MTypeId.h>
#include <maya/MVector.h>

#include <cstdint>
#include <cstdio>
#include <limits>
#include <memory>
#include <string>

class DamageCache;
class FloatMeshBuilder;

class DamageEmit : public MPxEmitterNode {
public:
    static const MTypeId id;
    static const char* const typeName;

    DamageEmit();
    ~DamageEmit() override;

    static void* creator();
    static MStatus initialize();
    MStatus compute(const MPlug& plug, MDataBlock& block) override;

    static MObject ActiveFlag;
    static MObject BorderFlag;
    static MObject UseRotationFlag;
    static MObject ReverseNormalFlag;
    static MObject OverrideKeyFlag;
    static MObject BakeInfo;
    static MObject OutMesh;
    static MObject RefMesh;
    static MObject OutSubMesh;
    static MObject RefSubMesh;
    static MObject SubMeshFlag;
    static MObject InMesh;
    static MObject DamageMatrix;
    static MObject OutTranslation;
    static MObject InTranslation;
    static MObject PlayBackStart;
    static MObject TimeStretch;
    static MObject SmoothEdgeFlag;
    static MObject SmoothAngle;
    static MObject PolyGrpId;
    static MObject OutputComponentsFlag;
    static MObject OutEdgeComponent;
    static MObject OutFaceComponent;
    static MObject CompUpperFaceFlag;
    static MObject CompLowerFaceFlag;
    static MObject CompInnerSideFaceFlag;
    static MObject CompOuterSideFaceFlag;
    static MObject CompUpperBorderFaceFlag;
    static MObject CompLowerBorderFaceFlag;
    static MObject CompUpperBorderEdgeFlag;
    static MObject CompLowerBorderEdgeFlag;
    static MObject DamageEmitFlag;
    static MObject CrackEmitRate;
    static MObject FrontEmitRate;
    static MObject BackEmitRate;
    static MObject MotionBlurFlag;
    static MObject ShutterTiming;
    static MObject RecordIndex;
    static MObject RecordInfo;

    // The frame cache; null while the node is inactive (and before a first activation).
    const DamageCache* frameCache() const { return cache.get(); }
    bool isActive() const { return activeState == 1; }
    const PlaybackTime& timeMapping() const { return timing; }

private:
    void mapTime(MDataBlock& block);
    MStatus activate();
    MStatus deactivate();
    // Records the live frame; a new take (or the animation start) empties the cache first.
    MStatus recordFrame(MDataBlock& block, bool newTake);
    MStatus writeBlock();
    // Plays the nearest or the blended frame as the time mapping says.
    void play(MDataBlock& block);
    MStatus playFrame(MDataBlock& block);
    MStatus playBlendedFrame(MDataBlock& block);
    MStatus passThrough(MDataBlock& block);
    void writePlayedMeshes(MDataBlock& block);
    void finishOutMesh(MObject mesh, MDataBlock& block);
    FaceTypePasses::Look readLook(MDataBlock& block);
    MStatus buildObjectGroups(MObject mesh, MDataBlock& block);
    MStatus buildComponents(MObject mesh, MDataBlock& block);
    void clearComponents(MDataBlock& block);
    MStatus smoothEdges(MObject mesh, MDataBlock& block);
    MStatus buildSubMeshes(MDataBlock& block);
    void markMeshesClean(const MPlug& plug, MDataBlock& block);

    // Particle emission.
    MStatus emitParticles(const MPlug& plug, MDataBlock& block);
    // Gives every connected output element an empty batch, so that a particle shape reading it
    // does not take the last batch again.
    void emitNothing(MDataBlock& block);
    // For each connected output: the settings read and checked, the faces chosen with the count
    // of each face type, then the particles placed on them.
    MStatus emitFromFaces(unsigned index, MDataHandle& element, MDataBlock& block);
    struct Emission;
    struct FaceChoice;
    // Reads the emission settings through the input check; false when nothing is to be emitted.
    bool readEmission(MDataBlock& block, const EmitterInputs::Step& step, Emission& e);
    void chooseFaces(const Emission& e, FaceChoice& choice);
    void placeParticles(const Emission& e, const FaceChoice& choice, MObject output);
    void evaluateKeyedRate(const MObject& ratePlug, double& rate);
    // "DamageEmit <node name>: <text>" through Maya's warning display.
    void say(const std::string& text) const;

    MFnDependencyNode fn;
    InputCheck inputs;
    MTime currentTime;
    bool timeMapped = false;
    PlaybackTime timing;
    std::int16_t activeFlag = 0;
    std::int16_t activeState = 0;
    bool motionBlur = true;
    std::int16_t bakeValue = 0;
    std::int16_t recordState = 0;
    MTime playBackStart;
    double timeStretch = 1.0;
    bool borderFlag = true;
    double framesPerSecond = 24.0;
    std::unique_ptr<DamageCache> cache;
    int recordIndex = 0;
    std::unique_ptr<FloatMeshBuilder> builder;
    MVector translation;
    MFloatPointArray gatheredPoints;
    FaceIdIndex secondFrameFaces;
    MIntArray faceIds;
    DamageRecording::FrameLists frameLists;
    std::FILE* recordFile = nullptr;
    std::int64_t headerBytes = 0;
    std::uint64_t opening = 0;      // RecordData's opening of the stream
    std::uint64_t cacheOpening = 0; // the opening whose block the cache holds for playback
    int cacheIndex = 0;             // and the block offset it was read from
    std::uint64_t recordTake = 0;   // RecordData's take number
    std::int16_t cacheMarker = 0;
    RecordTake take;
    std::int32_t fileId = -1;
    bool finishFlag = false;
    // The frame the outputs show unblended, or -1 after a blend or a pass-through, so that an
    // unchanged frame is not rebuilt but a blended mesh never stays on the outputs.
    int shownFrame = -1;
    FaceTypePasses::Look shownLook; // what the frame shown was finished with

    bool emitFlag = false;
    double emittedTime = std::numeric_limits<double>::quiet_NaN(); // the time of the last batch made
    EmitterInputs::Sources sources;
    // Each said once in the node's life: faces skipped as too large to measure, and an emission
    // held to the per-evaluation limit.
    bool saidUnmeasuredFaces = false;

    MMatrix damageMatrix;
    MMatrix previousDamageMatrix;
    FaceTypePasses::ComponentOutputs components;
    std::unique_ptr<FloatMeshBuilder> subMeshBuilder;
    MIntArray vertexRemap;
    RandomStream stream;
};
