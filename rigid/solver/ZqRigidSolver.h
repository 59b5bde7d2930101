#pragma once
// "ZqSolver": the rigid-body solver node. Between two resets it owns one physics scene and one
// engine body per connected rigid body (ExtRigidBodyInfo), glued piece (InDetailInfo) and
// handed-over debris piece (DebrisNodeInfo). Every evaluation reads the time, resets at the
// animation start (or at the first evaluation), feeds the bodies from their inputs, steps the
// scene once by the time passed since the previous step, and publishes the new poses on
// DebrisEmitInfo and OutDetailInfo.
#include "foundation/DebrisPiece.h"
#include "foundation/InputCheck.h"
#include "foundation/ZqRigidBodyData.h"
#include "physics/ZqActorDesc.h"
#include "physics/ZqScene.h"
#include "rigid/solver/DebrisPieceBody.h"
#include "rigid/solver/SolverUnits.h"
#include "rigid/solver/ZqExternalActor.h"

#include <maya/MArrayDataHandle.h>
#include <maya/MBoundingBox.h>
#include <maya/MDagPath.h>
#include <maya/MDataBlock.h>
#include <maya/MDoubleArray.h>
#include <maya/MFloatVector.h>
#include <maya/MFnDependencyNode.h>
#include <maya/MIntArray.h>
#include <maya/MObject.h>
#include <maya/MPlug.h>
#include <maya/MPxLocatorNode.h>
#include <maya/MTime.h>
#include <maya/MTypeId.h>
#include <maya/MVectorArray.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class DebrisSolverData;

class ZqRigidSolver : public MPxLocatorNode
{
public:
    static const MTypeId id;
    static const char* const typeName;
    static constexpr int kVisualizationSwitches = 42;

    ZqRigidSolver();
    ~ZqRigidSolver() override;

    static void* creator();
    static MStatus initialize();

    MStatus compute(const MPlug& plug, MDataBlock& block) override;
    void draw(M3dView& view, const MDagPath& path, M3dView::DisplayStyle style,
              M3dView::DisplayStatus status) override;
    bool isBounded() const override { return false; }
    MBoundingBox boundingBox() const override;

    // What tests and the bench look at between evaluations.
    ZqScene* scene() const { return scene_.get(); }
    std::int16_t engine() const { return engine_; }
    double solverScale() const { return units.scale; }
    bool resetPending() const { return resetPending_; }
    const ZqBodyTable& bodies() const { return bodies_; }
    const ZqBodyTable& externalBodies() const { return externals_; }
    std::size_t handedOverCount() const { return handedOver.size(); }
    // The body this solver made for a piece record of the current scene, or null.
    const ZqActor* pieceBody(const DebrisPiece* piece) const;

    static MObject Time;
    static MObject BlockFlag;
    static MObject SolverOption;
    static MObject DebrisNodeInfo;
    static MObject DebrisEmitInfo;
    static MObject InDetailInfo;
    static MObject OutDetailInfo;
    static MObject ExtRigidBodyInfo;
    static MObject InTranslateX, InTranslateY, InTranslateZ, InTranslate;
    static MObject InRotateX, InRotateY, InRotateZ, InRotate;
    static MObject FieldOutputPositions, FieldOutputVelocities, FieldOutputMass, FieldDeltaTime;
    static MObject FieldOutputData;
    static MObject FieldInputData;
    static MObject FieldRigidBodyIDs;
    static MObject ConstraintInfo;
    static MObject MaxTimeStep;
    static MObject MaxSubSteps;
    static MObject GroundPlaneFlag;
    static MObject GravityFlag;
    static MObject Gravity;
    static MObject SolverScale;
    static MObject BounceThreshold;
    static MObject DefaultSkinWidth;
    static MObject ContinuousCDFlag;
    static MObject VisualizeFlag;
    static MObject VisualizeScale;
    static MObject SleepFlag;
    static MObject SleepLinearVel;
    static MObject SleepAngularVel;
    static MObject DynamicFrictionScaling;
    static MObject StaticFrictionScaling;
    static MObject Visualization[kVisualizationSwitches];
    static MObject CurrentSolverFlag;

private:
    // Evaluation.
    bool blockOutputs(MDataBlock& block);
    MStatus reset(MDataBlock& block);
    void step(MDataBlock& block);
    float timeDelta();
    // Logical indices of the connected elements the array holds, and per index whether the same
    // element of `partner` is connected.
    void collectLinks(MArrayDataHandle array, const MObject& attribute, const MObject* partner, MIntArray& indices,
                      MIntArray* partnerConnected);
    // "ZqSolver <node name>: <text>" through the warning display.
    void say(const std::string& text) const;
    // "<body> refused<words>", unless it is what was said of the body last.
    void refuseBody(ZqExternalActor& record, const std::string& words) const;
    // The node whose data reaches element `index` of `attribute`, as the messages name it: a
    // glued piece comes through its glue solver from the node that feeds the same element there.
    MString sourceNodeName(const MObject& attribute, unsigned index) const;

    // Scene.
    void tearDown();
    void createScene(MDataBlock& block);
    void createBulletScene(MDataBlock& block);
    void createPhysxScene(MDataBlock& block);
    void applyPhysxParameters(MDataBlock& block);
    void setSceneGravity(MDataBlock& block);
    // SolverScale as the scene is to use it: the attribute, or 1 when the engine cannot carry it.
    void takeSolverScale(MDataBlock& block);

    // Bodies. The solver starts over at the start frame, once for each of its outputs pulled
    // there, and makes its bodies again from the same inputs: what was said last of each body,
    // by the name the messages give it, carries over, so a refusal is not said again.
    using SaidRefusals = std::map<std::string, std::string>;
    static SaidRefusals saidRefusals(const ZqBodyTable& table);
    void buildExternalBodies(MDataBlock& block, const SaidRefusals& said);
    void buildBodies(MDataBlock& block, const SaidRefusals& said);
    void createBodyActor(ZqExternalActor& record, const ZqRigidBodyData& data, bool isStatic);
    OwnedBody<> createBoxBody(const ZqRigidBodyData& data, const ZqActorDesc& desc);
    OwnedBody<> createHullBody(const ZqRigidBodyData& data, const ZqActorDesc& desc);
    OwnedBody<> createHeightFieldBody(const ZqRigidBodyData& data, const ZqActorDesc& desc);
    ZqHullActorModel engineModel(const ZqHullActorModel& model) const;
    void indexBodiesById();
    void updateExternalBodies(MDataBlock& block);
    void applyBodyInputs(MDataBlock& block);
    void releaseBody(ZqExternalActor& record, const ZqRigidBodyData& data);
    MStatus writeBodyOutputs(MDataBlock& block);
    // Reads the body's pose and motion back from the engine into what it publishes, when they
    // are finite numbers; when not, the body leaves the simulation (said once) and keeps what
    // it published last.
    void takeEngineMotion(ZqExternalActor& record, const ZqRigidBodyData* in);
    // The data of a valid record's input element for this evaluation, or null: when the
    // element lost its connection (the record is then invalid until it is connected again, when
    // its body is made anew), holds no active data, or holds a value that is not finite (said
    // once per record).
    const ZqRigidBodyData* frameInput(ZqExternalActor& record, MArrayDataHandle& array, const MPlug& plug, int index,
                                      bool isStatic);

    // Debris pieces.
    MStatus writeDebrisOutputs(MDataBlock& block);
    void addDebrisPieces();
    void dropStalePieceBodies();
    void deletePieceBodies();

    // The engine's own debug drawing, into the active view.
    void drawSceneDebug();

    // Field exchange and constraints.
    void writeFieldOutputs(MDataBlock& block);
    void applyFieldForces(MDataBlock& block);
    void selectFieldBodies(const MIntArray& ids, MVectorArray& positions, MVectorArray& velocities,
                           MDoubleArray& masses);
    void buildConstraints(MDataBlock& block);
    void updateConstraints(MDataBlock& block);

    // A debris link's input as read by this evaluation's output pass. The pool is held only
    // until the evaluation ends, so a DebrisSolver deleted later frees it at once.
    struct DebrisSource
    {
        bool active = false;
        std::int32_t pieceCount = 0;
        std::shared_ptr<DebrisPiecePool> pool;
        // Whether the output pass walked every record in use, and the ones it found ready
        // without a body, in record order: then only those can take a body this evaluation.
        bool walked = false;
        std::vector<std::int32_t> waiting;
    };
    // A piece this solver made a body for in the current scene, with the record's index in
    // its pool.
    struct HandedOver
    {
        std::weak_ptr<DebrisPiecePool> pool;
        DebrisPiece* piece = nullptr;
        std::int32_t record = -1;
        OwnedBody<> body;
        ReleaseFrame release;
        // The pose last published. A body the engine gives a pose that is not a finite number
        // is held still where it was published last, out of every collision, and said once.
        MFloatVector position, rotation;
        bool frozen = false;
    };
    // The data object published on one debris link, refilled at every evaluation.
    struct PublishedDebris
    {
        MObject object;
        DebrisSolverData* data = nullptr;
    };
    // How the messages name a piece: by its number in the debris solver feeding `link`.
    std::string pieceText(const DebrisPiece& piece, unsigned link) const;
    // Holds a piece whose body the engine gave a pose that is not a finite number (said once).
    void freeze(HandedOver& entry, const std::string& name);
    // Fills handedOverByRecord for the first `count` records of `pool`.
    void indexHandedOver(const std::shared_ptr<DebrisPiecePool>& pool, std::int32_t count);
    // What pieceBody finds, as its entry, for the piece at `record` of the pool indexed last.
    HandedOver* handedOverFor(const DebrisPiece* piece, std::int32_t record);
    // The object published on debris link `link`, made when the link has none yet.
    PublishedDebris& publishedDebris(std::size_t link);
    // A piece refused once: said once, and while the engine was what refused it, not tried
    // again until its record or this scene starts over.
    struct RefusedPiece
    {
        std::weak_ptr<DebrisPiecePool> pool;
        bool byEngine = false;
    };

    MStatus status;
    // The node's settings, read through one check.
    InputCheck check;
    bool resetPending_ = true;
    std::int16_t engine_ = ZqScene::kBullet;
    MFnDependencyNode fnNode;
    MTime currentTime;
    bool haveStartTime = false;
    double startTime = 0.0;
    bool resetEvaluation = false;
    double framesPerSecond = 24.0;

    MIntArray debrisLinks;
    MIntArray debrisInputConnected;
    std::vector<DebrisSource> debrisSources;
    std::vector<PublishedDebris> debrisOutputs;
    // Per record of the pool being published, the entry of handedOver made for that record
    // (scratch of the output pass).
    std::vector<HandedOver*> handedOverByRecord;

    MIntArray bodyLinks;
    MIntArray bodyInputConnected;
    MIntArray externalLinks;

    SolverUnits units;
    bool keptVisualizeFlag = false;
    std::unique_ptr<ZqScene> scene_;
    Zq::ZqVector<float> defaultGravity{0.0f, 0.0f, 0.0f, 1.0f};
    float previousTime = 0.0f;

    std::vector<HandedOver> handedOver;
    std::unordered_map<const DebrisPiece*, std::size_t> handedOverByPiece;
    std::unordered_map<const DebrisPiece*, RefusedPiece> refusedPieces;

    ZqBodyTable externals_;
    ZqBodyTable bodies_;
    MIntArray constraintLinks;

    // Field links served in this evaluation and the bodies they selected, link after link, with
    // where each link's bodies end in the list; the force pass of the same evaluation pairs each
    // link's force vectors with its own bodies.
    MIntArray servedFieldLinks;
    std::vector<ZqActor*> fieldBodies;
    std::vector<std::size_t> fieldLinkEnds;
    // Field links whose forces were refused since the last reset (said once each).
    std::unordered_set<int> refusedFieldLinks;
};
