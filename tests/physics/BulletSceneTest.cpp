/*
 * Exercises the Bullet side of the physics layer: the shared solver, body lists that own nothing,
 * and a scene's life from construction through stepping to release and set-up again. Most tests
 * take a fresh scene from makeScene, with zero gravity unless they ask for more, and put boxes
 * into it through a ZqActorDesc that names the scene. Boxes are declared after their scene, so
 * they are destroyed before it. Sub-steps are counted through Bullet's tick callback, which shows
 * how time is split without reading it off body positions.
 */
#include "PhysicsFixtures.h"

#include "physics/ZqSolver.h"
#include "physics/bullet/ZqBulletBoxActor.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace physics_test;

TEST(BulletSolver, SingletonIsInPlaceAndHasNoParameters)
{
    ASSERT_NE(bulletSolver, nullptr);
    EXPECT_EQ(bulletSolver, ZqBulletSolver::instance());
    bulletSolver->setParameter(0, 5.0f);
    bulletSolver->reinitialize();
    // The solver is one object shared by the whole process, so release must be followed by
    // initialize or later tests would find it shut down.
    bulletSolver->release();
    bulletSolver->initialize();
    // Index 0 was given 5 above and must still read 0, as must an index that was not set and a
    // negative one.
    for (int parameter : {0, 9, -1})
        EXPECT_EQ(bulletSolver->getParameter(parameter), 0.0f);
}

TEST(ZqActorArray, HoldsBodiesWithoutOwningThem)
{
    auto scene = makeScene();
    ZqActorDesc desc;
    desc.scene = scene.get();
    ZqBulletBoxActor box;
    box.create(desc, Zq::ZqVector<float>(1, 1, 1));
    Zq::ZqArray<ZqActor*> bodies;
    bodies.setLength(3);
    EXPECT_EQ(bodies.at(0), nullptr);
    bodies.at(1) = &box;
    // The array holds a raw pointer to a stack object, so clear must forget it without deleting
    // it; the body then still exists and is still counted by the scene.
    bodies.clear();
    EXPECT_NE(box.rigidBody(), nullptr);
    EXPECT_EQ(scene->objectCount(), 1);
}

TEST(BulletScene, NewSceneIsReadyWithUpwardGravityUntilSet)
{
    ZqBulletScene scene(bulletSolver);
    EXPECT_EQ(scene.solver, bulletSolver);
    EXPECT_EQ(scene.engineType, ZqScene::kBullet);
    EXPECT_FALSE(scene.groundPlane);
    ASSERT_NE(scene.world(), nullptr);
    // Bullet's own default is (0, -10, 0), so the upward value comes from the scene's set-up, and
    // a caller who wants bodies to fall has to set gravity first.
    EXPECT_EQ(scene.world()->getGravity(), btVector3(0, 10, 0));
    EXPECT_EQ(scene.debugDrawer().getDebugMode(), btIDebugDraw::DBG_DrawWireframe);

    // The fourth component, 7, has no place in a Bullet gravity vector and must not affect the
    // result.
    scene.setGravity(Zq::ZqVector<float>(0, -9.8f, 0, 7));
    EXPECT_EQ(scene.world()->getGravity(), btVector3(0, -9.8f, 0));
    // Every axis is passed on, not only the usual downward one.
    scene.setGravity(Zq::ZqVector<float>(1, -9.8f, 2, 7));
    EXPECT_EQ(scene.world()->getGravity(), btVector3(1, -9.8f, 2));
}

TEST(BulletScene, CountsBodiesButNoShapesOrJoints)
{
    auto scene = makeScene();
    std::vector<std::unique_ptr<ZqBulletBoxActor>> boxes;
    for (int i = 0; i < 3; ++i) {
        boxes.push_back(std::make_unique<ZqBulletBoxActor>());
        ZqActorDesc desc;
        desc.scene = scene.get();
        desc.density = 1;
        boxes.back()->create(desc, Zq::ZqVector<float>(1, 1, 1));
    }
    EXPECT_EQ(scene->objectCount(), 3);
    EXPECT_EQ(scene->staticShapeCount(), 0u);
    EXPECT_EQ(scene->dynamicShapeCount(), 0u);
    EXPECT_EQ(scene->totalShapeCount(), 0u);
    EXPECT_EQ(scene->jointCount(), 0u);
    boxes.pop_back();  // deleting a body takes it out of the world
    EXPECT_EQ(scene->objectCount(), 2);
}

TEST(BulletScene, ReleaseIsRepeatableAndAReleasedSceneIgnoresCalls)
{
    auto scene = makeScene();
    ZqBulletBoxActor box;
    ZqActorDesc desc;
    desc.scene = scene.get();
    desc.density = 1;
    box.create(desc, Zq::ZqVector<float>(1, 1, 1));

    // The second call finds the world already gone and must do nothing.
    scene->release();
    scene->release();
    EXPECT_EQ(scene->world(), nullptr);
    // With no world left, each of these calls has to return before touching it, and the count
    // falls back to 0.
    scene->simulate(1.0f / 60, 1, 1.0f / 60);
    scene->setGravity(Zq::ZqVector<float>(0, -1, 0));
    scene->debugDraw(1);
    EXPECT_EQ(scene->objectCount(), 0);
    box.release();  // its world is gone: the body is freed without it
    EXPECT_EQ(box.rigidBody(), nullptr);

    // A released scene can be used again: initialize builds a new world, which starts empty.
    scene->initialize();
    ASSERT_NE(scene->world(), nullptr);
    EXPECT_EQ(scene->objectCount(), 0);
}

// Counts the fixed sub-steps each simulate call takes.
struct SubStepCounter
{
    int ticks = 0;
    static void onTick(btDynamicsWorld* world, btScalar)
    {
        ++static_cast<SubStepCounter*>(world->getWorldUserInfo())->ticks;
    }
    // The world keeps this address as its user info and onTick casts it back, so the counter must
    // stay in place for as long as the world is stepped.
    explicit SubStepCounter(btDiscreteDynamicsWorld* world) { world->setInternalTickCallback(&onTick, this); }
};

TEST(BulletScene, SubStepsAccumulateTimeAndDropWhatExceedsTheCap)
{
    struct Case
    {
        const char* name;
        int maxSubSteps;
        float fixedStep;
        std::vector<float> dts;
        // Paired by index with dts: ticks[i] is the number of sub-steps expected from the call
        // that passes dts[i].
        std::vector<int> ticks;
    };
    // Binary fractions keep the accumulated time exact.
    const Case cases[] = {
        {"half steps accumulate", 8, 0.25f, {0.125f, 0.125f, 0.125f, 0.125f}, {0, 1, 0, 1}},
        {"leftover carries over", 8, 0.25f, {0.375f, 0.125f, 0.125f}, {1, 1, 0}},
        {"cap drops the excess", 2, 0.25f, {1.0f, 0.125f, 0.125f}, {2, 0, 1}},
        {"zero dt takes no step", 8, 0.25f, {0.0f, 0.0f}, {0, 0}},
        {"no cap means one variable step", 0, 0.25f, {0.1f, 0.3f}, {1, 1}},
    };
    // In the carry case 0.375 takes one step and leaves 0.125, the next 0.125 completes a second
    // step, and the last only waits: 1, 1, 0. In the capped case 1.0 holds four steps; two run,
    // but the time of all four is used up, so the next 0.125 gives none and the one after it gives
    // one.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Leftover time stays with the world between calls, so each case needs a new scene to
        // start from zero.
        auto scene = makeScene();
        SubStepCounter counter(scene->world());
        for (size_t i = 0; i < c.dts.size(); ++i) {
            counter.ticks = 0;
            scene->simulate(c.dts[i], c.maxSubSteps, c.fixedStep);
            EXPECT_EQ(counter.ticks, c.ticks[i]) << "call " << i;
        }
    }
}

TEST(BulletScene, StepTakesAtMostOneSixtiethOfASecond)
{
    auto scene = makeScene();
    SubStepCounter counter(scene->world());
    scene->step(0.5f);
    // Half a second holds thirty sixtieths; one tick shows that the rest is not caught up within
    // the call.
    EXPECT_EQ(counter.ticks, 1);
}

TEST(BulletScene, CappedCallAdvancesBodiesOnlyByTheStepsTaken)
{
    auto scene = makeScene(-10.0f);
    ZqBulletBoxActor box;
    ZqActorDesc desc;
    desc.scene = scene.get();
    desc.density = 1;
    box.create(desc, Zq::ZqVector<float>(1, 1, 1));
    scene->simulate(1.0f, 2, 0.25f);
    // Two steps of 0.25 s at -10 give -5; running the full second would give -10.
    EXPECT_FLOAT_EQ(box.getLinearVelocity().y(), -5.0f);
}

}  // namespace
