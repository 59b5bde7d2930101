#include <maya/MString.h>

#include <benchmark/benchmark.h>

static void BM_MStringConcat(benchmark::State& state)
{
    for (auto _ : state) {
        MString line("setAttr ");
        line += "debris1.translateX ";
        line += 1.25;
        benchmark::DoNotOptimize(line);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MStringConcat);

BENCHMARK_MAIN();
