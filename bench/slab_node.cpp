// Slab evaluations on the example scene (examples/slab_scene.mel): a 20 x 20 plane under one
// explosive, cut into a 24 x 24 cell grid of 3 x 3 boxes. Each iteration moves the time one
// frame on and pulls the slab mesh, so the QuarbSurface deforms its target and the Slab steps its
// engine, assembles the mesh and publishes its outputs once; past frame 48 the run starts over
// at frame 1, which rebuilds the engine as a new playback would.
#include "dg/Graph.h"
#include "dg/Registry.h"
#include "mel/MelHost.h"

#include <maya/MPlug.h>

#include <benchmark/benchmark.h>

#include <stdexcept>
#include <string>

extern "C" MStatus initializePlugin(MObject obj);

namespace {

void run(const std::string& mel)
{
    if (!kx::mel::MelHost::instance().run(mel, false).ok)
        throw std::runtime_error("MEL failed: " + mel);
}

void SlabEvaluation(benchmark::State& state)
{
    kx::mel::MelHost& host = kx::mel::MelHost::instance();
    host.interp().setOutput([](kx::mel::MelMessage, const std::string&) {});
    host.interp().setScriptPath({std::string(KX_SOURCE_DIR) + "/examples"});
    initializePlugin(kx::dg::Registry::pluginObject("kolvex"));
    run("file -f -new");
    run("source \"slab_scene.mel\"");
    MPlug mesh = kx::dg::Graph::instance().findPlug("slab1.OutMesh");

    int frame = 1;
    for (auto _ : state) {
        kx::dg::Graph::instance().setTimeSeconds(frame / 24.0);
        benchmark::DoNotOptimize(mesh.asMObject());
        frame = frame == 48 ? 1 : frame + 1;
    }
    state.counters["evaluations_per_s"] = benchmark::Counter(state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(SlabEvaluation)->Unit(benchmark::kMillisecond)->Iterations(480);

} // namespace

BENCHMARK_MAIN();
