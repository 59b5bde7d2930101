#include <maya/MFnAnimCurve.h>
#include <maya/MTime.h>

#include "dg/Graph.h"

#include <benchmark/benchmark.h>

// Keying debris appends one key per frame to millions of curves: appending must not grow
// with the number of keys already there. Reported per key; flat across sizes means O(1).
static void BM_AnimCurveAppendKey(benchmark::State& state)
{
    const int keys = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        kx::dg::Graph::instance().newScene();
        MFnAnimCurve fn;
        fn.create(MFnAnimCurve::kAnimCurveTL);
        state.ResumeTiming();
        for (int k = 0; k < keys; ++k)
            fn.addKeyframe(MTime(double(k), MTime::kFilm), 0.5 * k);
        benchmark::DoNotOptimize(fn.numKeys());
    }
    state.SetItemsProcessed(state.iterations() * keys);
}
BENCHMARK(BM_AnimCurveAppendKey)->RangeMultiplier(10)->Range(1000, 1000000)->Unit(benchmark::kMillisecond);

// Evaluations per second of a long smooth curve at times between its keys.
static void BM_AnimCurveEvaluate(benchmark::State& state)
{
    kx::dg::Graph::instance().newScene();
    MFnAnimCurve fn;
    fn.create(MFnAnimCurve::kAnimCurveTU);
    const int keys = static_cast<int>(state.range(0));
    for (int k = 0; k < keys; ++k)
        fn.addKey(MTime(double(k), MTime::kFilm), (k % 7) * 0.25, MFnAnimCurve::kTangentSmooth,
                  MFnAnimCurve::kTangentSmooth);
    double t = 0.0, sum = 0.0;
    for (auto _ : state) {
        double v = 0.0;
        fn.evaluate(MTime(t, MTime::kFilm), v);
        sum += v;
        t += 0.37;
        if (t > keys)
            t = 0.0;
    }
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_AnimCurveEvaluate)->Arg(100)->Arg(100000);
BENCHMARK_MAIN();
