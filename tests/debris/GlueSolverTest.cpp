// The GlueSolver: pieces glued to a deforming target surface, their snap tests, their release
// onto spring-joined particles, the slots that map pieces to output elements, and the hand-off
// to the rigid-body solver.
#include "DebrisFixture.h"

#include "debris/ZqGlue.h"
#include "debris/ZqGlueSolverNode.h"
#include "debris/ZqParticle.h"
#include "foundation/RandomStream.h"

#include <maya/MFnNurbsSurface.h>
#include <maya/MTransformationMatrix.h>

#include <cmath>

namespace {

class GlueSolver : public DebrisScene {
protected:
    // A 10 x 10 source patch at y = 0, a target patch that starts there too, a particle shape
    // and a GlueSolver "glue1" wired to them; no pieces yet.
    void build(bool particles = true)
    {
        ok("createNode transform -n src");
        ok("createNode nurbsSurface -n srcShape -p src");
        ok("createNode transform -n tgt");
        ok("createNode nurbsSurface -n tgtShape -p tgt");
        setSurfaces([](double, double) { return 0.0; }, [](double, double) { return 0.0; });
        ok("createNode GlueSolver -n glue1");
        ok("connectAttr time1.outTime glue1.Time");
        ok("connectAttr srcShape.worldSpace[0] glue1.SourceCG");
        ok("connectAttr tgtShape.worldSpace[0] glue1.TargetCG[0]");
        if (particles) {
            makeParticleShape();
            ok("connectAttr debrisShape.fieldData glue1.ParticleData");
            ok("connectAttr debrisShape.event glue1.ParticleEvent");
            ok("connectAttr glue1.OutParticleForce debrisShape.inputForce[0]");
        }
        ok("createNode debrisTestSource -n rbSolver");
        node = pxOf<ZqGlueSolverNode>("glue1");
    }
    void setSurfaces(const std::function<double(double, double)>& source,
                     const std::function<double(double, double)>& target)
    {
        MObject surface = patch(10.0, source);
        plug("srcShape.create").setValue(surface);
        setTarget(target);
    }
    void setTarget(const std::function<double(double, double)>& target, double scaleX = 1.0)
    {
        MObject data = patch(10.0, target);
        if (scaleX != 1.0) {
            MFnNurbsSurface fn(data);
            MPointArray cvs;
            fn.getCVs(cvs);
            for (unsigned i = 0; i < cvs.length(); ++i)
                cvs[i].x *= scaleX;
            fn.setCVs(cvs);
        }
        plug("tgtShape.create").setValue(data);
    }
    // The pressure surface on the second target: a patch at height y(x, z), created on first use.
    void setPressure(const std::function<double(double, double)>& y)
    {
        if (!objExists("prsShape")) {
            ok("createNode transform -n prs");
            ok("createNode nurbsSurface -n prsShape -p prs");
            ok("connectAttr prsShape.worldSpace[0] glue1.TargetCG[1]");
        }
        MObject data = patch(10.0, y);
        plug("prsShape.create").setValue(data);
    }
    bool objExists(const std::string& name) { return ok("objExists " + name) == "1"; }
    // A 1 x 0.5 x 1 box piece placed at (x, 0, z), in slot k.
    ZqRigidBodyData& addPiece(int k, double x, double z, bool connectTranslate = true)
    {
        const std::string name = "body" + std::to_string(k);
        ok("createNode debrisTestSource -n " + name);
        ok("createNode transform -n piece" + std::to_string(k));
        ok("connectAttr " + name + ".Body glue1.InDetailInfo[" + std::to_string(k) + "]");
        if (connectTranslate)
            ok("connectAttr glue1.OutTranslate[" + std::to_string(k) + "] piece" + std::to_string(k) + ".translate");
        ok("connectAttr glue1.OutRotate[" + std::to_string(k) + "] piece" + std::to_string(k) + ".rotate");
        ok("connectAttr glue1.OutDetailInfo[" + std::to_string(k) + "] rbSolver.BodyIn[" + std::to_string(k) + "]");
        ZqRigidBodyData& d = pxOf<TestSource>(name)->bodyData;
        d.valid = true;
        d.bodyId = 40 + k;
        for (double px : {-0.5, 0.5})
            for (double py : {-0.25, 0.25})
                for (double pz : {-0.5, 0.5})
                    d.points.append(MPoint(px, py, pz));
        d.pointCount = 8;
        MTransformationMatrix m;
        m.setTranslation(MVector(x, 0, z), MSpace::kTransform);
        d.pivotMatrix = m.asMatrix();
        d.snapDamping = 1.0;
        return d;
    }
    // One evaluation at frame f, pulled the way a GlueObject pulls it.
    void at(double f)
    {
        frame(f);
        pull();
    }
    static void pull()
    {
        MObject data;
        plug("glue1.OutDetailInfo").elementByLogicalIndex(0).getValue(data);
        MPlug(plug("glue1.OutTranslate")).elementByLogicalIndex(0).child(0).asDouble();
    }
    MVector translate(int k) const
    {
        const MPlug t = plug("glue1.OutTranslate").elementByLogicalIndex(static_cast<unsigned>(k));
        return MVector(t.child(0).asDouble(), t.child(1).asDouble(), t.child(2).asDouble());
    }
    ZqRigidBodyData* detail(int k)
    {
        return dataOn<ZqRigidBodyData>("glue1.OutDetailInfo[" + std::to_string(k) + "]");
    }
    const ZqGlue& engine() const { return node->glueEngine(); }
    ZqGlueSolverNode* node = nullptr;
};

TEST_F(GlueSolver, StickyPieceFollowsTheSurfaceAndNeverReleases)
{
    build();
    ZqRigidBodyData& d = addPiece(0, 5, 5);
    d.snapOption = 0;
    at(1);
    for (int f = 2; f <= 4; ++f) {
        const double lift = 10.0 * (f - 1);
        setTarget([lift](double, double) { return lift; });
        at(f);
        EXPECT_TRUE(translate(0).isEquivalent(MVector(0, lift, 0), 1e-6)) << "frame " << f;
    }
    EXPECT_EQ(engine().nextParticle, 0);
    EXPECT_EQ(engine().ages[0], 0);
    EXPECT_TRUE(detail(0)->valid);
}

TEST_F(GlueSolver, SnapThresholdsAreStrictAndOffsetTensileIsInUiUnits)
{
    struct Case {
        const char* unit;
        short option;
        double tensile, lift, time, snapTime;
        bool releases;
    };
    const Case cases[] = {
        {"cm", 1, 2.0, 1.99, 2, 0, false}, {"cm", 1, 2.0, 2.01, 2, 0, true},
        {"m", 1, 0.02, 2.01, 2, 0, true},  {"m", 1, 0.02, 1.99, 2, 0, false},
        {"cm", 2, 0, 0, 10, 10.0, false},  {"cm", 2, 0, 0, 11, 10.0, true},
    };
    for (const Case& c : cases) {
        SetUp();
        ok(std::string("currentUnit -l ") + c.unit);
        build();
        ZqRigidBodyData& d = addPiece(0, 5, 5);
        d.snapOption = c.option;
        d.tensile = c.tensile;
        d.snapTime = c.snapTime;
        at(1);
        const double lift = c.lift;
        setTarget([lift](double, double) { return lift; });
        at(c.time);
        EXPECT_EQ(engine().ages[0], c.releases ? 1 : 0)
            << "option " << c.option << " in " << c.unit << ", lift " << c.lift << ", frame " << c.time;
        ok("currentUnit -l cm");
    }
}

TEST_F(GlueSolver, TangentTensileMeasuresDiagonalsOfTheHundredthAroundThePiece)
{
    // 10 units per parameter: the diagonals over (u, v) +- 0.01 are 0.2 x 0.2 on the source;
    // stretched 1.5 times along u they are 0.3 x 0.2, so |d1 - e1| = |d2 - e2| =
    // sqrt(0.13) - sqrt(0.08) = 0.0777.
    const double stretch = std::sqrt(0.13) - std::sqrt(0.08);
    struct Case {
        double tensile;
        bool releases;
    };
    const Case cases[] = {{0.1, false}, {stretch + 1e-4, false}, {stretch - 1e-4, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tensile);
        SetUp();
        build();
        ZqRigidBodyData& d = addPiece(0, 5, 5);
        d.snapOption = 3;
        d.tensile = c.tensile;
        at(1);
        setTarget([](double, double) { return 0.0; }, 1.5);
        at(2);
        EXPECT_EQ(engine().ages[0], c.releases ? 1 : 0);
    }
}

TEST_F(GlueSolver, TangentTensileWatchesEachDiagonalOnItsOwn)
{
    // A twisted target lengthens one diagonal of the square around the piece (x, z = 5 +- 0.1)
    // by a rise of 0.2 and leaves the other as it was: only that diagonal differs, by
    // sqrt(0.12) - sqrt(0.08) = 0.0636, from the flat source's.
    const double stretch = std::sqrt(0.12) - std::sqrt(0.08);
    struct Case {
        const char* name;
        std::function<double(double, double)> y;
        double tensile;
        bool releases;
    };
    const auto first = [](double x, double z) { return 0.1 * x * z; };
    const auto second = [](double x, double z) { return 0.1 * x * (10.0 - z); };
    const Case cases[] = {{"(u+, v+) to (u-, v-)", first, stretch - 1e-3, true},
                          {"(u+, v-) to (u-, v+)", second, stretch - 1e-3, true},
                          {"(u+, v-) to (u-, v+), under the tensile", second, stretch + 1e-3, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        build();
        ZqRigidBodyData& d = addPiece(0, 5, 5);
        d.snapOption = 3;
        d.tensile = c.tensile;
        at(1);
        setTarget(c.y);
        at(2);
        EXPECT_EQ(engine().ages[0], c.releases ? 1 : 0);
    }
}

TEST_F(GlueSolver, TangentTensileIgnoresRigidMotionAndCatchesStretch)
{
    build();
    ZqRigidBodyData& d = addPiece(0, 5, 5);
    d.snapOption = 3;
    d.tensile = 0.001;
    at(1);
    setTarget([](double x, double z) { return 3.0 + 0.0 * x * z; });
    ok("setAttr tgt.rotateY 30");
    ok("setAttr tgt.translateX 7");
    at(2);
    EXPECT_EQ(engine().ages[0], 0) << "moved and turned, not stretched";
    setTarget([](double, double) { return 3.0; }, 1.5);
    at(3);
    EXPECT_EQ(engine().ages[0], 1);
}

// Both surfaces rise 1 per frame together: the piece sees no offset but its compared point
// moves, which gives the release speed.
class GlueRelease : public GlueSolver {
protected:
    void rise(int f)
    {
        const double y = f - 1.0;
        setSurfaces([y](double, double) { return y; }, [y](double, double) { return y; });
        at(f);
    }
};

TEST_F(GlueRelease, DeformDeltaWithoutOffsetReleasesAlongTheTargetNormal)
{
    build();
    ZqRigidBodyData& d = addPiece(0, 5, 5);
    d.snapOption = 2;
    d.snapTime = 1.5;
    d.trajectoryOption = 0;
    at(1);
    rise(2);
    ASSERT_EQ(engine().ages[0], 1);
    const MVector v = engine().linearVelocities[0];
    EXPECT_NEAR(v.length(), 24.0, 1e-9) << "1 per frame";
    EXPECT_NEAR(std::abs(v.y), 24.0, 1e-9) << "along the normal of the flat target";
    EXPECT_EQ(engine().firstParticles[0], 0);
    // The outputs of the release evaluation are the glued pose.
    EXPECT_TRUE(translate(0).isEquivalent(MVector(0, 1, 0), 1e-9));
    // Evaluated again before the particle shape has taken the particles in: nothing to follow.
    ok("disconnectAttr time1.outTime glue1.Time");
    ok("setAttr glue1.Time 3");
    pull();
    EXPECT_EQ(engine().ages[0], 2);
    EXPECT_TRUE(translate(0).isEquivalent(MVector(0, 1, 0), 1e-9)) << "pose unchanged";
    EXPECT_TRUE(engine().linearVelocities[0].isEquivalent(v, 0.0)) << "release velocity kept";
    // Once the shape has stepped the piece rides its two particles.
    ok("connectAttr time1.outTime glue1.Time");
    frame(3);
    pull();
    ASSERT_EQ(plug("debrisShape.count").asInt(), 2);
    const MVectorArray velocities = vectors("debrisShape.velocity");
    EXPECT_TRUE(velocities[0].isEquivalent(v, 1e-6)) << "no spin, no spring force at rest length";
    EXPECT_EQ(engine().ages[0], 3);
    EXPECT_EQ(engine().linearVelocities[0], MVector(0, 0, 0)) << "zeroed once the piece follows";
    EXPECT_TRUE(translate(0).isEquivalent(MVector(0, 1.0 + v.y / 24.0, 0), 1e-6));
    EXPECT_TRUE(errors.empty()) << errors;
}

TEST_F(GlueRelease, PressureSurfaceGivesTheComparedPointAndTheLaunchNormal)
{
    // The pressure surface slopes along x and stands 2 above the target at the piece, (u, v) =
    // (0.5, 0.5), x = 5; it then rises 1.5 while the target and the source hold still.
    build();
    setPressure([](double x, double) { return 0.3 * x + 0.5; });
    ZqRigidBodyData& d = addPiece(0, 5, 5);
    d.snapOption = 2;
    d.snapTime = 2.5;
    d.tensileOption = 1;    // Pressure: the compared point is the pressure surface's
    d.trajectoryOption = 3; // Pressure Normal
    at(1);
    at(2);
    ASSERT_EQ(engine().ages[0], 0);
    setPressure([](double x, double) { return 0.3 * x + 2.0; });
    at(3);
    ASSERT_EQ(engine().ages[0], 1);
    const MVector v = engine().linearVelocities[0];
    // The compared point moved from y 2 to 3.5 since the evaluation before: 1.5 x 24 a second.
    EXPECT_NEAR(v.length(), 1.5 * 24.0, 1e-9);
    // Along the pressure surface's normal, across the slope y = 0.3 x, not the flat target's.
    const MVector slopeNormal = MVector(-0.3, 1.0, 0.0).normal();
    EXPECT_NEAR(std::abs(v.normal() * slopeNormal), 1.0, 1e-9) << v;
}

TEST_F(GlueRelease, EveryReleaseConsumesSevenDrawsInPieceOrder)
{
    build();
    ok("setAttr glue1.Seed 11");
    ZqRigidBodyData& first = addPiece(0, 2, 2);
    first.snapOption = 2;
    first.snapTime = 1.5; // released at frame 2, every random factor 0
    for (int k : {1, 2}) {
        ZqRigidBodyData& d = addPiece(k, 5 + k, 5);
        d.snapOption = 2;
        d.snapTime = 2.5; // released together at frame 3
        d.randomVelocity = 1.0;
    }
    at(1);
    rise(2);
    EXPECT_EQ(engine().nextParticle, 2);
    RandomStream expected;
    expected.seed(11);
    for (int i = 0; i < 7; ++i)
        expected.next();
    const double r1 = expected.next();
    rise(3);
    EXPECT_EQ(engine().firstParticles[1], 2);
    EXPECT_EQ(engine().firstParticles[2], 4);
    EXPECT_EQ(engine().nextParticle, 6);
    // releaseSpeed holds the last release's: piece 2, seven more draws later.
    for (int i = 0; i < 6; ++i)
        expected.next();
    const double r1Last = expected.next();
    EXPECT_NEAR(engine().releaseSpeed, 24.0 + 24.0 * (0.5 - r1Last), 1e-5);
    EXPECT_NEAR(engine().linearVelocities[1].length(), 24.0 + 24.0 * (0.5 - r1), 1e-5);
}

TEST_F(GlueRelease, RandomFactorsAndSnapDampingShapeTheLaunch)
{
    build();
    ok("setAttr glue1.Seed 11");
    ZqRigidBodyData& d = addPiece(0, 5, 5);
    d.snapOption = 2;
    d.snapTime = 1.5;
    d.trajectoryOption = 0;
    d.randomTrajectory = 1.0;
    d.randomRotation = 1.0;
    d.snapDamping = 0.5;
    at(1);
    rise(2);
    ASSERT_EQ(engine().ages[0], 1);

    RandomStream stream;
    stream.seed(11);
    double r[8];
    for (int k = 1; k <= 7; ++k)
        r[k] = stream.next();
    // No offset: the piece leaves along the target's normal at its point, (u, v) = (0.5, 0.5).
    // Its compared point rose 1 in the frame: 1 x SnapDamping 0.5 x 24 frames a second.
    const MVector normal = MFnNurbsSurface(value("tgtShape.worldSpace[0]")).normal(0.5, 0.5).normal();
    const double speed = 1.0 * 0.5 * 24.0;
    const MVector launch = (normal + MVector(0.5 - r[2], 0.5 - r[3], 0.5 - r[4])).normal() * speed;
    EXPECT_TRUE(engine().linearVelocities[0].isEquivalent(launch, 1e-9))
        << engine().linearVelocities[0] << " against " << launch;
    // The glued pose did not turn: the spin is the random rotation, damped.
    const MVector w = MVector(r[5], r[6], r[7]) * 0.5;
    EXPECT_TRUE(engine().angularVelocities[0].isEquivalent(w, 1e-9)) << engine().angularVelocities[0];

    // The ends, the chord's corners about the unturned piece's middle, spin about it at 24 w.
    rise(3);
    ASSERT_EQ(plug("debrisShape.count").asInt(), 2);
    const MVector a(-0.5, -0.25, -0.5), b(0.5, 0.25, 0.5), mid(0, 0, 0);
    const MVectorArray velocities = vectors("debrisShape.velocity");
    EXPECT_TRUE(velocities[0].isEquivalent(launch + ((mid - a) ^ (w * 24.0)), 1e-5)) << velocities[0];
    EXPECT_TRUE(velocities[1].isEquivalent(launch + ((mid - b) ^ (w * 24.0)), 1e-5)) << velocities[1];
    EXPECT_TRUE(errors.empty()) << errors;
}

TEST_F(GlueRelease, RigidHandOffCounterStartsOnceTheAgeExceedsTheDelay)
{
    for (int delay : {0, 2}) {
        SetUp();
        build();
        ZqRigidBodyData& d = addPiece(0, 5, 5);
        d.snapOption = 2;
        d.snapTime = 1.5;
        d.solverOption = 1;
        d.solverDelay = delay;
        at(1);
        for (int f = 2; f <= 5; ++f) {
            rise(f);
            const int released = f - 1; // evaluations since release, the release included
            const int expected = std::max(0, released - delay);
            EXPECT_EQ(detail(0)->state, expected) << "delay " << delay << ", frame " << f;
            if (delay == 0 && f == 2) {
                EXPECT_NEAR(detail(0)->glueVelocity.length(), 24.0, 1e-9) << "handed over with its release speed";
            }
        }
        // The copy for the solver carries the release velocities on the release evaluation.
        if (delay == 0) {
            EXPECT_EQ(detail(0)->glueVelocity, MVector(0, 0, 0)) << "zeroed once the piece follows";
        }
    }
}

TEST_F(GlueSolver, SlotsMapPiecesToLogicalIndicesAndUnknownElementsAreInvalid)
{
    build();
    for (int k : {0, 3, 7})
        addPiece(k, 1 + k, 5);
    ok("connectAttr glue1.OutDetailInfo[5] rbSolver.BodyIn[5]");
    // Slot 4 has its data and rotation wired but not its translation: not a slot.
    addPiece(4, 4, 4, false);
    at(1);
    ASSERT_EQ(node->slots().length(), 3u);
    EXPECT_EQ(node->slots()[0], 0);
    EXPECT_EQ(node->slots()[1], 3);
    EXPECT_EQ(node->slots()[2], 7);
    setTarget([](double, double) { return 2.0; });
    at(2);
    for (int k : {0, 3, 7}) {
        EXPECT_TRUE(translate(k).isEquivalent(MVector(0, 2, 0), 1e-6)) << "slot " << k;
        ZqRigidBodyData* r = detail(k);
        ASSERT_NE(r, nullptr);
        EXPECT_TRUE(r->valid);
        EXPECT_EQ(r->bodyId, 40 + k);
        // World matrix = the piece's own matrix, then its glue transform, then the target's.
        const MPoint origin = MPoint(0, 0, 0) * r->geometryMatrix;
        EXPECT_TRUE(MVector(origin.x, origin.y, origin.z).isEquivalent(MVector(1 + k, 2, 5), 1e-6));
    }
    ASSERT_NE(detail(5), nullptr);
    EXPECT_FALSE(detail(5)->valid);
}

TEST_F(GlueSolver, KeyPointsAreTheFarthestVerticesOrWhatTheDataBrought)
{
    build();
    ZqRigidBodyData& box = addPiece(0, 5, 5);
    ZqRigidBodyData& dot = addPiece(1, 2, 2);
    dot.points.clear();
    dot.points.append(MPoint(1, 1, 1));
    dot.points.append(MPoint(1, 1, 1));
    dot.chordStart = MPoint(0, 0, 0);
    dot.chordEnd = MPoint(0, 2, 4);
    (void)box;
    at(1);
    // The first farthest pair found: the opposite corners (-x, -y, -z) and (+x, +y, +z).
    ZqRigidBodyData* r = detail(0);
    const ZqRigidBodyData* held = r;
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(held->chordStart, MPoint(-0.5, -0.25, -0.5));
    EXPECT_EQ(held->chordEnd, MPoint(0.5, 0.25, 0.5));
    EXPECT_EQ(held->centre, MPoint(0, 0, 0));
    r = detail(1);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->chordStart, MPoint(0, 0, 0));
    EXPECT_EQ(r->chordEnd, MPoint(0, 2, 4));
    EXPECT_EQ(r->centre, MPoint(0, 1, 2));
}

TEST_F(GlueSolver, WithoutTargetOnlyForcesRefreshUntilItIsConnected)
{
    build();
    ok("disconnectAttr tgtShape.worldSpace[0] glue1.TargetCG[0]");
    ZqRigidBodyData& d = addPiece(0, 5, 5);
    d.snapOption = 0;
    at(1);
    at(2);
    EXPECT_EQ(node->slots().length(), 1u) << "the set-up ran and found the slot";
    EXPECT_EQ(engine().pieceCount, 1u);
    EXPECT_FALSE(engine().glued->test(0)) << "but the engine was not reset";
    ok("connectAttr tgtShape.worldSpace[0] glue1.TargetCG[0]");
    setTarget([](double, double) { return 4.0; });
    at(3);
    EXPECT_TRUE(engine().glued->test(0)) << "set up at a later frame once the target is there";
    setTarget([](double, double) { return 6.0; });
    at(4);
    EXPECT_TRUE(translate(0).isEquivalent(MVector(0, 2, 0), 1e-6));
    EXPECT_TRUE(errors.empty()) << errors;
}

TEST_F(GlueSolver, BlockedSolverRunsTheStartFrameOnlyAndForcesAloneDoNotStep)
{
    build();
    ZqRigidBodyData& d = addPiece(0, 5, 5);
    d.snapOption = 2;
    d.snapTime = 1.5;
    ok("setAttr glue1.BlockFlag 1");
    at(1);
    EXPECT_TRUE(engine().glued->test(0));
    setTarget([](double, double) { return 3.0; });
    at(2);
    at(3);
    EXPECT_EQ(engine().ages[0], 0) << "nothing moves while blocked";
    EXPECT_EQ(translate(0), MVector(0, 0, 0));
    ok("setAttr glue1.BlockFlag 0");
    // The particle shape asks for its forces: the surfaces are not read, the engine stays.
    frame(4);
    MObject forces;
    plug("glue1.OutParticleForce").getValue(forces);
    EXPECT_EQ(engine().ages[0], 0);
    pull();
    EXPECT_EQ(engine().ages[0], 1) << "a pose request steps it";
}

TEST_F(GlueSolver, SolverWithoutAnyPieceDataIsDeleted)
{
    build();
    addPiece(0, 5, 5);
    ok("delete rbSolver");
    EXPECT_EQ(ok("objExists glue1"), "1");
    ok("delete body0");
    EXPECT_EQ(ok("objExists glue1"), "0");
}

} // namespace
