// Steps scenes of boxes or convex hulls on a ground box, resting or falling, once through the
// engine layer and once through Bullet directly, frame by frame in lockstep, and reports the
// layer's time per frame against raw Bullet's. In the builds with the PhysX back end the same
// scene also runs through it (over the SDK stand-in, itself on Bullet), reported as
// physx_ratio against raw Bullet. A frame is one simulate call of 1/24 s in sub-steps of
// 1/60 s followed by reading back every body's pose.

#include "BuildConfig.h"
#include "foundation/zq/ZqPointArray.h"
#include "physics/ZqSolver.h"
#include "physics/bullet/ZqBulletBoxActor.h"
#include "physics/bullet/ZqBulletHullActor.h"
#include "physics/bullet/ZqBulletScene.h"
#if KOLVEX_WITH_PHYSX
#include "physics/physx/ZqPhysxBoxActor.h"
#include "physics/physx/ZqPhysxHullActor.h"
#include "physics/physx/ZqPhysxScene.h"
#include "physics/physx/ZqPhysxSolver.h"
#endif

#include <BulletCollision/CollisionShapes/btConvexPointCloudShape.h>
#include <BulletCollision/CollisionShapes/btShapeHull.h>
#include <btBulletDynamicsCommon.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

namespace {

constexpr float kFrame = 1.0f / 24.0f;
constexpr float kSubStep = 1.0f / 60.0f;
constexpr int kMaxSubSteps = 8;
constexpr float kGravity = -9.8f;
// Falling scenes start over after this many frames, before their bodies settle and sleep.
constexpr int kFramesPerDrop = 24;

enum Shape { kBoxes, kHulls };
enum Start { kResting, kFalling };

// An irregular rock: the corners of a unit cube, pushed about, and a few points inside.
std::vector<btVector3> rockPoints()
{
    std::vector<btVector3> points;
    for (int i = 0; i < 8; ++i)
        points.emplace_back((i & 1 ? 0.5f : -0.5f) + 0.05f * (i % 3), (i & 2 ? 0.5f : -0.5f),
                            (i & 4 ? 0.5f : -0.5f) - 0.04f * (i % 2));
    points.emplace_back(0.55f, 0.1f, 0.0f);
    points.emplace_back(-0.1f, 0.58f, 0.1f);
    points.emplace_back(0.0f, 0.0f, 0.0f);
    return points;
}

btConvexHullShape* rockHull()
{
    std::vector<btVector3> points = rockPoints();
    btConvexPointCloudShape cloud(points.data(), static_cast<int>(points.size()), btVector3(1, 1, 1));
    btShapeHull reduced(&cloud);
    reduced.buildHull(cloud.getMargin());
    auto* hull = new btConvexHullShape();
    for (int i = 0; i < reduced.numVertices(); ++i)
        hull->addPoint(reduced.getVertexPointer()[i], false);
    hull->recalcLocalAabb();
    return hull;
}

// Where body i starts: a square grid on the ground, or stacked rows in the air.
btVector3 startPosition(int i, int count, Start start)
{
    const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(count))));
    const float spacing = 1.5f;
    const float x = (i % side - side / 2) * spacing;
    const float z = (i / side - side / 2) * spacing;
    const float y = start == kResting ? 0.5f : 3.0f + 1.5f * (i % 3);
    return btVector3(x, y, z);
}

float groundHalfWidth(int count)
{
    return static_cast<float>(std::ceil(std::sqrt(static_cast<double>(count)))) * 0.75f + 2.0f;
}

// How each back end of the engine layer builds the scene.
struct BulletBackEnd
{
    using Box = ZqBulletBoxActor;
    using Hull = ZqBulletHullActor;
    // The Bullet box weighs by the product of its half extents: 8 makes the unit box weigh 1.
    static constexpr float kBoxDensity = 8.0f;
    static std::unique_ptr<ZqScene> makeScene() { return std::make_unique<ZqBulletScene>(bulletSolver); }
    static void makeStatic(ZqActorDesc& desc) { desc.isStatic = true; }
};

#if KOLVEX_WITH_PHYSX
struct PhysxBackEnd
{
    using Box = ZqPhysxBoxActor;
    using Hull = ZqPhysxHullActor;
    static constexpr float kBoxDensity = 1.0f;
    static std::unique_ptr<ZqScene> makeScene()
    {
        // Bodies fall asleep at raw Bullet's speeds, not at the engine's lower defaults.
        physxSolver->setParameter(NX_DEFAULT_SLEEP_LIN_VEL_SQUARED, 0.8f * 0.8f);
        physxSolver->setParameter(NX_DEFAULT_SLEEP_ANG_VEL_SQUARED, 1.0f * 1.0f);
        auto scene = std::make_unique<ZqPhysxScene>(ZqPhysxSolver::instance());
        scene->initialize();
        return scene;
    }
    static void makeStatic(ZqActorDesc& desc) { desc.density = 0.0f; }
};
#endif

// The scene through the engine layer on one back end: boxes of mass 1, or hulls.
template <class BackEnd>
struct LayerScene
{
    std::unique_ptr<ZqScene> scene;
    std::unique_ptr<typename BackEnd::Box> ground;
    std::vector<std::unique_ptr<ZqActor>> bodies;

    LayerScene(Shape shape, int count, Start start)
    {
        scene = BackEnd::makeScene();
        scene->setGravity(Zq::ZqVector<float>(0, kGravity, 0));
        ground = std::make_unique<typename BackEnd::Box>();
        ZqActorDesc groundDesc;
        groundDesc.scene = scene.get();
        groundDesc.staticFriction = groundDesc.dynamicFriction = 0.5f;  // Bullet's own default
        BackEnd::makeStatic(groundDesc);
        const float half = groundHalfWidth(count);
        ground->create(groundDesc, Zq::ZqVector<float>(half, 0.5f, half));
        ground->setGlobalPose(pose(btVector3(0, -0.5f, 0)));

        Zq::ZqPointArray rock;
        for (const btVector3& p : rockPoints())
            rock.append(Zq::ZqPoint<float>(p.x(), p.y(), p.z()));
        for (int i = 0; i < count; ++i) {
            if (shape == kBoxes) {
                auto box = std::make_unique<typename BackEnd::Box>();
                ZqActorDesc desc;
                desc.scene = scene.get();
                desc.staticFriction = desc.dynamicFriction = 0.5f;
                desc.density = BackEnd::kBoxDensity;
                box->create(desc, Zq::ZqVector<float>(0.5f, 0.5f, 0.5f));
                bodies.push_back(std::move(box));
            } else {
                auto hull = std::make_unique<typename BackEnd::Hull>();
                hull->createFromPoints(scene.get(), static_cast<std::uint32_t>(rock.length()), rock, 1.0f, 0.0f, 0.5f,
                                       0.5f);
                bodies.push_back(std::move(hull));
            }
        }
        // Raw Bullet's bodies have none; PhysX's would have its default.
        for (const auto& body : bodies)
            body->setAngularDamping(0.0f);
        place(count, start);
    }

    ~LayerScene()
    {
        bodies.clear();
        ground.reset();
        scene->release();
    }

    static Zq::ZqMatrix<float> pose(const btVector3& at)
    {
        Zq::ZqMatrix<float> m;
        m.at(3, 0) = at.x();
        m.at(3, 1) = at.y();
        m.at(3, 2) = at.z();
        return m;
    }

    // Stopped where they start, as the raw scene's bodies are: a PhysX teleport keeps velocity.
    void place(int count, Start start)
    {
        const Zq::ZqVector<float> still;
        for (int i = 0; i < count; ++i) {
            bodies[i]->setGlobalPose(pose(startPosition(i, count, start)));
            bodies[i]->setLinearVelocity(still);
            bodies[i]->setAngularVelocity(still);
        }
    }

    float frame()
    {
        scene->simulate(kFrame, kMaxSubSteps, kSubStep);
        float sum = 0;
        for (const auto& body : bodies)
            sum += body->getGlobalPose().at(3, 1);
        return sum;
    }
};

// The same scene built on Bullet alone.
struct RawScene
{
    btDefaultCollisionConfiguration* configuration;
    btCollisionDispatcher* dispatcher;
    btDbvtBroadphase* broadphase;
    btSequentialImpulseConstraintSolver* solver;
    btDiscreteDynamicsWorld* world;
    std::vector<btRigidBody*> bodies;
    btRigidBody* ground;

    RawScene(Shape shape, int count, Start start)
    {
        btDefaultCollisionConstructionInfo info;
        configuration = new btDefaultCollisionConfiguration(info);
        dispatcher = new btCollisionDispatcher(configuration);
        broadphase = new btDbvtBroadphase();
        solver = new btSequentialImpulseConstraintSolver();
        world = new btDiscreteDynamicsWorld(dispatcher, broadphase, solver, configuration);
        world->setGravity(btVector3(0, kGravity, 0));

        const float half = groundHalfWidth(count);
        ground = makeBody(new btBoxShape(btVector3(half, 0.5f, half)), 0.0f);
        btTransform groundAt(btMatrix3x3::getIdentity(), btVector3(0, -0.5f, 0));
        ground->getMotionState()->setWorldTransform(groundAt);
        ground->setCenterOfMassTransform(groundAt);

        for (int i = 0; i < count; ++i) {
            btCollisionShape* bodyShape =
                shape == kBoxes ? static_cast<btCollisionShape*>(new btBoxShape(btVector3(0.5f, 0.5f, 0.5f)))
                                : rockHull();
            bodies.push_back(makeBody(bodyShape, 1.0f));
        }
        place(count, start);
    }

    btRigidBody* makeBody(btCollisionShape* bodyShape, float mass)
    {
        btVector3 inertia(0, 0, 0);
        if (mass != 0.0f)
            bodyShape->calculateLocalInertia(mass, inertia);
        auto* state = new btDefaultMotionState();
        auto* body = new btRigidBody(btRigidBody::btRigidBodyConstructionInfo(mass, state, bodyShape, inertia));
        world->addRigidBody(body);
        return body;
    }

    void place(int count, Start start)
    {
        for (int i = 0; i < count; ++i) {
            btRigidBody* body = bodies[i];
            const btTransform at(btMatrix3x3::getIdentity(), startPosition(i, count, start));
            body->getMotionState()->setWorldTransform(at);
            body->setCenterOfMassTransform(at);
            body->setLinearVelocity(btVector3(0, 0, 0));
            body->setAngularVelocity(btVector3(0, 0, 0));
            body->activate(true);
        }
    }

    float frame()
    {
        world->stepSimulation(kFrame, kMaxSubSteps, kSubStep);
        float sum = 0;
        btTransform t;
        for (btRigidBody* body : bodies) {
            body->getMotionState()->getWorldTransform(t);
            sum += t.getOrigin().y();
        }
        return sum;
    }

    ~RawScene()
    {
        bodies.push_back(ground);
        for (btRigidBody* body : bodies) {
            world->removeRigidBody(body);
            delete body->getMotionState();
            delete body->getCollisionShape();
            delete body;
        }
        delete world;
        delete solver;
        delete broadphase;
        delete dispatcher;
        delete configuration;
    }
};

void BM_PhysicsStep(benchmark::State& state)
{
    const auto shape = static_cast<Shape>(state.range(0));
    const int count = static_cast<int>(state.range(1));
    const auto start = static_cast<Start>(state.range(2));
    LayerScene<BulletBackEnd> layer(shape, count, start);
    RawScene raw(shape, count, start);
#if KOLVEX_WITH_PHYSX
    LayerScene<PhysxBackEnd> physx(shape, count, start);
    constexpr int kScenes = 3;
#else
    constexpr int kScenes = 2;
#endif
    // Scene k's frame and its place again.
    auto frameOf = [&](int k) {
#if KOLVEX_WITH_PHYSX
        if (k == 2)
            return physx.frame();
#endif
        return k == 0 ? layer.frame() : raw.frame();
    };
    auto placeAll = [&] {
        layer.place(count, start);
        raw.place(count, start);
#if KOLVEX_WITH_PHYSX
        physx.place(count, start);
#endif
    };

    // Bullet's first frames build the broadphase pairs and contact manifolds of every body at
    // once; they are set-up, not stepping.
    for (int warmUp = 0; warmUp < 3; ++warmUp)
        for (int k = 0; k < kScenes; ++k)
            benchmark::DoNotOptimize(frameOf(k));

    using Clock = std::chrono::steady_clock;
    double seconds[3] = {0, 0, 0};
    int frame = 0;
    for (auto _ : state) {
        if (start == kFalling && frame > 0 && frame % kFramesPerDrop == 0)
            placeAll();
        ++frame;
        // Rotate which goes first, so that none always meets a warm cache.
        double times[3] = {0, 0, 0};
        for (int pass = 0; pass < kScenes; ++pass) {
            const int k = (pass + frame) % kScenes;
            const auto begin = Clock::now();
            benchmark::DoNotOptimize(frameOf(k));
            times[k] = std::chrono::duration<double>(Clock::now() - begin).count();
        }
        for (int k = 0; k < kScenes; ++k)
            seconds[k] += times[k];
        state.SetIterationTime(times[0]);
    }
    const double layerSeconds = seconds[0], rawSeconds = seconds[1];
    state.counters["layer_ms"] = benchmark::Counter(layerSeconds * 1e3, benchmark::Counter::kAvgIterations);
    state.counters["raw_ms"] = benchmark::Counter(rawSeconds * 1e3, benchmark::Counter::kAvgIterations);
    state.counters["layer/raw"] = rawSeconds > 0 ? layerSeconds / rawSeconds : 0.0;
#if KOLVEX_WITH_PHYSX
    state.counters["physx_ms"] = benchmark::Counter(seconds[2] * 1e3, benchmark::Counter::kAvgIterations);
    state.counters["physx_ratio"] = rawSeconds > 0 ? seconds[2] / rawSeconds : 0.0;
#endif
    state.SetLabel(std::string(shape == kBoxes ? "boxes" : "hulls") + (start == kResting ? " resting" : " falling"));
}

BENCHMARK(BM_PhysicsStep)
    ->ArgNames({"hulls", "bodies", "falling"})
    ->ArgsProduct({{kBoxes, kHulls}, {1000, 5000}, {kResting, kFalling}})
    ->UseManualTime()
    ->MinTime(2.0)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
