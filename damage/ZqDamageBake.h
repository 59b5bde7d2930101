#pragma once
// "DamageObject": sits behind a Slab or Sweep and takes its damaged mesh, the per-face data that
// describes it and its translation. While the record handler records it appends the live mesh as
// a damage frame to the record file (and shows it); at the handler's finish flag it writes its
// damage block; while the handler plays it shows the recorded frame the time picks, or a
// motion-blur blend of the two frames around the time; otherwise it shows the live mesh. Every
// mesh it publishes gets object groups by face type, component lists, hard edges at sharp
// angles, cap normals, and sub-meshes split by face type.
#include "damage/DamageCache.h"
#include "damage/DamageRecording.h"
#include "damage/FaceIdIndex.h"
#include "foundation/FaceTypePasses.h"
#include "foundation/FloatMeshBuilder.h"
#include "foundation/InputCheck.h"
#include "foundation/PlaybackTime.h"
#include "foundation/RecordTake.h"

#include <maya/MDataBlock.h>
#include <maya/MFloatPointArray.h>
#include <maya/MFnDependencyNode.h>
#include <maya/MIntArray.h>
#include <maya/MMatrix.h>
#include <maya/MPlug.h>
#include <maya/MPxNode.h>
#include <maya/MTime.h>
#include <maya/MTypeId.h>
#include <maya/MVector.h>

#include <cstdint>
#include <cstdio>
#include <memory>

class BakeData;

class ZqDamageBake : public MPxNode {
public:
    static const MTypeId id;
    static const char* const typeName;

    ZqDamageBake();
    ~ZqDamageBake() override;

    static void* creator();
    static MStatus initialize();
    MStatus compute(const MPlug& plug, MDataBlock& block) override;

    static MObject currentTime;
    static MObject ActiveFlag;
    static MObject BorderFlag;
    static MObject BakeInfo;
    static MObject OutMesh;
    static MObject RefMesh;
    static MObject OutSubMesh;
    static MObject RefSubMesh;
    static MObject SubMeshFlag;
    static MObject SubFrontOffsetU;
    static MObject SubFrontOffsetV;
    static MObject SubBackOffsetU;
    static MObject SubBackOffsetV;
    static MObject SubInSideOffsetU;
    static MObject SubInSideOffsetV;
    static MObject SubOutSideOffsetU;
    static MObject SubOutSideOffsetV;
    static MObject InMesh;
    static MObject DamageMatrix;
    static MObject OutTranslation;
    static MObject InTranslation;
    static MObject PlayBackStart;
    static MObject TimeStretch;
    static MObject SmoothEdgeFlag;
    static MObject SmoothAngle;
    static MObject ControlNormalsFlag;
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
    static MObject OutFaceArray;
    static MObject MotionBlurFlag;
    static MObject ShutterTiming;
    static MObject RecordIndex;
    static MObject RecordInfo;
    static MObject OutFaceType;

    // The frame cache while active, else null (for tests and benchmarks).
    const DamageCache* frameCache() const { return cache.get(); }
    bool isActive() const { return activeState == 1; }

private:
    MStatus activate();
    MStatus deactivate();
    void mapTime(MDataBlock& block);
    // Records the live frame; a new take (or the animation start) empties the cache first.
    MStatus recordFrame(MDataBlock& block, bool newTake);
    MStatus writeBlock();

    // Playback and the mesh outputs.
    MStatus playFrame(MDataBlock& block);
    MStatus playBlendedFrame(MDataBlock& block);
    MStatus passThrough(MDataBlock& block);
    MStatus buildSubMeshes(MDataBlock& block);
    // Fills the main builder with the shown faces of the loaded frame; with `ids`, also the face
    // id of every output face.
    void fillFromHeldFrame(MIntArray* ids);
    void writePlayedOutputs(MDataBlock& block);
    void assignUVsAndSet(MObject mesh);
    FaceTypePasses::Look readLook(MDataBlock& block);
    MStatus buildObjectGroups(MObject mesh, MDataBlock& block);
    MStatus buildComponents(MObject mesh, MDataBlock& block);
    MStatus smoothEdges(MObject mesh, MDataBlock& block);
    MStatus controlNormals(MObject mesh, MDataBlock& block);
    BakeData* readBake(MDataBlock& block);
    void markOutputsClean(const MPlug& plug, MDataBlock& block);

    MFnDependencyNode fn;
    InputCheck inputs;
    MTime time;
    PlaybackTime timing;
    double playbackStep = 1.0;
    std::int16_t activeFlag = 0;
    std::int16_t activeState = 0;
    bool motionBlur = true;
    std::int16_t bakeValue = 0;
    std::int16_t recordState = 0;
    MTime playBackStart;
    double timeStretch = 1.0;
    bool borderFlag = true;
    std::unique_ptr<DamageCache> cache;
    int recordIndex = 0;
    std::unique_ptr<FloatMeshBuilder> builder;
    MVector translation;
    MFloatPointArray gatheredPoints;
    FaceIdIndex secondFrameFaces;
    MIntArray faceIds;
    DamageRecording::FrameLists frameLists;
    std::FILE* recordFile = nullptr;
    std::int16_t cacheMarker = 0;
    RecordTake take;
    std::int32_t fileId = -1;
    bool finishFlag = false;
    std::int64_t headerBytes = 0;
    std::uint64_t opening = 0;      // RecordData's opening of the stream
    std::uint64_t cacheOpening = 0; // the opening whose block the cache holds for playback
    int cacheIndex = 0;             // and the block offset it was read from
    std::uint64_t recordTake = 0;   // RecordData's take number
    MMatrix damageMatrix;
    FaceTypePasses::ComponentOutputs components;
    std::unique_ptr<FloatMeshBuilder> subMeshBuilder;
    MIntArray vertexRemap;
    // The recorded frame the mesh outputs show unblended; -1 when they show a blend, the live
    // mesh or nothing recorded. It is built again when the look has changed since.
    int shownFrame = -1;
    FaceTypePasses::Look shownLook;
};
