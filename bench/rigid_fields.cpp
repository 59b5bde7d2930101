// Field exchange per frame: N box debris pieces of one DebrisSolver stand-in, all selected by
// one ZqField link to a uniform field. Each timed frame evaluates the solver once (the bodies'
// positions, velocities and masses go out to the field, its forces come back and are applied
// before the step); the same scene without the link is timed in the same run, and the
// difference is what the exchange costs.
#include "RigidBenchScene.h"

#include <maya/MFnDependencyNode.h>
#include <maya/MTime.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <stdexcept>
#include <string>

namespace {

// Frames run from 1 to 47: the first two prepare the scene, so each scene contributes 45 timed
// frames.
constexpr int kFramesPerDrop = 48;

void run(const std::string& mel) { runMel(mel); }

MPlug plug(const std::string& path) { return kx::dg::Graph::instance().findPlug(MString(path.c_str())); }

struct FieldScene
{
    MPlug time;
    MPlug output;

    // Builds the node graph first and fills the pieces last, since each piece must carry the rigid
    // body ID read from the graph. Both variants create the rb node, so they differ only in the
    // field nodes and their connections.
    FieldScene(int count, bool linked)
    {
        startSolverScene();
        run("createNode kxRigidSource -n pieces");
        run("createNode kxRigidSource -n emit");
        run("connectAttr time1.outTime pieces.time");
        run("connectAttr pieces.debris solver.DebrisNodeInfo[0]");
        run("connectAttr solver.DebrisEmitInfo[0] emit.inDebris");
        run("createNode ZqRigidBody -n rb");
        run("connectAttr time1.outTime rb.Time");
        // Receives the pulled value and is then dropped; the ID read next is what the scene uses.
        MObject unused;
        plug("rb.RigidBodyInfo").getValue(unused);
        const int id = plug("rb.RigidBodyID").asInt();
        if (linked) {
            run("createNode ZqField -n zf");
            run("connectAttr time1.outTime zf.Time");
            run("connectAttr rb.RigidBodyID zf.InRigidBodyIDs[0]");
            run("connectAttr zf.OutRigidBodyIDs solver.FieldRigidBodyIDs[0]");
            run("connectAttr solver.FieldOutputData[0] zf.FieldData");
            run("connectAttr zf.FieldForce solver.FieldInputData[0]");
            run("uniform -n uf -m 5 -dx 0 -dy 1 -dz 0");
            run("connectAttr zf.FieldData uf.inputData[0]");
            run("connectAttr uf.outputForce[0] zf.FieldForce");
        }

        MObject node = kx::dg::Graph::instance().findNode("pieces");
        // The cast is unchecked, so the node named pieces must be a kxRigidSource.
        auto& source = *static_cast<KxRigidSource*>(MFnDependencyNode(node).userNode());
        source.pool = std::make_shared<DebrisPiecePool>();
        source.debrisData.active = true;
        source.debrisData.piecePool = source.pool;
        source.debrisData.pieceCount = count;
        // Columns of a near-square grid: 5000 pieces give ceil(70.7) = 71. Piece 100 then lands in
        // column 29, row 1, at x = 43.5, z = 1.5.
        const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(count))));
        for (int i = 0; i < count; ++i) {
            DebrisPiece& piece = *source.pool->get(i);
            piece.ready = 1;
            piece.pointCount = 8;
            piece.standIn = 2;
            piece.halfExtents = MFloatVector(0.4f, 0.4f, 0.4f);
            piece.density = 1.0f;
            // Ties the piece to rb, whose ID is also what the linked scene feeds to the field's
            // selection.
            piece.sourceId = id;
            piece.position = MVector((i % side) * 1.5, 3.0, (i / side) * 1.5);
        }
        time = plug("time1.outTime");
        output = plug("solver.DebrisEmitInfo[0]");
    }

    // Sets the time before pulling the output, so the value read belongs to frame f.
    void frame(int f)
    {
        time.setValue(MTime(static_cast<double>(f), MTime::kFilm));
        MObject data;
        output.getValue(data);
        benchmark::DoNotOptimize(data);
    }
};

void BM_FieldExchangeFrame(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    using Clock = std::chrono::steady_clock;
    double linkedSeconds = 0, plainSeconds = 0;
    int frames = 0;
    for (auto _ : state) {
        double linkedTime = 0;
        // Each variant gets a newly built scene and the same frame sequence, so neither inherits
        // the other's simulated state.
        for (bool linked : {true, false}) {
            state.PauseTiming();
            FieldScene scene(count, linked);
            scene.frame(1);
            scene.frame(2);  // pieces handed over: from here the link selects them
            state.ResumeTiming();
            const auto begin = Clock::now();
            for (int f = 3; f < kFramesPerDrop; ++f)
                scene.frame(f);
            // Read before the scene is destroyed, which keeps teardown out of the measured
            // seconds.
            const double seconds = std::chrono::duration<double>(Clock::now() - begin).count();
            (linked ? linkedSeconds : plainSeconds) += seconds;
            if (linked)
                linkedTime = seconds;
        }
        // Added once per iteration, not once per variant, because each sum is divided by its own
        // frame count: two iterations make 90.
        frames += kFramesPerDrop - 3;
        state.SetIterationTime(linkedTime);
    }
    // Turns summed seconds into milliseconds per frame: 0.9 s over 90 frames gives 10 ms.
    const double perFrame = frames > 0 ? 1e3 / frames : 0.0;
    state.counters["with_field_ms"] = linkedSeconds * perFrame;
    state.counters["without_field_ms"] = plainSeconds * perFrame;
    // A difference of two measurements, so timing noise can push it below zero when the exchange
    // is cheap.
    state.counters["field_exchange_ms"] = (linkedSeconds - plainSeconds) * perFrame;
}

// The reported time is the linked scene's 45 frames together; the per-frame figures are in the
// counters.
BENCHMARK(BM_FieldExchangeFrame)
    ->ArgNames({"bodies"})
    ->Arg(5000)
    ->UseManualTime()
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
