// Geometry kernel speed: surface point+normal evaluation, closest-point queries, mesh creation.
#include "geom/NurbsSurface.h"
#include "geom/GeometryData.h"
#include "geom/PolyMesh.h"

#include <maya/MFnMesh.h>
#include <maya/MFnMeshData.h>
#include <maya/MFnNurbsSurface.h>
#include <maya/MFnNurbsSurfaceData.h>

#include <benchmark/benchmark.h>

#include <cmath>

using namespace kx::geom;

namespace {

// A wavy bicubic surface of 8 x 8 spans.
NurbsSurface wavySurface()
{
    // Eleven control points at degree 3 leave 11 - 3 = 8 spans in each direction.
    const int n = 11, degree = 3;
    std::vector<Vec3> cvs;
    // The second index runs fastest, so control point (i, j) sits at i * n + j. The grid is
    // square, so swapping the two directions would not change any size, only the shape.
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            cvs.push_back({double(i), double(j), 0.5 * std::sin(i * 0.7) * std::cos(j * 0.9)});
    NurbsSurface s;
    const std::vector<double> k = knots::uniformClamped(n, degree, 0.0, 1.0);
    s.create(cvs, n, n, k, k, degree, degree, Form::kOpen, Form::kOpen);
    return s;
}

} // namespace

// Times one evaluate call that yields the point and both first derivatives, plus the cross product
// and normalisation that turn the derivatives into a unit normal. The surface is built before the
// loop and stays out of the timing.
static void BM_SurfacePointAndNormal(benchmark::State& state)
{
    const NurbsSurface s = wavySurface();
    double u = 0.0, v = 0.0;
    for (auto _ : state) {
        // The unequal steps move the parameters across many spans instead of timing one spot.
        // Subtracting 1.0 keeps both inside the knot range 0 to 1: the 73rd step takes u to
        // 1.0001, which wraps to 0.0001.
        u += 0.0137;
        v += 0.0071;
        if (u > 1.0) u -= 1.0;
        if (v > 1.0) v -= 1.0;
        Vec3 p, du, dv;
        s.evaluate(u, v, &p, &du, &dv);
        // The order du then dv fixes which side the normal points to.
        const Vec3 n = du.cross(dv).normalized();
        benchmark::DoNotOptimize(p);
        benchmark::DoNotOptimize(n);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SurfacePointAndNormal);

static void BM_SurfaceClosestPoint(benchmark::State& state)
{
    const NurbsSurface s = wavySurface();
    // Argument 0 selects the loose tolerance 0.1 and argument 1 the tight 0.001, so the two
    // registered runs show what precision costs.
    const double tolerance = state.range(0) == 0 ? 0.1 : 0.001;
    int i = 0;
    for (auto _ : state) {
        // Queries cycle through 97 points on a slanted line across the surface: a = 0 gives (0,
        // 10, 0.3), and a stops at 96/97, just short of the opposite corner.
        const double a = (i++ % 97) / 97.0;
        const Vec3 q(10.0 * a, 10.0 * (1.0 - a), 0.3 + a);
        double u, v;
        benchmark::DoNotOptimize(s.closestPoint(q, &u, &v, false, tolerance));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SurfaceClosestPoint)->Arg(0)->Arg(1);

// Quad grid of about `range` vertices.
static void BM_MeshCreate(benchmark::State& state)
{
    // The root is truncated, so the real count is side * side: 1000000 gives exactly 1000 x 1000,
    // but 10 would give 9. The counters below therefore use side * side and not the argument.
    const int side = static_cast<int>(std::sqrt(double(state.range(0))));
    std::vector<FVec3> points;
    for (int i = 0; i < side; ++i)
        for (int j = 0; j < side; ++j)
            points.emplace_back(float(i), float(j), 0.0f);
    std::vector<int> counts, connects;
    for (int i = 0; i + 1 < side; ++i)
        for (int j = 0; j + 1 < side; ++j) {
            counts.push_back(4);
            // Corners go round the quad, never across its diagonal. With side 1000 the first face
            // is 0, 1000, 1001, 1.
            connects.insert(connects.end(), {i * side + j, (i + 1) * side + j, (i + 1) * side + j + 1, i * side + j + 1});
        }
    // The mesh is local to the loop body, so its destruction is timed along with its creation.
    for (auto _ : state) {
        PolyMesh m;
        m.create(side * side, int(counts.size()), points, counts.data(), counts.size(), connects.data(),
                 connects.size());
        benchmark::DoNotOptimize(m.numEdges());
    }
    state.counters["vertices"] = side * side;
    state.SetItemsProcessed(state.iterations() * side * side);
}
BENCHMARK(BM_MeshCreate)->Arg(1000000)->Unit(benchmark::kMillisecond);

// The same through the API, as the plug-in does it: MFnMesh::create into new mesh data.
static void BM_MFnMeshCreate(benchmark::State& state)
{
    const int side = static_cast<int>(std::sqrt(double(state.range(0))));
    MFloatPointArray points;
    for (int i = 0; i < side; ++i)
        for (int j = 0; j < side; ++j)
            points.append(MFloatPoint(float(i), float(j), 0.0f));
    MIntArray counts, connects;
    for (int i = 0; i + 1 < side; ++i)
        for (int j = 0; j + 1 < side; ++j) {
            counts.append(4);
            // Same corner order as in BM_MeshCreate, so both benchmarks build the same topology
            // and their times can be compared.
            for (int v : {i * side + j, (i + 1) * side + j, (i + 1) * side + j + 1, i * side + j + 1})
                connects.append(v);
        }
    for (auto _ : state) {
        // Fresh data on each pass gives create an empty parent to fill, and the mesh goes into
        // that data object instead of the scene.
        MObject data = MFnMeshData().create();
        MFnMesh fn;
        fn.create(side * side, int(counts.length()), points, counts, connects, data);
        benchmark::DoNotOptimize(fn.numEdges());
    }
    state.counters["vertices"] = side * side;
    state.SetItemsProcessed(state.iterations() * side * side);
}
BENCHMARK(BM_MFnMeshCreate)->Arg(1000000)->Unit(benchmark::kMillisecond);

// Point and normal through the function set on surface data (the plug-in's hot loop).
static void BM_MFnSurfacePointAndNormal(benchmark::State& state)
{
    MObject data = MFnNurbsSurfaceData().create();
    MFnNurbsSurface fn;
    const NurbsSurface s = wavySurface();
    // The surface is put into the data through the kernel's own type, before the function set is
    // attached to it.
    kx::objectAs<kx::geom::NurbsSurfaceData>(data)->set(s);
    fn.setObject(data);
    double u = 0.0, v = 0.0;
    for (auto _ : state) {
        u += 0.0137;
        v += 0.0071;
        if (u > 1.0) u -= 1.0;
        if (v > 1.0) v -= 1.0;
        MPoint p;
        // Point and normal are two separate calls at the same parameters, where
        // BM_SurfacePointAndNormal gets both from one evaluate.
        fn.getPointAtParam(u, v, p, MSpace::kObject);
        benchmark::DoNotOptimize(p);
        benchmark::DoNotOptimize(fn.normal(u, v, MSpace::kObject));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MFnSurfacePointAndNormal);

BENCHMARK_MAIN();
