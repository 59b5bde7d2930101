// The solver's scene, its rigid bodies and glued pieces: creation by shape, units, and what each
// evaluation does with their inputs and publishes for them.
#include "SolverFixture.h"

#include "BuildConfig.h"
#include "rigid/solver/EngineLeaves.h"

#include "physics/bullet/ZqBulletBoxActor.h"
#include "physics/bullet/ZqBulletCapsuleActor.h"
#include "physics/bullet/ZqBulletHeightFieldActor.h"
#include "physics/bullet/ZqBulletHullActor.h"
#include "physics/bullet/ZqBulletSphereActor.h"

#include <btBulletDynamicsCommon.h>

#include <cmath>
#include <limits>

namespace {

constexpr double kTolerance = 1e-4;

// A closed cube of half size h about the origin, outward triangles.
ZqHullActorModel cubeModel(float h)
{
    ZqHullActorModel m;
    m.valid = true;
    for (int i = 0; i < 8; ++i)
        m.points.append(Zq::ZqPoint<float>(i & 1 ? h : -h, i & 2 ? h : -h, i & 4 ? h : -h, 1.0f));
    const int quads[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    for (const auto& q : quads) {
        m.polygonCounts.append(4);
        for (int v : q)
            m.polygonConnects.append(v);
        for (int t : {q[0], q[1], q[2], q[0], q[2], q[3]})
            m.triangleIndices.append(t);
    }
    m.triangleCount = 12;
    return m;
}

ZqRigidBodyData& boxBody(ZqRigidBodyData& d, std::int32_t id)
{
    d.valid = true;
    d.bodyId = id;
    d.standInOption = 2;
    d.boxDimensions = MFloatVector(1, 1, 1);
    d.density = 1.0f;
    return d;
}

const btTransform& engineTransform(const ZqActor& actor)
{
    return dynamic_cast<const ZqBulletActor&>(actor).rigidBody()->getWorldTransform();
}

class SolverBodies : public SolverScene
{
protected:
    // A piece at rest at the origin, to watch gravity.
    double restingPieceY(int frames)
    {
        KxRigidSource& s = debrisSource("debris", 0);
        readyPiece(s, 0, MVector(), MVector());
        for (int f = 1; f <= frames; ++f)
            frame(f);
        return debrisOut(0)->positions[0].y;
    }
};

TEST_F(SolverBodies, SolverOptionPicksTheEngineAndFallsBackToBullet)
{
    boxBody(gluedBody("glue", 0), 1);
    for (int option : {0, 1, 2, 70000}) {
        SCOPED_TRACE(option);
        ok("setAttr solver.SolverOption " + std::to_string(option));
        frame(2);
        bodyOut(0);
        warnings.clear();
        frame(1);
        bodyOut(0);
        const std::string printed = warnings;
        ASSERT_NE(solver().scene(), nullptr);
        const bool physx = option == 1 && EngineLeaves::available(ZqScene::kPhysx);
        const int engine = physx ? ZqScene::kPhysx : ZqScene::kBullet;
        EXPECT_EQ(solver().engine(), engine);
        EXPECT_EQ(solver().scene()->engineType, engine);
        // Asking for PhysX where it cannot be had says so in one line.
        if (option == 1 && !physx)
            EXPECT_EQ(printed, KOLVEX_WITH_PHYSX ? "ZqSolver solver: the PhysX engine could not be set up; using Bullet\n"
                                                 : "ZqSolver solver: this build has no PhysX engine; using Bullet\n");
        else
            EXPECT_EQ(printed, "");
    }
}

TEST_F(SolverBodies, GravityActsOnlyWithItsFlagAndIsNeverScaled)
{
    EXPECT_EQ(restingPieceY(13), 0.0);

    ok("file -f -new");
    SetUp();
    ok("setAttr solver.GravityFlag 1");
    const double fallen = restingPieceY(13);
    // Half a second of free fall at 9.8 (give or take the integrator).
    EXPECT_NEAR(fallen, -0.5 * 9.8 * 0.25, 0.15);

    ok("file -f -new");
    SetUp();
    ok("setAttr solver.GravityFlag 1");
    ok("setAttr solver.SolverScale 2");
    EXPECT_NEAR(restingPieceY(13), fallen / 2, 1e-4);
}

TEST_F(SolverBodies, CollisionShapeChoosesTheBody)
{
    struct Case
    {
        int standIn;
        const char* kind;
    };
    const Case cases[] = {{7, "hull"},  {0, "hull"},   {5, "hull"},   {6, "hull"},    {-1, "hull"},
                          {1, "field"}, {8, "field"}, {2, "box"},    {3, "sphere"}, {4, "capsule"}};
    int index = 0;
    for (const Case& c : cases) {
        ZqRigidBodyData& d = externalBody("ext" + std::to_string(index), index);
        boxBody(d, index);
        d.standInOption = static_cast<std::int16_t>(c.standIn);
        d.sphereRadius = 1.0f;
        d.capsuleRadius = 0.5f;
        d.capsuleHeight = 1.0f;
        d.hulls.append(cubeModel(1.0f));
        d.geometryMatrix(3, 0) = 10.0 * index;
        ++index;
    }
    frame(1);
    bodyOut(0);
    const ZqBodyTable& table = solver().externalBodies();
    ASSERT_EQ(table.size(), std::size(cases));
    for (std::size_t i = 0; i < table.size(); ++i) {
        SCOPED_TRACE(cases[i].standIn);
        ASSERT_TRUE(table[i].valid);
        const ZqActor* a = table[i].actor.get();
        const std::string kind = dynamic_cast<const ZqBulletHullActor*>(a)          ? "hull"
                                 : dynamic_cast<const ZqBulletHeightFieldActor*>(a) ? "field"
                                 : dynamic_cast<const ZqBulletBoxActor*>(a)         ? "box"
                                 : dynamic_cast<const ZqBulletSphereActor*>(a)      ? "sphere"
                                 : dynamic_cast<const ZqBulletCapsuleActor*>(a)     ? "capsule"
                                                                                    : "none";
        EXPECT_EQ(kind, cases[i].kind);
        // External bodies are colliders.
        EXPECT_EQ(a->getMass(), 0.0f);
        EXPECT_EQ(table[i].bodyId, static_cast<std::int32_t>(i));
    }
}

TEST_F(SolverBodies, AGluedHullHeavierThanTheEngineCarriesBecomesItsBox)
{
    // Density 5e29: the cube hull of half size 1 would weigh 8 times that, beyond the 1e30 the
    // engines carry (Bullet would keep it as a weightless collider); its box, whose weight is
    // the product of its half extents times the density, weighs 5e29.
    ZqRigidBodyData& d = boxBody(gluedBody("hull", 0), 3);
    d.standInOption = 7;
    d.density = 5e29f;
    d.hulls.append(cubeModel(1.0f));
    frame(1);
    bodyOut(0);
    ASSERT_TRUE(solver().bodies()[0].valid);
    const ZqActor* a = solver().bodies()[0].actor.get();
    EXPECT_NE(dynamic_cast<const ZqBulletBoxActor*>(a), nullptr);
    EXPECT_FLOAT_EQ(a->getMass(), 5e29f);
}

TEST_F(SolverBodies, HeightFieldWithoutAModelGetsNoBody)
{
    ZqRigidBodyData& d = boxBody(externalBody("ext", 0), 4);
    d.standInOption = 8;
    frame(1);
    bodyOut(0);
    ASSERT_EQ(solver().externalBodies().size(), 1u);
    EXPECT_FALSE(solver().externalBodies()[0].valid);
    EXPECT_EQ(solver().externalBodies()[0].bodyId, 4);
}

TEST_F(SolverBodies, SolverScaleScalesEveryLengthThatEntersTheEngine)
{
    ok("setAttr solver.SolverScale 2");
    ZqRigidBodyData& box = boxBody(gluedBody("box", 0), 1);
    box.standInMatrix(3, 0) = 1.0;   // the shape sits 1 along x within the body
    box.geometryMatrix(3, 1) = 3.0;
    ZqRigidBodyData& hull = boxBody(gluedBody("hull", 1), 2);
    hull.standInOption = 7;
    hull.hulls.append(cubeModel(1.0f));
    hull.geometryMatrix(3, 2) = 20.0;
    frame(1);
    const ZqRigidBodyData* out = bodyOut(0);
    ASSERT_TRUE(out && out->valid);

    const ZqBodyTable& bodies = solver().bodies();
    ASSERT_EQ(bodies.size(), 2u);
    // Box dimensions are half extents: (2, 2, 2) in the engine, mass 8 at density 1.
    EXPECT_FLOAT_EQ(bodies[0].actor->getMass(), 8.0f);
    const btVector3 origin = engineTransform(*bodies[0].actor).getOrigin();
    EXPECT_NEAR(origin.x(), 2.0, kTolerance);
    EXPECT_NEAR(origin.y(), 6.0, kTolerance);
    // Published back in Maya units, the shape offset taken off again.
    EXPECT_NEAR(out->outTranslation.y, 3.0, kTolerance);
    EXPECT_NEAR(out->outTranslation.x, 0.0, kTolerance);
    // The hull's points doubled in the engine; the data object keeps its own.
    EXPECT_FLOAT_EQ(bodies[1].actor->getMass(), 64.0f);
    EXPECT_EQ(source("hull").bodyData.hulls.at(0).points.at(0).x(), -1.0f);
    frame(1);
    EXPECT_FLOAT_EQ(solver().bodies()[1].actor->getMass(), 64.0f);
}

TEST_F(SolverBodies, UpstreamDataIsNotWrittenByTheReset)
{
    boxBody(externalBody("ext", 0), 1);
    boxBody(gluedBody("glue", 0), 2).external = true;
    frame(1);
    bodyOut(0);
    MObject ext;
    plug("ext.body").getValue(ext);
    EXPECT_FALSE(static_cast<const ZqRigidBodyData*>(MFnPluginData(ext).data())->external);
    MObject glue;
    plug("glue.body").getValue(glue);
    EXPECT_TRUE(static_cast<const ZqRigidBodyData*>(MFnPluginData(glue).data())->external);
    EXPECT_FALSE(bodyOut(0)->external);
}

TEST_F(SolverBodies, GluedPieceFollowsItsAnimationUntilReleasedThenInheritsItsMotion)
{
    ok("setAttr solver.GravityFlag 1");
    ZqRigidBodyData& d = boxBody(gluedBody("glue", 0), 1);
    d.inheritLocalMotion = 1.0;
    d.inheritedRotation = 1.0;
    d.maxLinearVelocity = -1.0f;
    d.maxAngularVelocity = 100.0f;
    d.pivotMatrix(3, 1) = 1.0;  // the world matrix taken off the published pose
    // Longer than Bullet's two seconds before it puts a still body to sleep.
    for (int f = 1; f <= 80; ++f) {
        d.geometryMatrix(3, 0) = 0.5 * f;
        frame(f);
        const ZqRigidBodyData* out = bodyOut(0);
        ASSERT_TRUE(out && out->valid);
        ASSERT_NEAR(out->outTranslation.x, 0.5 * f, kTolerance) << f;
        ASSERT_NEAR(out->outTranslation.y, -1.0, kTolerance) << f;
        EXPECT_EQ(out->state, 0);
    }
    d.geometryMatrix(3, 0) = 0.5 * 81;
    d.state = 1;
    frame(81);
    const ZqRigidBodyData* released = bodyOut(0);
    EXPECT_EQ(released->state, 3);
    EXPECT_NEAR(released->outVelocity.x, 12.0, 1e-3);
    EXPECT_TRUE(solver().bodies()[0].woken);
    // From here it flies on its own and falls.
    d.geometryMatrix(3, 0) = 0.0;
    frame(82);
    frame(83);
    EXPECT_GT(bodyOut(0)->outTranslation.x, 0.5 * 81 + 0.5);
    EXPECT_LT(bodyOut(0)->outTranslation.y, -1.0 - 0.01);
    EXPECT_EQ(bodyOut(0)->state, 3);
}

TEST_F(SolverBodies, InactiveOrUnlinkedBodiesPublishInactiveData)
{
    boxBody(gluedBody("glue", 0), 1).valid = false;
    ok("createNode kxRigidSource -n lonely");
    ok("connectAttr solver.OutDetailInfo[4] lonely.inBody");
    frame(1);
    ASSERT_EQ(solver().bodies().size(), 2u);
    EXPECT_FALSE(solver().bodies()[0].valid);
    EXPECT_FALSE(solver().bodies()[1].valid);
    EXPECT_FALSE(bodyOut(0)->valid);
    EXPECT_FALSE(bodyOut(4)->valid);
}

TEST_F(SolverBodies, NonFiniteInputsAreRefusedOncePerBody)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    boxBody(gluedBody("bad", 0), 1).geometryMatrix(3, 0) = nan;
    ZqRigidBodyData& later = boxBody(gluedBody("later", 1), 2);
    later.geometryMatrix(3, 0) = 4.0;
    // A double the engine's floats cannot hold is as good as infinite.
    ZqRigidBodyData& huge = boxBody(gluedBody("huge", 2), 3);
    huge.geometryMatrix(3, 0) = 5.0;
    warnings.clear();
    frame(1);
    bodyOut(0);
    later.geometryMatrix(3, 0) = std::numeric_limits<double>::infinity();
    huge.geometryMatrix(3, 0) = 1e39;
    for (int f = 2; f <= 4; ++f) {
        frame(f);
        bodyOut(0);
    }
    // Each named by the node that feeds it, and by the attribute its value comes from.
    EXPECT_EQ(warnings, "ZqSolver solver: bad refused: its GeometryMatrix is not a finite number\n"
                        "ZqSolver solver: later refused: its GeometryMatrix is not a finite number\n"
                        "ZqSolver solver: huge refused: its GeometryMatrix holds a number beyond what a float "
                        "holds\n");
    EXPECT_FALSE(solver().bodies()[0].valid);
    EXPECT_FALSE(bodyOut(0)->valid);
    // The refused frames leave the body where it was.
    EXPECT_NEAR(bodyOut(1)->outTranslation.x, 4.0, kTolerance);
    EXPECT_NEAR(bodyOut(2)->outTranslation.x, 5.0, kTolerance);
}

TEST_F(SolverBodies, ForcesUseTheWordsOfTheBodysEngine)
{
    // One body pushed by the other engine's words only, one by Bullet's: an impulse of 1 along z
    // at every evaluation, in world axes.
    for (int i : {0, 1}) {
        ZqRigidBodyData& d = boxBody(gluedBody("glue" + std::to_string(i), i), i);
        d.geometryMatrix(3, 0) = 10.0 * i;
        d.maxLinearVelocity = -1.0f;
        d.force = MFloatVector(0, 0, 1);
        if (i == 0) {
            d.forceOption = 4;
            d.forceMode = 1;
        } else {
            d.btForceOption = 4;
            d.btForceMode = 1;
        }
    }
    // Pushed before the release too.
    for (int f = 1; f <= 3; ++f)
        frame(f);
    EXPECT_NEAR(bodyOut(0)->outVelocity.z, 0.0, 1e-6);
    EXPECT_NEAR(bodyOut(1)->outVelocity.z, 0.0, 1e-6);
    source("glue0").bodyData.state = 1;
    source("glue1").bodyData.state = 1;
    for (int f = 4; f <= 6; ++f)
        frame(f);
    EXPECT_NEAR(bodyOut(0)->outVelocity.z, 0.0, 1e-6);
    EXPECT_NEAR(bodyOut(1)->outVelocity.z, 3.0, 1e-4);
}

TEST(BodyTable, IndexesByIdAndFindsByBinarySearch)
{
    ZqBodyTable table;
    table.resize(2);
    table[0].bodyId = 7;
    table[1].bodyId = 3;
    table.indexById();
    EXPECT_EQ(table.order(), (std::vector<int>{1, 0}));
    EXPECT_EQ(table.find(3), 1);
    EXPECT_EQ(table.find(7), 0);
    EXPECT_EQ(table.find(5), -1);

    // A larger table, ids out of order and some repeated: every id is found on a record that has it.
    table.resize(200);
    for (std::size_t i = 0; i < 200; ++i)
        table[i].bodyId = static_cast<std::int32_t>((i * 37) % 150);
    table.indexById();
    for (std::int32_t id = 0; id < 150; ++id) {
        const int at = table.find(id);
        ASSERT_GE(at, 0) << id;
        EXPECT_EQ(table[static_cast<std::size_t>(at)].bodyId, id);
    }
    EXPECT_EQ(table.find(150), -1);
    EXPECT_EQ(table.find(-1), -1);
}

} // namespace
