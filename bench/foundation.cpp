/*
 * Times four helpers one by one: drawing random numbers, evaluating a ramp, fitting a box to
 * points and filling an integer hash table. Fixed seeds and formulas give the same input on each
 * run, so timings can be compared, and results go through DoNotOptimize so that the compiler
 * cannot drop the work.
 */
#include "foundation/BestFit.h"
#include "foundation/IntHashTable.h"
#include "foundation/RampCurve.h"
#include "foundation/RandomStream.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

static void BM_RandomStreamDraw(benchmark::State& state)
{
    RandomStream stream;
    stream.seed(7);
    for (auto _ : state)
        benchmark::DoNotOptimize(stream.next());
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RandomStreamDraw);

// The slab's default topography profile: four keys, slope splines.
static void BM_RampEvaluate(benchmark::State& state)
{
    const float p[] = {0.0f, 0.25f, 0.75f, 1.0f};
    const float v[] = {0.0f, 1.0f, 1.0f, 0.0f};
    const int k[] = {3, 3, 3, 3};
    RampCurve ramp;
    ramp.setFromRamp(MFloatArray(p, 4), MFloatArray(v, 4), MIntArray(k, 4), 0.3f, 1.0);
    double x = 0.0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(ramp.evaluate(x));
        x += 0.0137;
        // Wrapping by subtraction shifts each lap: the 73rd step reaches 1.0001 and goes on from
        // 0.0001, so x stays within 0 to 1 but samples new places.
        if (x > 1.0)
            x -= 1.0;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RampEvaluate);

// A released slab piece: 100 points of a thin, irregular, tilted slab.
static void BM_BestFitBox100(benchmark::State& state)
{
    RandomStream stream;
    stream.seed(11);
    std::vector<float> points;
    for (int i = 0; i < 100; ++i) {
        const float u = stream.next() * 3.0f - 1.5f;
        const float w = stream.next() * 1.2f - 0.6f;
        const float t = stream.next() * 0.2f;
        // Mixing u into all three coordinates is what tilts the slab; t alone gives it thickness.
        points.push_back(u * 0.8f + w * 0.1f);
        points.push_back(t + u * 0.3f);
        points.push_back(w - u * 0.5f);
    }
    Vec4f size;
    Matrix4f frame;
    for (auto _ : state) {
        bestFitBox(100, points.data(), 3 * sizeof(float), size, frame, true);
        benchmark::DoNotOptimize(size);
        benchmark::DoNotOptimize(frame);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BestFitBox100);

// The slab mesh's shared-vertex assembly: find-then-insert of n keys in a
// table created with 30 buckets, cleared before each pass.
static void BM_HashTableAssembly(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    IntHashTable table(30, 0);
    for (auto _ : state) {
        table.clear();
        int next = 0;
        for (int i = 0; i < n; ++i) {
            // The keys of a pass are all different, so each one is inserted: 7919 shares no factor
            // with 2n for the sizes below, and the offset exceeds 2n. With n = 1000, i = 1 gives
            // 1919 + 10000000. The product i * 7919 fits an int up to n of about 271,000.
            const int key = (i * 7919) % (n * 2) + (i % 3) * 10000000;
            if (table.find(key) == -1)
                table.insert(key, next++);
        }
        benchmark::DoNotOptimize(next);
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_HashTableAssembly)->Arg(1000)->Arg(10000)->Arg(100000);

BENCHMARK_MAIN();
