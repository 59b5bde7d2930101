#pragma once
// The rail half of the sweep engine, and the base of ZqSweep. The path curve lies on the control
// surface: its x and y are surface (u, v) and its z a height along the normal, so one curve draws
// the same line on SourceCG and on every deformed target. A reset samples the path; each update
// places the samples on the source and deform surfaces, bends the rail with the deformation,
// recoils it once triggered and measures how far the path's edit points travelled on the tensile
// target. The members also carry the node's attribute copies (named as the attributes) and the
// working storage that the swept mesh, the cuts, the break test and the debris fill.
#include "foundation/Curve.h"
#include "foundation/DebrisData.h"
#include "foundation/Effect.h"
#include "foundation/RampCurve.h"
#include "foundation/RandomStream.h"
#include "foundation/Surface.h"
#include "sweep/EditPointTravel.h"
#include "sweep/KeptPerSample.h"

#include <maya/MDoubleArray.h>
#include <maya/MFloatArray.h>
#include <maya/MFloatVectorArray.h>
#include <maya/MIntArray.h>
#include <maya/MMatrix.h>
#include <maya/MObject.h>
#include <maya/MPointArray.h>
#include <maya/MString.h>
#include <maya/MTime.h>
#include <maya/MVector.h>
#include <maya/MVectorArray.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

class SweepMesh;

class ZqRail : public Effect {
public:
    ZqRail();
    ~ZqRail() override;

    // Samples the path afresh and puts the rail at rest (see the .cpp for the steps).
    MStatus reset() override;
    // Advances the rail to time t.
    MStatus update(MTime t) override;

    virtual MStatus statusHookA() { return MS::kSuccess; }
    virtual MStatus statusHookB() { return MS::kSuccess; }
    virtual MStatus statusHookC() { return MS::kSuccess; }
    virtual void railHookA() {}
    virtual void railHookB() {}
    virtual void railHookC() {}
    virtual void railHookD() {}
    // The sweep's operations; the rail alone has no mesh to cut, test or cap.
    virtual void randomCuts() {}
    virtual void triCut() {}
    virtual void arrayCuts() {}
    virtual void breakTest() {}
    virtual void countCracks() {}
    virtual void buildCap() {}

    // What the swept mesh's layout depends on in a profile curve.
    struct ProfileForm {
        std::int32_t pointCount = 0; // distinct points
        bool periodic = false;
        bool closed = false;
        bool operator==(const ProfileForm& o) const
        {
            return pointCount == o.pointCount && periodic == o.periodic && closed == o.closed;
        }
        bool operator!=(const ProfileForm& o) const { return !(*this == o); }
    };
    // The distinct points of a profile: a periodic curve's wrapped CVs and a last CV that repeats
    // the first are not counted again. Without a curve, none.
    static ProfileForm profileFormOf(Curve* curve);

    void setPath(Curve* curve);
    // Takes the profile and its form (profileFormOf).
    void setProfile(Curve* curve);
    // Keeps this evaluation's rail for the next one and empties the debris record.
    MStatus latchFrame(MTime t);
    // A copy of the pieces emitted in this evaluation.
    std::unique_ptr<DebrisData> debrisSnapshot() const;

    MStatus deform(MTime t);
    MStatus bend(MTime t);
    MStatus recoil(MTime t);
    MStatus turnStart();

    // Whether reset and update have what they need: a path, a source and a deform target.
    bool hasRailInputs() const;

    // Geometry the node lends the engine (named views of Effect's members).
    ZqModel*& deformTarget = targetSurfaces[0];
    ZqModel*& pressureTarget = targetSurfaces[1];
    ZqModel*& secondaryTarget = targetSurfaces[2];
    MPointArray& sourcePositions = pointsA; // each sample on the source surface
    MPointArray& targetPositions = pointsB; // each sample on the deform target, then bent: the rail shown
    MTransformationMatrix& targetTransform = transform;
    MTransformationMatrix& previousTargetTransform = previousTransform;

    // Attribute copies.
    std::int16_t Seed = 0;
    bool BendFlag = false;
    bool SweepFlag = false;
    double BendMagnitude = 0.0;
    double NormalOffset = 0.0; // internal length units
    double AngleOffset = 0.0;
    std::int16_t SubDividePath = 0;
    bool SecondaryFlag = false;
    std::int16_t CapOption = 0;
    bool CapTopFlag = false, CapBottomFlag = false, CapInteriorFlag = false, RotEndFlag = false;
    double RotBtmVertical = 0.0, RotBtmHorizontal = 0.0, RotTopVertical = 0.0, RotTopHorizontal = 0.0;
    bool EvenTexUFlag = false, EvenTexVFlag = false;
    float TexUOffset = 0.0f, TexVOffset = 0.0f, TexULength = 0.0f, TexVLength = 0.0f, TexUStep = 0.0f,
          TexVStep = 0.0f;
    bool OvTexUStepFlag = false, OvTexVStepFlag = false, DebrisFlag = false;
    std::int16_t CutsOption = 0, FirstCut = 0, SecondCut = 0, ThirdCut = 0, MinRandomCut = 0, MaxRandomCut = 0;
    bool StickyBaseFlag = false;
    MIntArray ArrayCut;
    std::int16_t DebrisTensileOption = 0, DebrisTrajectoryOption = 0;
    double DebrisDamping = 0.0, DebrisInheritedRot = 0.0, DebrisInheritedMot = 0.0;
    MString FractureFile;
    bool QuadFlag = false;
    double Tensile = 0.0; // internal length units
    double DebrisRandRot = 0.0, DebrisRandTraj = 0.0, DebrisRandVel = 0.0;
    std::int32_t RigidSecDebrisFlag = 0;
    bool RigidDebrisFlag = false;
    double SecDebrisAmt = 0.0, SecDebrisTensile = 0.0;
    std::int32_t SecDebrisSnapAmt = 0;
    double SecDebrisScaleMin = 0.0, SecDebrisScaleMax = 0.0, SecDebrisRandPos = 0.0, SecDebrisLength = 0.0,
           SecDebrisWidth = 0.0, SecDebrisDamping = 0.0, SecDebrisInheritedRot = 0.0, SecDebrisRandRot = 0.0,
           SecDebrisRandTraj = 0.0, SecDebrisRandVel = 0.0;
    MVector SecDebrisDirection;
    double SecDebrisInheritedMot = 0.0, CrackDepth = 0.0, CracksPerLength = 0.0;
    bool finished = false;
    MTime nodeTime;
    std::int16_t RecoilOption = 0;
    double RecoilDelta = 0.0;
    RampCurve recoilRamp;
    float RecoilMagnitude = 0.0f, RecoilFrequency = 0.0f;
    bool UseRecoilGraphFlag = false;
    MMatrix damageMatrix, damageTargetMatrix;
    std::int32_t RBID = 0, RBSolverDelay = 0;
    float RBDensity = 0.0f, RBBounciness = 0.0f, RBDynamicFriction = 0.0f, RBStaticFriction = 0.0f,
          RBLinearDamping = 0.0f, RBAngularDamping = 0.0f;
    std::int16_t RBStandinOption = 0;
    bool breakHold = false;

    // Rail state.
    std::int16_t recoilState = 0; // 0 at rest, 2 bending, 3 recoiling
    std::int32_t recoilStartFrame = 0;
    Curve* profile = nullptr;
    Curve* path = nullptr;
    SweepMesh* sweepMesh = nullptr;

    // Sweep geometry (filled by ZqSweep and the segment builders).
    MIntArray crackCounts;
    int crackTotal = 0;
    // Set by the last texture pass when the length or step it derives in U or in V (from the
    // path or profile length) is beyond what a texture coordinate holds: the value read stands.
    bool texUDerivationHeld = false, texVDerivationHeld = false;
    // Set by the last count when CracksPerLength asked for more than an edge or the profile holds.
    bool crackCountsHeld = false;
    // The most cracks one profile edge, and the whole profile, take: every crack adds a point to
    // each crack line and cap (to every ring in quad mode), and the caps are triangulated whole.
    static constexpr int kMostCracksPerEdge = 1000;
    static constexpr int kMostCracks = 4000;
    int capTriangleCount = 0;
    MIntArray capTriangles;
    MFloatVectorArray capUVs;
    int topCapUVStart = 0, bottomCapUVStart = 0;
    int crackCapTriangleCount = 0;
    MIntArray crackCapTriangles;
    MFloatVectorArray crackCapUVs;
    int topCrackCapUVStart = 0, bottomCrackCapUVStart = 0;

    bool pathClosed = false;
    bool profilePeriodic = false;
    bool profileClosed = false;
    std::int32_t brokenCount = 0;
    MDoubleArray bendAngles;
    MDoubleArray deformDistances;
    // Whether deformDistances are the distances, sample by sample, from the source surface's
    // point to `target`'s at each sample's (u, v, height), as this evaluation's update measured
    // them: with no NormalOffset, the break test's measure on that target.
    bool deformMeasuredOn(const ZqModel* target) const;
    MDoubleArray previousDeformDistances;
    // Per sample, the rotation it is bent by: the link turns from sample 1 up, sample 0's start
    // turn while the bend is off. The rail and the rings are turned by these matrices.
    std::vector<MMatrix> bendTurns;
    // The bend turns' Euler angles (radians, XYZ), worked out when asked for; what a caller
    // writes into them stands until the turns change.
    MVectorArray& bendRotations();
    const MVectorArray& bendRotations() const;
    // Per sample, the Euler angles (radians, XYZ) of the frame the swept mesh placed its ring in:
    // zeros from the reset until the rings are placed. The rings are placed by the frames'
    // matrices; their angles are worked out when asked for.
    const MVectorArray& frameRotations();
    MVectorArray bendAxes;
    // Per edit point of the path model: how far its point on the tensile target moved at the last
    // update, and where it lies now (a reset places the points on the deform target, with no
    // travel). Worked out when asked for; what a caller writes stands until the next update.
    MDoubleArray& knotTravel() { return editPlacements.travel(); }
    MPointArray& knotPositions() { return editPlacements.positions(); }
    const MDoubleArray& knotTravel() const { return editPlacements.travel(); }
    const MPointArray& knotPositions() const { return editPlacements.positions(); }
    std::int32_t profilePointCount = 0;
    std::int32_t sampleCount = 0;
    MPointArray sampleParams; // (u, v, height) per sample
    MPointArray previousTargetPositions;
    std::int16_t remainingLatch = 0, remainingCount = 0;
    MIntArray uvRemap;
    double framesPerSecond = 0.0;
    MTime lastUpdateTime;
    double inverseTimeStep = 1.0, timeStep = 0.0;
    MDoubleArray bottomEndOffsets, topEndOffsets;
    MFloatArray endRingU;
    DebrisData debrisData;
    int segmentCount = 0;
    MIntArray crackPointStart, crackUVStart;
    int bottomCentreIndex = 0, topCentreIndex = 0;
    MFloatArray ringU;
    MFloatArray profileV;
    RandomStream random;
    // Each crack line draws from its own seed, afresh every frame: the draws made from each seed
    // are kept with the stream that continues them, since seeding fills the whole shuffle table,
    // and so is the last line made from the seed, with everything it was made from. Its points
    // and its UVs are kept apart: the rings move from frame to frame, their UVs stay.
    struct SeededDraws {
        RandomStream stream;
        std::vector<float> draws;
        bool lineMade = false;
        bool closed = false;
        double depth = 0.0;
        MIntArray counts;
        MPointArray ringA, ringB;
        MFloatVectorArray uvsA, uvsB;
        MPointArray points;
        MPoint mean; // of the points, the closed line's centre too
        MFloatVectorArray uvs;
        unsigned uvRingPoints = 0; // the points a ring had when the UVs were laid out
        // The fill of the ring texture coordinates that uvsA and uvsB were read from, and where
        // (0: not known to be one); that fill's values stand at those places while it lasts.
        unsigned long long uvFill = 0;
        unsigned uvFirstA = 0, uvFirstB = 0;
    };
    std::unordered_map<std::int32_t, SeededDraws> seededCrackDraws;

private:
    // Per sample: its bend or recoil rotation, this update, until turnChain takes them over
    // into chainTurns.
    std::vector<MMatrix> linkTurns;

protected:
    // The frames the swept mesh placed its rings in, for frameRotations: `count` rings, ring i's
    // frame frame(i).
    void noteRingFrames(unsigned count, std::function<const MMatrix*(unsigned)> frame);
    // Per sample, the surface normal this evaluation's update found with the sample's point:
    // the source surface's, or the deform target's; null where the update did not find them.
    const MVectorArray* railNormals(bool source) const;
    // Sets sample i's bend turn; its angles follow when asked for.
    void setBendTurn(unsigned i, const MMatrix& turn);
    // The matrix the last turnChain turned sample b by (the link turns below it, each about its
    // sample at rest, lowest last), while the chain is that of the link turns in bendTurns and
    // of sourcePositions; null otherwise. The rings of a bent rail are turned by the same.
    const MMatrix* chainTurnOf(unsigned b) const;

    // Link a's turn from `from` toward `to` by `factor` of the angle between them, into
    // linkTurns[a]: the kept one while those hold, else noted for makeLinkTurns.
    void linkTurn(unsigned a, const MVector& from, const MVector& to, double factor);
    // Makes the link turns noted by linkTurn since the last call, keeps them, and sets the bend
    // turns of links 1 to count - 1.
    void makeLinkTurns(unsigned count);

    // The Euler angles (radians, XYZ) of a rotation matrix.
    static MVector eulerOf(const MMatrix& rotation);
    // The turn by rotation R about `pivot`, as one matrix for row vectors.
    static MMatrix turnAbout(const MPoint& pivot, const MMatrix& R);

private:
    // The surface that the edit points' travel is measured on.
    ZqModel* tensileTarget() const;
    // Places every edit point of the rebuilt path model on `target` (see knotTravel).
    void placeEditPoints(ZqModel* target);
    // Reads the input path's shape; a changed shape drops the kept edit points.
    void notePathShape();
    // Gives the path model the rail samples and the out-curve model the shown rail, both with a
    // clamped uniform knot vector over the input path's domain.
    void publishRail();
    // Puts each sample b >= 1 at its rest position turned by the link turns below it: first
    // about sourcePositions[b - 1] by linkTurns[b - 1], ..., last about sourcePositions[1].
    void turnChain();
    // Hangs samples 1 and up from sample 0's deformed position.
    void anchorChain();

    // Where the ring frames noted since their angles were last worked out are, and the angles.
    std::function<const MMatrix*(unsigned)> ringFrames;
    unsigned ringFramesDue = 0;
    MVectorArray frameAngles;
    MVectorArray sourceNormals, targetNormals;
    bool targetNormalsFound = false;
    // A surface's points and normals at the samples (before the height), kept while that surface
    // keeps its shape (its kept-shape number) and the samples their parameters. Normals are
    // evaluated where `normals` said when they were kept.
    struct KeptSamples {
        MPointArray points, params;
        MVectorArray normals;
        std::uint64_t shape = 0;
        std::vector<bool> withNormal;
        // Whether these are the answers of the surface's shape `shapeNow` (0: none) at `paramsNow`,
        // with normals where `normalsNow` asks.
        bool hold(std::uint64_t shapeNow, const MPointArray& paramsNow, const std::vector<bool>& normalsNow) const;
        // Forgets the answers and makes room for `count` new ones.
        void restart(unsigned count);
        // The answers filled in since restart are those of shape `shapeNow` (0: a surface that is
        // not kept, whose answers are not kept either) at `paramsNow`.
        void made(std::uint64_t shapeNow, const MPointArray& paramsNow, const std::vector<bool>& normalsNow);
    };
    KeptSamples keptSource, keptTarget;
    // Per sample, whether this update asks the surface for its normal there.
    std::vector<bool> sourceWithNormal, targetWithNormal;

    KeptPerSample<7, MMatrix> keptLinkTurns;
    // The links whose turns are to be made, with what they are made from.
    struct DueTurn {
        unsigned link;
        KeptPerSample<7, MMatrix>::Inputs inputs;
    };
    std::vector<DueTurn> dueTurns;
    // The last turnChain's samples at rest, link turns and turned samples: the turned samples
    // stay while the other two keep their bits. Per sample, the matrix it was turned by; whether
    // the link turns in bendTurns are still those of the chain.
    MPointArray chainRest;
    std::vector<MMatrix> chainTurns;
    MPointArray chainTurned;
    std::vector<MMatrix> chainBelow;
    bool chainCurrent = false;

    // The surfaces and offset this update's deform measured with; null before it has.
    const ZqModel* deformedTarget = nullptr;
    const ZqModel* deformedSource = nullptr;
    double deformedOffset = 0.0;

    mutable MVectorArray bendEuler;
    mutable std::vector<bool> bendEulerDue;

    // What a point of the input path depends on, as last read.
    struct PathShape {
        MPointArray cvs;
        MDoubleArray knots;
        int degree = 0;
        int form = 0;
        bool operator==(const PathShape& o) const;
    };
    PathShape keptPathShape;
    KeptPerSample<1, MPoint> keptEditPoints; // per edit point, keyed by its parameter
    // The edit points on the input path, (u, v, height) each, as the placements share them.
    std::shared_ptr<const MPointArray> editPointParams;
    MPointArray editPointScratch;
    EditPointTravel editPlacements;
};
