#pragma once
// "DebrisEmit": turns the debris pieces of one debris network into two layer meshes (primary and
// secondary), their reference meshes, sub-meshes and component outputs, and, as an emitter,
// particles from the pieces' surfaces. Off, finished or without a record handler it shows the
// DebrisSolver's live pieces; recording, it also appends one debris frame per evaluation to the
// record file and writes its block when the handler says so; playing, it reads its block once
// and shows the recorded frame the time mapping picks, or a motion-blur blend of two.
#include "foundation/EmitterInputs.h"
#include "foundation/FaceTypePasses.h"
#include "foundation/InputCheck.h"
#include "foundation/RandomStream.h"
#include "record/DebrisState.h"
#include "foundation/PlaybackTime.h"
#include "foundation/RecordTake.h"

#include <maya/MDataBlock.h>
#include <maya/MDoubleArray.h>
#include <maya/MFloatPointArray.h>
#include <maya/MFloatVector.h>
#include <maya/MFloatVectorArray.h>
#include <maya/MFnDependencyNode.h>
#include <maya/MIntArray.h>
#include <maya/MMatrix.h>
#include <maya/MPlug.h>
#include <maya/MPxEmitterNode.h>
#include <maya/MString.h>
#include <maya/MTime.h>
#include <maya/MTypeId.h>
#include <maya/MVector.h>
#include <maya/MVectorArray.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <utility>
#include <vector>

class BakeData;
class DebrisLayer;
class FloatMeshBuilder;

class DebrisEmit : public MPxEmitterNode {
public:
    static const MTypeId id;
    static const char* const typeName;

    DebrisEmit();
    ~DebrisEmit() override;

    static void* creator();
    static MStatus initialize();
    MStatus compute(const MPlug& plug, MDataBlock& block) override;

    static MObject DebrisSolverInfo;
    static MObject ActiveFlag;
    static MObject UseRotationFlag;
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
    static MObject PlayBackStart;
    static MObject TimeStretch;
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
    static MObject DebrisMatrix;
    static MObject DebrisEmitFlag;
    static MObject DebrisEmitRate;
    static MObject DynamicDecayRate;
    static MObject DynamicDecayRandom;
    static MObject StaticDecayRate;
    static MObject StaticDecayRandom;
    static MObject BlurDetachFrameFlag;
    static MObject MotionBlurFlag;
    static MObject ShutterTiming;
    static MObject RecordIndex;
    static MObject RecordInfo;
    static MObject SmoothEdgeFlag;
    static MObject SmoothAngle;
    static MObject ControlNormalsFlag;

    // The node's piece data; null while inactive. For tests and the keying commands.
    const DebrisState* debrisState() const { return state.get(); }

private:
    void mapTime(MDataBlock& block);
    MStatus activate();
    void initLayers();
    MStatus deactivate();
    MStatus writeBlock();
    MStatus writeBlockInto(std::FILE* file, int& slot, std::int64_t headerBytes);
    void recordFrame(MDataBlock& block);
    // Tabulates the piece centres once per block; returns the recorded frame count.
    int beginPlayback();
    void playFrame(MDataBlock& block);
    void playBlendedFrame(MDataBlock& block);
    void passThrough(MDataBlock& block);
    void outputLayers(MDataBlock& block, bool placeholders);
    BakeData* readBake(MDataBlock& block);
    // True when the state holds the block of the file the handler has open now.
    bool holdsPlayedBlock() const
    {
        return playedOpening != 0 && playedOpening == recordOpening && state->fileId == recordFileId &&
               playedIndex == recordIndex;
    }
    void markMeshesClean(MDataBlock& block);
    // Reads the node's block of the played file into the state; a block that cannot be read is
    // said once for that file, naming the node.
    bool readPlayedBlock();
    // Loads frame `index` of the played block; a frame that cannot be read is said once for the
    // file, naming the node, and the frame loaded last stays.
    bool readPlayedFrame(int index);

    // Mesh finishing: what the finishing inputs say, read once per evaluation.
    struct Finishing {
        std::vector<std::pair<unsigned, unsigned>> groups; // (face kind, object group id)
        bool smoothEdges = true;
        double smoothRadians = 0.0;
        bool controlNormals = true;
        bool operator==(const Finishing& o) const
        {
            return groups == o.groups && smoothEdges == o.smoothEdges && smoothRadians == o.smoothRadians &&
                   controlNormals == o.controlNormals;
        }
    };
    Finishing readFinishing(MDataBlock& block);
    FaceTypePasses::Look readLook(MDataBlock& block);
    void finishMesh(MObject mesh, FloatMeshBuilder& builder, const Finishing& finishing);
    MStatus buildObjectGroups(MObject mesh, FloatMeshBuilder& builder, const Finishing& finishing);
    MStatus smoothEdges(MObject mesh, FloatMeshBuilder& builder, const Finishing& finishing);
    MStatus controlNormals(MObject mesh, FloatMeshBuilder& builder, const Finishing& finishing);
    MStatus buildComponents(MObject mesh, FloatMeshBuilder& builder, MDataBlock& block);

    // What a layer's finished meshes keep while its faces (the layer's topology stamp) and the
    // finishing inputs hold: the current mesh finished as in the frame it was made in (its hard
    // edges those of the pieces' rest pose), the two faces of each edge that has them, and the
    // finished reference mesh. Each frame hands out copies, so no mesh once handed out changes.
    struct KeptLayerMeshes {
        std::uint64_t topology = 0; // the layer's topology stamp they were made for; 0: none
        Finishing finishing;
        MObject current;
        bool edgesFound = false;
        std::vector<int> edgeFaces; // edge, face, face
        std::vector<int> borders;   // the edges with fewer faces
        std::vector<char> restHard; // per edge of edgeFaces, hard by the rest pose's angles
        MObject reference;
    };
    // Per edge of edgeFaces (edge, face, face): whether its faces' normals lie more than
    // `radians` apart at the mesh's points.
    void hardByAngle(const MObject& mesh, const std::vector<int>& edgeFaces, double radians,
                     std::vector<char>& hard);
    // Finishes `made`, a mesh just made from the layer's arrays, as finishMesh does, its edges
    // taken from the kept lists (found first) and made hard by the angles of their faces in
    // `shape`, a mesh of the same faces.
    void finishKept(const MObject& made, const MObject& shape, DebrisLayer& layer, KeptLayerMeshes& kept,
                    const Finishing& finishing);
    // The layer's current mesh, finished, from what is kept (made first when it no longer holds).
    MObject keptCurrentMesh(DebrisLayer& layer, KeptLayerMeshes& kept, const Finishing& finishing);
    // The layer's finished reference mesh, likewise.
    MObject keptReferenceMesh(DebrisLayer& layer, KeptLayerMeshes& kept, const Finishing& finishing);
    void keepFor(const DebrisLayer& layer, KeptLayerMeshes& kept, const Finishing& finishing);

    MStatus buildSubMeshes(MDataBlock& block);

    // Particle emission: for each connected output, the settings read and checked, the pieces
    // that emit chosen with their counts, then the particles placed on them.
    MStatus emitParticles(const MPlug& plug, MDataBlock& block);
    MStatus emitFromPieces(unsigned index, MDataHandle& element, MDataBlock& block);
    struct Emission;
    struct EmittingPiece;
    struct Samples;
    // Reads the emission settings through the input check; false when nothing is to be emitted.
    bool readEmission(MDataBlock& block, const EmitterInputs::Step& step, Emission& e);
    // The pieces that emit and how many particles each, held to kMostParticlesPerEvaluation
    // together; each layer's mesh, made here, stays in `meshes` for the placement.
    std::vector<EmittingPiece> choosePieces(const Emission& e, std::vector<MObject>& meshes);
    // Random points on the chosen pieces' triangles, then the particles made from them.
    void samplePieces(const Emission& e, const std::vector<EmittingPiece>& chosen,
                      const std::vector<MObject>& meshes, Samples& samples);
    void placeParticles(const Emission& e, const Samples& samples, MObject output);
    // The most particles one evaluation emits into one particle shape, whatever the rate and the
    // pieces' sizes ask: when they ask for more, every piece's share is cut alike.
    static constexpr int kMostParticlesPerEvaluation = 100000;

    MFnDependencyNode fn;
    InputCheck inputs;
    MTime evalTime;
    double previousEvalTime; // the time the meshes were last built for
    double emittedTime;      // the time particles were last asked for
    PlaybackTime timing;
    double framesPerSecond = 24.0;
    double playbackStep = 1.0;
    std::int16_t activeFlag = 1;
    std::int16_t wasActive = 0;
    bool blurDetach = true;
    bool motionBlur = true;
    // Said once: a blend asked for at a time too far from PlayBackStart is shown unblended.
    bool saidOutOfReach = false;
    std::int16_t recordState = 0;
    MTime playBackStart;
    double timeStretch = 1.0;
    std::unique_ptr<DebrisState> state;
    int recordIndex = 0;
    MMatrix debrisMatrix;
    MMatrix previousMatrix;
    int layerCount = 0;
    MFloatVectorArray neighbourPositions; // the frame a blend moves the pieces towards
    MFloatVectorArray neighbourRotations;
    MFloatVectorArray fromPositions;      // and the one they start from, when not the shown frame
    MFloatVectorArray fromRotations;
    std::FILE* recordFile = nullptr;
    std::int16_t recordPhase = 0;
    RecordTake take;
    int recordFileId = -1;
    std::uint64_t recordTake = 0; // RecordData's take number
    bool writeFlag = false;
    std::int64_t headerBytes = 0;
    bool recordFailed = false;   // a frame could not be written: no more frames, no block
    double recordedTime = 0.0;   // the time of the last frame written
    // The opening (RecordData::opening) of the file whose block the state holds for playback;
    // 0 when it holds none. The file id alone cannot tell two takes of one second apart.
    std::uint64_t playedOpening = 0;
    int playedIndex = 0; // and the block offset it was read from: a consumer moved to another slot reads again
    std::uint64_t recordOpening = 0; // the opening of RecordData's stream, 0 without one
    MFloatVectorArray previousPositions;
    bool emitEnabled = false;
    FaceTypePasses::ComponentOutputs components;
    // What the meshes of the recorded frame shown last were finished with: a frame already
    // shown is built again when the finishing inputs have changed since.
    FaceTypePasses::Look shownLook;
    std::vector<KeptLayerMeshes> keptMeshes; // one per layer
    std::vector<MVector> faceNormals;        // scratch of the edge hardening
    std::vector<char> hard;                  // likewise
    MFloatPointArray restShape;              // likewise
    std::unique_ptr<FloatMeshBuilder> subMeshBuilder;
    MIntArray vertexMap;
    RandomStream emitStream;
    EmitterInputs::Sources sources;
};
