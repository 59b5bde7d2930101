// ZqSolver evaluations beside raw Bullet: N box debris pieces of one DebrisSolver stand-in fall
// onto a ground collider under gravity. Each frame the solver node is evaluated once (time
// changed, DebrisEmitInfo pulled: inputs, one engine step, the pose of every piece published),
// and Bullet alone steps a copy of the solver's world (the same bodies, poses and settings) by
// the same frame and reads every pose back. Both start over every 48 frames; BM_RigidSolverFrame leaves the start-over frames out, and
// BM_RigidHandover times just them: the solver's reset with every piece handed over and the
// first step, beside Bullet dropping its world and building a new one with the same bodies
// added at their poses and stepped once.
#include "InTurns.h"
#include "RigidBenchScene.h"
#include "WorldCopy.h"

#include "physics/bullet/ZqBulletScene.h"
#include "rigid/solver/ZqRigidSolver.h"

#include <maya/MFnDependencyNode.h>
#include <maya/MTime.h>

#include <btBulletDynamicsCommon.h>

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr float kFrame = 1.0f / 24.0f;
constexpr float kSubStep = 1.0f / 60.0f;
constexpr int kMaxSubSteps = 8;
constexpr float kGravity = -9.8f;
constexpr int kFramesPerDrop = 48;

void run(const std::string& mel) { runMel(mel); }

MPlug plug(const std::string& path)
{
    return kx::dg::Graph::instance().findPlug(MString(path.c_str()));
}

MVector startPosition(int i, int count)
{
    const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(count))));
    return MVector((i % side - side / 2) * 1.5, 3.0 + 1.5 * (i % 3), (i / side - side / 2) * 1.5);
}

float groundHalfWidth(int count)
{
    return static_cast<float>(std::ceil(std::sqrt(static_cast<double>(count)))) * 0.75f + 2.0f;
}

// The solver node fed by a DebrisSolver stand-in holding `count` ready box pieces and by a
// ground collider.
struct SolverScene
{
    MPlug time;
    MPlug output;

    explicit SolverScene(int count)
    {
        startSolverScene();
        run("setAttr solver.GravityFlag 1");
        run("createNode kxRigidSource -n pieces");
        run("createNode kxRigidSource -n ground");
        run("createNode kxRigidSource -n emit");
        run("connectAttr time1.outTime pieces.time");
        run("connectAttr time1.outTime ground.time");
        run("connectAttr pieces.debris solver.DebrisNodeInfo[0]");
        run("connectAttr solver.DebrisEmitInfo[0] emit.inDebris");
        run("connectAttr ground.body solver.ExtRigidBodyInfo[0]");

        auto& source = source_("pieces");
        source.pool = std::make_shared<DebrisPiecePool>();
        source.debrisData.active = true;
        source.debrisData.piecePool = source.pool;
        source.debrisData.pieceCount = count;
        for (int i = 0; i < count; ++i) {
            DebrisPiece& piece = *source.pool->get(i);
            piece.ready = 1;
            piece.pointCount = 8;
            piece.standIn = 2;
            piece.halfExtents = MFloatVector(0.5f, 0.5f, 0.5f);
            piece.density = 1.0f;
            piece.linearDamping = 0.0f;
            piece.angularDamping = 0.0f;
            piece.position = startPosition(i, count);
        }
        ZqRigidBodyData& ground = source_("ground").bodyData;
        ground.valid = true;
        ground.enabled = true;
        ground.standInOption = 2;
        const float half = groundHalfWidth(count);
        ground.boxDimensions = MFloatVector(half, 0.5f, half);
        ground.geometryMatrix(3, 1) = -0.5;

        time = plug("time1.outTime");
        output = plug("solver.DebrisEmitInfo[0]");
    }

    // The solver's Bullet world.
    static btDiscreteDynamicsWorld& world()
    {
        MObject node = kx::dg::Graph::instance().findNode("solver");
        auto* solver = static_cast<ZqRigidSolver*>(MFnDependencyNode(node).userNode());
        auto* scene = dynamic_cast<ZqBulletScene*>(solver->scene());
        if (!scene || !scene->world())
            throw std::runtime_error("the solver has no Bullet world");
        return *scene->world();
    }

    static KxRigidSource& source_(const char* name)
    {
        MObject node = kx::dg::Graph::instance().findNode(name);
        return *static_cast<KxRigidSource*>(MFnDependencyNode(node).userNode());
    }

    // One evaluation at frame f; returns the sum of the published heights.
    float frame(int f)
    {
        time.setValue(MTime(static_cast<double>(f), MTime::kFilm));
        MObject data;
        output.getValue(data);
        const auto* out = static_cast<const DebrisSolverData*>(MFnPluginData(data).data());
        float sum = 0.0f;
        for (unsigned i = 0; i < out->positions.length(); ++i)
            sum += out->positions[i].y;
        return sum;
    }
};

// The same bodies on Bullet alone.
struct RawScene
{
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher{&configuration};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &configuration};
    std::vector<btRigidBody*> bodies;
    int count;

    // The bodies are added at their start poses, as a world is best built.
    explicit RawScene(int count) : count(count)
    {
        world.setGravity(btVector3(0, kGravity, 0));
        world.setLatencyMotionStateInterpolation(false);
        const float half = groundHalfWidth(count);
        btRigidBody* ground = makeBody(new btBoxShape(btVector3(half, 0.5f, half)), 0.0f);
        const btTransform groundAt(btMatrix3x3::getIdentity(), btVector3(0, -0.5f, 0));
        ground->getMotionState()->setWorldTransform(groundAt);
        ground->setCenterOfMassTransform(groundAt);
        for (int i = 0; i < count; ++i)
            bodies.push_back(makeBody(new btBoxShape(btVector3(0.5f, 0.5f, 0.5f)), 0.125f, startTransform(i)));
        bodies.push_back(ground);
    }

    btTransform startTransform(int i) const
    {
        const MVector p = startPosition(i, count);
        return btTransform(btMatrix3x3::getIdentity(), btVector3(float(p.x), float(p.y), float(p.z)));
    }

    btRigidBody* makeBody(btCollisionShape* shape, float mass, const btTransform& at = btTransform::getIdentity())
    {
        btVector3 inertia(0, 0, 0);
        if (mass != 0.0f)
            shape->calculateLocalInertia(mass, inertia);
        auto* body = new btRigidBody(
            btRigidBody::btRigidBodyConstructionInfo(mass, new btDefaultMotionState(at), shape, inertia));
        body->setFriction(0.5f);
        body->setRestitution(0.5f);
        world.addRigidBody(body);
        return body;
    }

    float frame()
    {
        world.stepSimulation(kFrame, kMaxSubSteps, kSubStep);
        float sum = 0.0f;
        btTransform t;
        for (int i = 0; i < count; ++i) {
            bodies[static_cast<std::size_t>(i)]->getMotionState()->getWorldTransform(t);
            sum += t.getOrigin().y();
        }
        return sum;
    }

    ~RawScene()
    {
        for (btRigidBody* body : bodies) {
            world.removeRigidBody(body);
            delete body->getMotionState();
            delete body->getCollisionShape();
            delete body;
        }
    }
};

// The solver's and Bullet's mean times per iteration, and their ratio under `ratio`.
void report(benchmark::State& state, double solverSeconds, double rawSeconds, const char* ratio)
{
    state.counters["solver_ms"] = benchmark::Counter(solverSeconds * 1e3, benchmark::Counter::kAvgIterations);
    state.counters["raw_ms"] = benchmark::Counter(rawSeconds * 1e3, benchmark::Counter::kAvgIterations);
    state.counters[ratio] = rawSeconds > 0 ? solverSeconds / rawSeconds : 0.0;
}

void BM_RigidSolverFrame(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    SolverScene solverScene(count);
    // After each start over, Bullet steps a copy of the solver's world: the same bodies, poses,
    // masses, materials and settings.
    int frame = 1;
    benchmark::DoNotOptimize(solverScene.frame(frame));
    auto raw = std::make_unique<WorldCopy>(SolverScene::world(), kFrame, kMaxSubSteps, kSubStep);

    double solverSeconds = 0, rawSeconds = 0;
    for (auto _ : state) {
        ++frame;
        if (frame > kFramesPerDrop) {
            state.PauseTiming();
            frame = 1;
            // The copy shares the shapes the solver is about to drop: it goes first.
            raw.reset();
            benchmark::DoNotOptimize(solverScene.frame(frame));
            raw = std::make_unique<WorldCopy>(SolverScene::world(), kFrame, kMaxSubSteps, kSubStep);
            ++frame;
            state.ResumeTiming();
        }
        double solverTime = 0, rawTime = 0;
        timeInTurns(
            frame, [&] { return solverScene.frame(frame); }, [&] { return raw->frame(); }, solverTime, rawTime);
        solverSeconds += solverTime;
        rawSeconds += rawTime;
        state.SetIterationTime(solverTime);
    }
    report(state, solverSeconds, rawSeconds, "solver/raw_ratio");
}

BENCHMARK(BM_RigidSolverFrame)
    ->ArgNames({"bodies"})
    ->Arg(1000)
    ->Arg(5000)
    ->Arg(10000)
    ->UseManualTime()
    ->MinTime(3.0)
    ->Unit(benchmark::kMillisecond);

// The start over: the solver's reset frame, where every ready piece becomes a body, and the step
// after it, beside Bullet dropping the previous world and building one with the same bodies at
// their poses, stepped once.
void BM_RigidHandover(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    SolverScene solverScene(count);
    auto raw = std::make_unique<RawScene>(count);

    double solverSeconds = 0, rawSeconds = 0;
    int turn = 0;
    for (auto _ : state) {
        state.PauseTiming();
        benchmark::DoNotOptimize(solverScene.frame(3));
        state.ResumeTiming();
        double solverTime = 0, rawTime = 0;
        timeInTurns(
            ++turn,
            [&] { return solverScene.frame(1) + solverScene.frame(2); },
            [&] {
                raw.reset();
                raw = std::make_unique<RawScene>(count);
                return raw->frame();
            },
            solverTime, rawTime);
        solverSeconds += solverTime;
        rawSeconds += rawTime;
        state.SetIterationTime(solverTime);
    }
    report(state, solverSeconds, rawSeconds, "handover_ratio");
}

BENCHMARK(BM_RigidHandover)
    ->ArgNames({"pieces"})
    ->Arg(1250)
    ->Arg(2500)
    ->Arg(5000)
    ->Arg(10000)
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
