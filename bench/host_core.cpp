/*
 * Times the small matrix, point array and string operations that run per vertex or per line of
 * MEL. Two helpers supply fixed points and one fixed matrix, so runs are comparable. Where a loop
 * handles n elements, the item count is multiplied by n and the rate reads per element.
 */
#include <maya/MEulerRotation.h>
#include <maya/MMatrix.h>
#include <maya/MPoint.h>
#include <maya/MPointArray.h>
#include <maya/MString.h>
#include <maya/MTransformationMatrix.h>
#include "core/kxArrayAccess.h"

#include <benchmark/benchmark.h>

namespace {
MPointArray somePoints(unsigned int n)
{
    MPointArray points;
    for (unsigned int i = 0; i < n; ++i) points.append(0.5 * i, 1.0 - 0.25 * i, 0.125 * i);
    return points;
}

// Combines rotation, uneven scale and translation, so the matrix is a general one rather than a
// special case. No scale may be zero, since BM_MMatrixProduct inverts the result.
MMatrix someMatrix()
{
    MTransformationMatrix t;
    const double r[3] = {0.3, -0.7, 1.1}, s[3] = {2.0, 0.5, 1.5};
    t.setRotation(r, MTransformationMatrix::kXYZ);
    t.setScale(s, MSpace::kTransform);
    t.setTranslation(MVector(1, 2, 3), MSpace::kTransform);
    return t.asMatrix();
}
} // namespace

// Points transformed per second: p * M over an array, as geometry code does per vertex.
static void BM_MMatrixTimesMPoint(benchmark::State& state)
{
    const unsigned int n = static_cast<unsigned int>(state.range(0));
    MPointArray points = somePoints(n);
    const MMatrix m = someMatrix();
    for (auto _ : state) {
        for (unsigned int i = 0; i < n; ++i) points[i] *= m;
        // Makes the compiler treat the array as read here, so the stores of each pass must really
        // be done.
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_MMatrixTimesMPoint)->Arg(1 << 12);

static void BM_MMatrixProduct(benchmark::State& state)
{
    const MMatrix a = someMatrix(), b = a.inverse();
    MMatrix r;
    for (auto _ : state) {
        r = a * b;
        benchmark::DoNotOptimize(r);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MMatrixProduct);

static void BM_MPointArrayAppend(benchmark::State& state)
{
    const unsigned int n = static_cast<unsigned int>(state.range(0));
    for (auto _ : state) {
        // The array is created inside the loop, so its allocation, growth and destruction are
        // timed too. With an increment of 100, 1000 appends span ten blocks.
        MPointArray points;
        points.setSizeIncrement(100);
        for (unsigned int i = 0; i < n; ++i) points.append(MPoint(i, i, i));
        benchmark::DoNotOptimize(kxData(points));
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_MPointArrayAppend)->Arg(1000);

// The usual per-frame pattern: an array kept between evaluations, cleared and filled again.
static void BM_MPointArrayRefill(benchmark::State& state)
{
    const unsigned int n = static_cast<unsigned int>(state.range(0));
    // Declared outside the loop, unlike in BM_MPointArrayAppend, so that a pass can reuse whatever
    // storage clear() leaves.
    MPointArray points;
    for (auto _ : state) {
        points.clear();
        for (unsigned int i = 0; i < n; ++i) points.append(MPoint(i, i, i));
        benchmark::DoNotOptimize(kxData(points));
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_MPointArrayRefill)->Arg(1000)->Arg(10000);

static void BM_EulerDecomposition(benchmark::State& state)
{
    const MMatrix m = someMatrix();
    // The transformation is rebuilt from the matrix each time, so the figure covers taking the
    // matrix in as well as extracting the angles.
    for (auto _ : state) benchmark::DoNotOptimize(MTransformationMatrix(m).eulerRotation());
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_EulerDecomposition);

// A MEL line built the way the plug-in builds them: text, names and numbers.
static void BM_MStringConcat(benchmark::State& state)
{
    for (auto _ : state) {
        MString line("emit -object ");
        line += "debrisParticle1";
        line += " -position ";
        // The numbers ask different things of the formatting: 1.25 and 0.5 are exact in binary,
        // -0.1 is not, and 1e-7 is very small.
        line += 1.25;
        line += " ";
        line += -0.1;
        line += " ";
        line += 1e-7;
        line += " -attribute rgbPP -vectorValue ";
        line += 0.5;
        benchmark::DoNotOptimize(line);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MStringConcat);

BENCHMARK_MAIN();
