// MEL setKeyframe lines per second, as a keying script runs them: one key per frame on each of
// a piece's curves. A flat rate across curve lengths means appending stays O(1) through MEL.
#include "dg/Graph.h"
#include "mel/MelHost.h"

#include <benchmark/benchmark.h>

#include <string>

static void BM_SetKeyframeLines(benchmark::State& state)
{
    kx::mel::MelHost& host = kx::mel::MelHost::instance();
    const int keysPerCurve = static_cast<int>(state.range(0));
    constexpr int kCurves = 7;
    // One chunk: a key at each of keysPerCurve frames on seven attributes of one transform.
    std::string script;
    for (int f = 1; f <= keysPerCurve; ++f)
        for (const char* at : {"tx", "ty", "tz", "rx", "ry", "rz", "v"})
            script += "setKeyframe -at " + std::string(at) + " -t " + std::to_string(f) + " -v " +
                      std::to_string(0.5 * f) + " piece;\n";
    for (auto _ : state) {
        state.PauseTiming();
        kx::dg::Graph::instance().newScene();
        host.run("createNode transform -n piece", false);
        state.ResumeTiming();
        if (!host.run(script, false).ok)
            state.SkipWithError("setKeyframe failed");
    }
    state.SetItemsProcessed(state.iterations() * keysPerCurve * kCurves);
}
BENCHMARK(BM_SetKeyframeLines)->Arg(100)->Arg(10000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
