#pragma once
// "Sweep": a profile curve swept along a path curve that lies on a deforming control surface.
// The node rebuilds its models and resets its engine at the animation start (and at its first
// evaluation), advances the engine on every other frame, and writes the deformed rail (OutCurve),
// the swept mesh (OutMesh), the pieces released in the evaluation (NewDebris) and the mesh's face
// bookkeeping (BakeInfo). NewDebris and BakeInfo are one data object each for the node's life,
// refilled in place at every output pass.
#include "foundation/BakeData.h"
#include "foundation/Curve.h"
#include "foundation/DebrisData.h"
#include "foundation/InputCheck.h"
#include "foundation/Surface.h"
#include "sweep/SweepMesh.h"
#include "sweep/ZqSweep.h"

#include <maya/MDataBlock.h>
#include <maya/MFloatArray.h>
#include <maya/MFnDependencyNode.h>
#include <maya/MIntArray.h>
#include <maya/MPlug.h>
#include <maya/MPxNode.h>
#include <maya/MString.h>
#include <maya/MTime.h>
#include <maya/MTypeId.h>

#include <cstdint>
#include <memory>

class ZqSweepNode : public MPxNode {
public:
    static const MTypeId id;
    static const char* const typeName;

    ZqSweepNode();
    ~ZqSweepNode() override;

    static void* creator();
    static MStatus initialize();
    MStatus compute(const MPlug& plug, MDataBlock& block) override;

    const ZqSweep& sweepEngine() const { return *engine; }
    std::int32_t rigidBodyNumber() const { return nodeNumber; }

    // Time and control
    static MObject Time, BlockFlag, SweepFlag, Seed, FractureFile;
    // Input geometry
    static MObject SourceCG, TargetCG, InCurve, InProfile, DamageMatrix;
    // Rail
    static MObject SubDividePath, BendFlag, BendMagnitude, NormalOffset, AngleOffset;
    // Ends, caps and segment mesh
    static MObject RotEndFlag, RotBtmVertical, RotBtmHorizontal, RotTopVertical, RotTopHorizontal;
    static MObject CapOption, CapTopFlag, CapBottomFlag, CapInteriorFlag, QuadFlag, CracksPerLength, CrackDepth;
    // Texture
    static MObject EvenTexUFlag, EvenTexVFlag, TexUOffset, TexVOffset, TexULength, TexVLength, TexUStep, TexVStep;
    static MObject OvTexUStepFlag, OvTexVStepFlag;
    // Cuts
    static MObject CutsOption, FirstCut, SecondCut, ThirdCut, MinRandomCut, MaxRandomCut, ArrayCut;
    // Tensile and break
    static MObject DebrisFlag, Tensile, DebrisTensileOption, StickyBaseFlag, SecondaryFlag, SecDebrisTensile;
    static MObject SecDebrisAmt, SecDebrisSnapAmt, DebrisDelayFlag, DebrisDelay;
    // Primary debris
    static MObject DebrisTrajectoryOption, DebrisDamping, DebrisInheritedRot, DebrisInheritedMot, DebrisRandRot;
    static MObject DebrisRandTraj, DebrisRandVel, RigidDebrisFlag;
    // Secondary debris
    static MObject SecDebrisScaleMin, SecDebrisScaleMax, SecDebrisLength, SecDebrisWidth, SecDebrisRandPos;
    static MObject SecDebrisDamping, SecDebrisInheritedRot, SecDebrisInheritedMot, SecDebrisRandRot;
    static MObject SecDebrisRandTraj, SecDebrisRandVel, SecDebrisDirection, RigidSecDebrisFlag;
    // Recoil
    static MObject RecoilOption, RecoilDelta, RecoilMagnitude, RecoilFrequency, RecoilFaderTimeSpan;
    static MObject RecoilFader, RecoilFader_Position, RecoilFader_FloatValue, RecoilFader_interp;
    static MObject RecoilFaderInputBias, UseRecoilGraphFlag, RecoilGraph;
    // Rigid-body material
    static MObject RBSolverDelay, RBDensity, RBBounciness, RBDynamicFriction, RBStaticFriction;
    static MObject RBLinearDamping, RBAngularDamping, RBStandinOption;
    // Outputs
    static MObject OutCurve, OutMesh, OutTranslation, NewDebris, BakeInfo, RBID;

private:
    void ensureFaderKeys();
    MStatus rebuild(MDataBlock& block);
    void readAttributes(MDataBlock& block);
    MStatus rebindModels(MDataBlock& block);
    MStatus updateEngine(MDataBlock& block);
    MStatus writeOutputs(MDataBlock& block);
    void publishDebrisAndBake(MDataBlock& block);
    MString connectedNodeName(const MPlug& plug) const;

    void copyResetSettings(MDataBlock& block);
    void readRecoilRamp(MDataBlock& block);
    void noteLateEndTilt();
    // Says once when the texture pass of the last rebuild could not derive a length or step.
    void noteTextureDerivation();
    void createDataObjects(MDataBlock& block);
    // Lends the engine the current models, or takes every loan back (before the models go).
    void pointEngineAtModels();
    void detachEngine();
    // Whether the last rebuild found every input the sweep needs.
    bool hasSweepInputs() const;
    // Empties the published pieces on every path that does not publish: the debris solver reads
    // NewDebris at every evaluation and would take the last pieces again.
    void withholdDebris();
    MStatus markOutputsClean(MDataBlock& block, const MPlug& plug);

    MFnDependencyNode nodeFn;
    InputCheck inputs;
    std::unique_ptr<ZqSweep> engine;
    MTime currentTime;
    std::unique_ptr<Curve> pathModel;
    std::unique_ptr<Curve> outCurveModel;
    std::unique_ptr<Curve> profileModel;
    std::unique_ptr<SweepMesh> sweepMeshModel;
    std::unique_ptr<Surface> sourceModel;
    std::unique_ptr<Surface> targetModels[3];
    bool targetConnected[3] = {false, false, false};
    bool needsRebuild = true;
    bool engineReady = false;
    bool rotEndAtReset = false;     // RotEndFlag as the last rebuild read it
    bool rotEndNoticeGiven = false;
    // The segments' mesh was refused and no mesh with faces has been built since (or since the
    // last rebuild): said once, and no pieces leave meanwhile.
    bool meshRefused = false;
    std::int32_t pathDegree = 0, profileDegree = 0, pathCvCount = 0, profileCvCount = 0;
    ZqRail::ProfileForm profileForm; // the profile's form as the last rebuild took it
    // The published objects: the plugs hold them, the node refills them in place.
    MObject newDebrisObject;
    MObject bakeObject;
    DebrisData* newDebrisData = nullptr;
    BakeData* bakeData = nullptr;
    // The sweep mesh's write counts that BakeInfo's lists were copied at (0: copy them): the mesh
    // rewrites them only when its segments or rest points change, not at every frame.
    unsigned long long bakeFacesAt = 0, bakePointsAt = 0;
    MFloatArray faderPositions, faderValues;
    MIntArray faderInterps;
    float faderBias = 0.0f;
    MTime faderTimeSpan;
    MString recoilGraphName;
    std::int32_t nodeNumber = 0;
};
