#include "PhysxFixtures.h"
#include "physics/RecordingSink.h"
#include "physics/physx/ZqPhysxBoxActor.h"

#include <KxPhysxControl.h>

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace physics_test;

TEST(PhysxSolver, SdkFailureSaysSoOnceAndSetsNothing)
{
    const float scale = physxSolver->getParameter(NX_VISUALIZATION_SCALE);
    kxphysx::setSdkCreationFails(true);
    testing::internal::CaptureStdout();
    ZqPhysxSolver failed;
    const std::string printed = testing::internal::GetCapturedStdout();
    kxphysx::setSdkCreationFails(false);

    EXPECT_EQ(printed, "PHYSX SETUP ERROR \n");
    EXPECT_EQ(failed.sdk(), nullptr);
    failed.setParameter(NX_VISUALIZATION_SCALE, 3.0f);
    EXPECT_EQ(failed.getParameter(NX_VISUALIZATION_SCALE), 0.0f);
    EXPECT_EQ(physxSolver->getParameter(NX_VISUALIZATION_SCALE), scale);

    // A scene on a solver without SDK stays empty, and so do bodies made in it.
    ZqPhysxScene scene(&failed);
    scene.initialize();
    EXPECT_EQ(scene.engineScene(), nullptr);
    scene.simulate(1.0f / 24, 8, 1.0f / 60);
    ZqPhysxBoxActor box;
    box.create(recordFor(&scene, 1.0f), Zq::ZqVector<float>(1, 1, 1));
    EXPECT_EQ(box.nativeHandle(), nullptr);
    EXPECT_EQ(scene.objectCount(), 0);
}

TEST(PhysxSolver, TheLibrarySolverHasItsSdkAndParametersPassThrough)
{
    ASSERT_NE(physxSolver, nullptr);
    EXPECT_EQ(physxSolver, ZqPhysxSolver::instance());
    ASSERT_NE(ZqPhysxSolver::instance()->sdk(), nullptr);
    EXPECT_FLOAT_EQ(physxSolver->getParameter(NX_VISUALIZE_COLLISION_SHAPES), 1.0f);
    const float before = physxSolver->getParameter(NX_BOUNCE_THRESHOLD);
    physxSolver->setParameter(NX_BOUNCE_THRESHOLD, -4.0f);
    EXPECT_FLOAT_EQ(ZqPhysxSolver::instance()->sdk()->getParameter(NX_BOUNCE_THRESHOLD), -4.0f);
    physxSolver->setParameter(NX_BOUNCE_THRESHOLD, before);
}

TEST(PhysxScene, InitializeReleasesTheEngineSceneItMadeBefore)
{
    NxPhysicsSDK* sdk = ZqPhysxSolver::instance()->sdk();
    const NxU32 scenes = sdk->getNbScenes();
    {
        ZqPhysxScene scene(ZqPhysxSolver::instance());
        EXPECT_EQ(scene.engineType, ZqScene::kPhysx);
        EXPECT_EQ(scene.engineScene(), nullptr);
        scene.initialize();
        scene.initialize();
        EXPECT_EQ(sdk->getNbScenes(), scenes + 1);
        scene.release();
        EXPECT_EQ(sdk->getNbScenes(), scenes);
        scene.release();
    }  // destroyed after release: nothing more to release
    EXPECT_EQ(sdk->getNbScenes(), scenes);
    {
        ZqPhysxScene scene(ZqPhysxSolver::instance());
        scene.initialize();
    }
    EXPECT_EQ(sdk->getNbScenes(), scenes);
}

TEST(PhysxScene, NewEngineSceneHasMaterialZeroGravityAndGroupReports)
{
    auto scene = makePhysxScene();
    NxScene* engine = scene->engineScene();
    NxMaterial* zero = engine->getMaterialFromIndex(0);
    EXPECT_FLOAT_EQ(zero->getDynamicFriction(), 0.2f);
    EXPECT_FLOAT_EQ(zero->getStaticFriction(), 0.2f);
    EXPECT_FLOAT_EQ(zero->getRestitution(), 0.5f);
    EXPECT_EQ(engine->getActorGroupPairFlags(0, 1), NxU32(NX_NOTIFY_ON_START_TOUCH));
    EXPECT_EQ(engine->getActorGroupPairFlags(0, 0), 0u);

    ZqPhysxScene fresh(ZqPhysxSolver::instance());
    fresh.initialize();
    NxVec3 g;
    fresh.engineScene()->getGravity(g);
    EXPECT_FLOAT_EQ(g.y, -9.8f);
    fresh.setGravity(Zq::ZqVector<float>(0, -3, 0, 7));
    fresh.engineScene()->getGravity(g);
    EXPECT_FLOAT_EQ(g.y, -3.0f);
}

TEST(PhysxScene, SimulateSetsTheTimingThenStepsOnce)
{
    auto scene = makePhysxScene();
    ZqPhysxBoxActor box;
    box.create(recordFor(scene.get(), 1.0f), Zq::ZqVector<float>(0.5f, 0.5f, 0.5f));
    box.setLinearVelocity(Zq::ZqVector<float>(1, 0, 0));
    scene->simulate(1.0f / 24.0f, 8, 1.0f / 60.0f);
    NxReal step;
    NxU32 iterations;
    NxTimeStepMethod method;
    scene->engineScene()->getTiming(step, iterations, method);
    EXPECT_FLOAT_EQ(step, 1.0f / 60.0f);
    EXPECT_EQ(iterations, 8u);
    EXPECT_EQ(method, NX_TIMESTEP_FIXED);
    EXPECT_NEAR(box.getGlobalPosition().x(), 2.0f / 60.0f, 1e-5f);  // 2 whole sub-steps in 1/24 s
    EXPECT_FALSE(scene->engineScene()->fetchResults(NX_RIGID_BODY_FINISHED, true));  // nothing left in flight

    scene->step(0.5f);  // one engine step under the timing last set: 8 sub-steps at most
    EXPECT_NEAR(box.getGlobalPosition().x(), 10.0f / 60.0f, 1e-4f);
}

TEST(PhysxScene, CountsComeFromTheEngineScene)
{
    auto scene = makePhysxScene(0.0f, true);
    ZqPhysxBoxActor floor, crate;
    floor.create(recordFor(scene.get(), 0.0f), Zq::ZqVector<float>(5, 0.5f, 5));
    crate.create(recordFor(scene.get(), 1.0f), Zq::ZqVector<float>(1, 1, 1));
    EXPECT_EQ(scene->objectCount(), 3);  // the ground plane is an actor too
    EXPECT_EQ(scene->staticShapeCount(), 2u);
    EXPECT_EQ(scene->dynamicShapeCount(), 1u);
    EXPECT_EQ(scene->totalShapeCount(), 3u);
    EXPECT_EQ(scene->jointCount(), 0u);
}

TEST(PhysxDebugDraw, EveryListIsBracketedAndColoursUnpack)
{
    RecordingSink sink;
    const NxDebugRenderable none(0, nullptr, 0, nullptr, 0, nullptr);
    ZqPhysxScene::drawRenderable(none, 1.0f, sink);
    const std::vector<std::string> empty = {"begin 3", "end", "begin 0", "end", "begin 1", "end"};
    EXPECT_EQ(sink.calls, empty);

    sink.calls.clear();
    const NxDebugLine line = {NxVec3(1, 2, 3), NxVec3(4, 5, 6), 0xFF8000};
    const NxDebugRenderable one(0, nullptr, 1, &line, 0, nullptr);
    ZqPhysxScene::drawRenderable(one, 0.5f, sink);
    std::ostringstream orange;
    orange << "color 1 " << 128 / 255.0f << " 0 1";
    const std::vector<std::string> drawn = {"begin 3",      "end",          "begin 0", orange.str(),
                                            "vertex 0.5 1 1.5", "vertex 2 2.5 3", "end",     "begin 1",
                                            "end"};
    EXPECT_EQ(sink.calls, drawn);
}

TEST(PhysxDebugDraw, SceneDrawsItsShapesScaled)
{
    auto scene = makePhysxScene();
    RecordingSink sink;
    scene->setDrawSink(&sink);
    ZqPhysxBoxActor box;
    box.create(recordFor(scene.get(), 1.0f), Zq::ZqVector<float>(1, 1, 1));
    box.setGlobalPose(translation(10, 0, 0));
    scene->debugDraw(0.1f);
    int nearOne = 0;
    for (const std::string& call : sink.calls)
        nearOne += call.rfind("vertex 1.", 0) == 0 || call.rfind("vertex 0.9", 0) == 0;
    EXPECT_GT(nearOne, 0);  // x = 10 ± 1 drawn at a tenth
}

// The contact report, on pairs of dynamic actors without gravity: a move of a dynamic actor
// is seen at once.
class ContactReport : public ::testing::Test
{
protected:
    void SetUp() override
    {
        scene = makePhysxScene();
        a0.create(recordFor(scene.get(), 1.0f), Zq::ZqVector<float>(0.5f, 0.5f, 0.5f));
        a1.create(recordFor(scene.get(), 1.0f), Zq::ZqVector<float>(0.5f, 0.5f, 0.5f));
        a0.setGlobalPose(translation(0, 0, 0));
        a1.setGlobalPose(translation(2, 0, 0));
        pair.actors[0] = static_cast<NxActor*>(a0.nativeHandle());
        pair.actors[1] = static_cast<NxActor*>(a1.nativeHandle());
    }

    std::unique_ptr<ZqPhysxScene> scene;
    ZqPhysxBoxActor a0, a1;
    NxContactPair pair;
    int tag = 0;
};

TEST_F(ContactReport, MovesTheActorWithUserDataAwayByTheOthersSpeed)
{
    struct Case {
        bool data0, data1;
        Zq::ZqVector<float> velocity0, velocity1;
        float x0, x1;  // positions after the report
    } cases[] = {
        {false, false, {-3, 0, 0}, {0, 0, 0}, 0, 2},   // nobody carries user data
        {true, true, {-3, 0, 0}, {0, 0, 0}, 0, 5},     // actor 1 moves, by actor 0's speed along d
        {true, false, {0, 0, 0}, {3, 0, 0}, -3, 2},    // actor 0 moves away from actor 1
        {false, true, {0, 0, 0}, {0, 0, 0}, 0, 2},     // the other at rest: no push
        {false, true, {0, 4, 0}, {0, 0, 0}, 0, 2},     // moving across d: no push
    };
    for (const Case& c : cases) {
        SetUp();
        a0.setUserData(c.data0 ? &tag : nullptr);
        a1.setUserData(c.data1 ? &tag : nullptr);
        a0.setLinearVelocity(c.velocity0);
        a1.setLinearVelocity(c.velocity1);
        scene->contactReport().onContactNotify(pair, NX_NOTIFY_ON_START_TOUCH);
        EXPECT_NEAR(a0.getGlobalPosition().x(), c.x0, 1e-5f);
        EXPECT_NEAR(a1.getGlobalPosition().x(), c.x1, 1e-5f);
    }
}

TEST_F(ContactReport, CoincidentPositionsGiveNoPush)
{
    a1.setGlobalPose(translation(0, 0, 0));
    a1.setUserData(&tag);
    a0.setLinearVelocity(Zq::ZqVector<float>(5, 0, 0));
    scene->contactReport().onContactNotify(pair, NX_NOTIFY_ON_START_TOUCH);
    const Zq::ZqVector<float> p = a1.getGlobalPosition();
    EXPECT_EQ(p.x(), 0.0f);
    EXPECT_EQ(p.y(), 0.0f);
    EXPECT_EQ(p.z(), 0.0f);
}

TEST_F(ContactReport, TheEngineReportsGroupZeroMeetingGroupOne)
{
    a1.setUserData(&tag);
    a1.setGroup(1);
    a0.setLinearVelocity(Zq::ZqVector<float>(6, 0, 0));
    for (int i = 0; i < 30; ++i)
        scene->simulate(1.0f / 60, 8, 1.0f / 60);
    // Pushed along on first touch: further than the collision alone would take it.
    EXPECT_GT(a1.getGlobalPosition().x(), 2.5f);
}

}  // namespace
