// NURBS evaluation through MFnNurbsSurface against SINTEF's spline library (SISL) on the same
// bicubic 10 x 10 surface and the same parameters, timed in the same run. Counters:
//   point_normal_ratio  ours / SISL for a point and unit normal (s1421)
//   closest_point_ratio ours / SISL for a closest point (s1958)
//   *_max_difference    the largest disagreement between the two results
#include "geom/GeometryData.h"
#include "geom/NurbsSurface.h"

#include <maya/MFnNurbsSurface.h>
#include <maya/MFnNurbsSurfaceData.h>
#include <maya/MPoint.h>
#include <maya/MVector.h>

#include <sisl.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <vector>

using namespace kx::geom;

namespace {

// Ten control points at degree 3 make 7 spans in each direction.
constexpr int kCVs = 10;
constexpr int kDegree = 3;
// Evaluations between two clock readings, enough to make the cost of reading the clock negligible.
constexpr int kBatch = 1000;

// Shared by both copies of the surface, so their control points agree exactly although they are
// listed in different orders.
double height(int i, int j) { return 0.5 * std::sin(i * 0.7) * std::cos(j * 0.9); }

// Both libraries' copies of one surface.
struct Surfaces {
    MObject data;
    MFnNurbsSurface fn;
    // Owned here and freed in the destructor, so the functions below take Surfaces by reference.
    SISLSurf* sisl = nullptr;

    Surfaces()
    {
        std::vector<Vec3> cvs;
        for (int i = 0; i < kCVs; ++i)
            for (int j = 0; j < kCVs; ++j)
                cvs.push_back({double(i), double(j), height(i, j)});
        const std::vector<double> k = knots::uniformClamped(kCVs, kDegree, 0.0, 1.0);
        NurbsSurface s;
        s.create(cvs, kCVs, kCVs, k, k, kDegree, kDegree, Form::kOpen, Form::kOpen);
        data = MFnNurbsSurfaceData().create();
        kx::objectAs<NurbsSurfaceData>(data)->set(s);
        fn.setObject(data);

        // SISL keeps the two end knots our convention leaves out, and runs u fastest.
        std::vector<double> full;
        // k holds 10 + 3 - 1 = 12 knots. Repeating the first and last gives the 14 that SISL
        // expects, the number of control points plus the order.
        full.push_back(k.front());
        full.insert(full.end(), k.begin(), k.end());
        full.push_back(k.back());
        std::vector<double> coef;
        // The loops are swapped against those above: the second point here is (1, 0), where ours
        // is (0, 1). Each point keeps its own coordinates, so the shape is the same.
        for (int j = 0; j < kCVs; ++j)
            for (int i = 0; i < kCVs; ++i)
                coef.insert(coef.end(), {double(i), double(j), height(i, j)});
        // SISL takes orders, hence degree + 1. The last three arguments mean a non-rational
        // surface, three dimensions, and copied arrays; the copy is needed because full and coef
        // end with this constructor.
        sisl = newSurf(kCVs, kCVs, kDegree + 1, kDegree + 1, full.data(), full.data(), coef.data(), 1, 3, 1);
    }
    ~Surfaces() { freeSurf(sisl); }
};

// The same walk over the parameter square for both.
struct Walk {
    double u = 0.0, v = 0.0;
    void step()
    {
        // Wrapping subtracts 1 instead of resetting to 0, so later laps land on slightly shifted
        // parameters and do not repeat the first.
        u += 0.0137;
        v += 0.0071;
        if (u > 1.0) u -= 1.0;
        if (v > 1.0) v -= 1.0;
    }
};

struct PointNormal {
    double p[3], n[3];
};

PointNormal ours(Surfaces& s, double u, double v)
{
    MPoint p;
    s.fn.getPointAtParam(u, v, p, MSpace::kObject);
    const MVector n = s.fn.normal(u, v, MSpace::kObject);
    return {{p.x, p.y, p.z}, {n.x, n.y, n.z}};
}

PointNormal theirs(Surfaces& s, double u, double v)
{
    // One level of derivatives makes der hold nine numbers: the point, then the two first
    // derivatives. Only the point is used.
    double par[2] = {u, v}, der[9], nrm[3];
    // The interval hints restart at 0 on each call, so SISL gets no head start from the previous
    // parameter.
    int left1 = 0, left2 = 0, stat = 0;
    s1421(s.sisl, 1, par, &left1, &left2, der, nrm, &stat);
    // s1421 returns a normal that is not of unit length, so it is scaled to match ours. The length
    // cannot be zero on this surface, as x grows with u alone and y with v alone.
    const double len = std::sqrt(nrm[0] * nrm[0] + nrm[1] * nrm[1] + nrm[2] * nrm[2]);
    return {{der[0], der[1], der[2]}, {nrm[0] / len, nrm[1] / len, nrm[2] / len}};
}

double seconds(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b)
{
    return std::chrono::duration<double>(b - a).count();
}

// Compares the results in an untimed pass, then times both libraries in alternating batches within
// each iteration, so that changes in machine speed affect both alike.
void PointAndNormalAgainstSisl(benchmark::State& state)
{
    Surfaces s;
    double worst = 0.0;
    Walk check;
    for (int k = 0; k < kBatch; ++k, check.step()) {
        const PointNormal a = ours(s, check.u, check.v), b = theirs(s, check.u, check.v);
        // The difference is taken per component over points and normals together. Normals facing
        // opposite ways would show up as a value well above rounding error.
        for (int c = 0; c < 3; ++c)
            worst = std::max({worst, std::fabs(a.p[c] - b.p[c]), std::fabs(a.n[c] - b.n[c])});
    }
    double oursTime = 0.0, theirTime = 0.0;
    for (auto _ : state) {
        // Both walks start again at (0, 0), so each batch covers exactly the parameters checked
        // above.
        Walk w1, w2;
        const auto t0 = std::chrono::steady_clock::now();
        for (int k = 0; k < kBatch; ++k, w1.step())
            benchmark::DoNotOptimize(ours(s, w1.u, w1.v));
        const auto t1 = std::chrono::steady_clock::now();
        for (int k = 0; k < kBatch; ++k, w2.step())
            benchmark::DoNotOptimize(theirs(s, w2.u, w2.v));
        const auto t2 = std::chrono::steady_clock::now();
        oursTime += seconds(t0, t1);
        theirTime += seconds(t1, t2);
    }
    // The count scales the two per-call times but cancels out of the ratio. The framework's own
    // time per iteration covers both libraries, so the counters are what tell them apart.
    const double n = double(state.iterations()) * kBatch;
    state.counters["ours_ns"] = 1e9 * oursTime / n;
    state.counters["sisl_ns"] = 1e9 * theirTime / n;
    state.counters["point_normal_ratio"] = oursTime / theirTime;
    state.counters["point_normal_max_difference"] = worst;
    state.SetItemsProcessed(int64_t(n));
}
BENCHMARK(PointAndNormalAgainstSisl);

void ClosestPointAgainstSisl(benchmark::State& state)
{
    Surfaces s;
    constexpr double kTolerance = 1e-6;
    constexpr int kQueries = 97;
    // The control points span 0 to 9, so the queries run from (0, 9, 0.3) at k = 0 to nearly the
    // opposite corner at k = 96.
    auto query = [](int k) {
        const double a = k / double(kQueries);
        return MPoint(9.0 * a, 9.0 * (1.0 - a), 0.3 + a);
    };
    // Distances are compared, not points or parameters: two equally near points could lie far
    // apart and both be right.
    auto oursDistance = [&](const MPoint& q) {
        double u, v;
        return q.distanceTo(s.fn.closestPoint(q, &u, &v, false, kTolerance));
    };
    auto theirDistance = [&](const MPoint& q) {
        double pt[3] = {q.x, q.y, q.z}, par[2], dist = 0.0;
        int stat = 0;
        // 1e-12 is SISL's computational resolution; the geometric tolerance after it is the one
        // our query gets.
        s1958(s.sisl, pt, 3, 1e-12, kTolerance, par, &dist, &stat);
        return dist;
    };
    double worst = 0.0;
    for (int k = 0; k < kQueries; ++k)
        worst = std::max(worst, std::fabs(oursDistance(query(k)) - theirDistance(query(k))));
    double oursTime = 0.0, theirTime = 0.0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        // Both timed loops include building the query point. Ours also includes distanceTo, while
        // SISL returns the distance itself.
        for (int k = 0; k < kQueries; ++k)
            benchmark::DoNotOptimize(oursDistance(query(k)));
        const auto t1 = std::chrono::steady_clock::now();
        for (int k = 0; k < kQueries; ++k)
            benchmark::DoNotOptimize(theirDistance(query(k)));
        const auto t2 = std::chrono::steady_clock::now();
        oursTime += seconds(t0, t1);
        theirTime += seconds(t1, t2);
    }
    const double n = double(state.iterations()) * kQueries;
    state.counters["ours_us"] = 1e6 * oursTime / n;
    state.counters["sisl_us"] = 1e6 * theirTime / n;
    state.counters["closest_point_ratio"] = oursTime / theirTime;
    state.counters["closest_point_max_difference"] = worst;
    state.SetItemsProcessed(int64_t(n));
}
BENCHMARK(ClosestPointAgainstSisl);

} // namespace

BENCHMARK_MAIN();
