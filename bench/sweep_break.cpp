// The sweep's per-frame break step on a sweep of 50 segments (200 rings of a closed square
// profile with crack points, "Array Cuts" every four rings): a frame in which nothing breaks
// (re-pose, crack lines, reassembly) and a frame in which every segment breaks and releases its
// primary piece and four secondary chips. Run on the engine directly, without a graph.
#include "foundation/Curve.h"
#include "foundation/Surface.h"
#include "sweep/SweepMesh.h"
#include "sweep/ZqSweep.h"

#include <maya/MDoubleArray.h>
#include <maya/MFnNurbsCurve.h>
#include <maya/MFnNurbsCurveData.h>
#include <maya/MFnNurbsSurface.h>
#include <maya/MFnNurbsSurfaceData.h>
#include <maya/MTime.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

namespace {

MDoubleArray knots(int count)
{
    MDoubleArray k;
    for (int i = 0; i < count; ++i)
        k.append(static_cast<double>(i) / (count - 1));
    return k;
}

// A degree-1 curve through the points.
std::unique_ptr<Curve> polyline(const MPointArray& cvs)
{
    MObject data = MFnNurbsCurveData().create();
    MFnNurbsCurve().create(cvs, knots(static_cast<int>(cvs.length())), 1, MFnNurbsCurve::kOpen, false, false, data);
    auto model = std::make_unique<Curve>(1);
    model->object = data;
    model->nurbsCurveFn.setObject(data);
    model->numPoints = model->nurbsCurveFn.numCVs();
    model->degree = model->nurbsCurveFn.degree();
    return model;
}

// A bilinear patch over [0, 1]^2, 10 units square, lifted by `lift`.
std::unique_ptr<Surface> plane(double lift)
{
    MPointArray cvs;
    for (int iu = 0; iu < 2; ++iu)
        for (int iv = 0; iv < 2; ++iv)
            cvs.append(MPoint(10.0 * iv, lift, 10.0 * iu));
    MObject data = MFnNurbsSurfaceData().create();
    MFnNurbsSurface().create(cvs, knots(2), knots(2), 1, 1, MFnNurbsSurface::kOpen, MFnNurbsSurface::kOpen, false,
                             data);
    auto model = std::make_unique<Surface>(MDataHandle(), 1);
    model->object = data;
    model->nurbsSurfaceFn.setObject(data);
    return model;
}

struct Sweep50 {
    std::unique_ptr<Surface> source = plane(0.0);
    std::unique_ptr<Surface> target = plane(0.3);
    std::unique_ptr<Curve> path;
    std::unique_ptr<Curve> profile;
    std::unique_ptr<Curve> shown = std::make_unique<Curve>(1);
    SweepMesh mesh{MDataHandle()};
    ZqSweep engine;

    Sweep50()
    {
        MPointArray rail;
        for (int i = 0; i < 200; ++i)
            rail.append(MPoint(0.05 + 0.9 * i / 199.0, 0.5, 0.0));
        path = polyline(rail);
        MPointArray square;
        for (const MPoint& p : {MPoint(-0.2, -0.2, 0), MPoint(0.2, -0.2, 0), MPoint(0.2, 0.2, 0),
                                MPoint(-0.2, 0.2, 0), MPoint(-0.2, -0.2, 0)})
            square.append(p);
        profile = polyline(square);
        ZqSweep& e = engine;
        e.sourceSurface = source.get();
        e.deformTarget = target.get();
        e.pathCurve = path.get();
        e.setPath(path.get());
        shown->copyFrom(*path);
        e.outCurve = shown.get();
        e.setProfile(profile.get());
        e.sweepMesh = &mesh;
        e.CracksPerLength = 10.0;
        e.CrackDepth = 0.5;
        e.TexULength = e.TexVLength = 1.0f;
        e.CapOption = 1;
        e.CapTopFlag = e.CapBottomFlag = e.CapInteriorFlag = true;
        e.Seed = 3;
        e.DebrisFlag = true;
        e.DebrisDamping = e.SecDebrisDamping = 1.0;
        e.DebrisRandRot = e.DebrisRandTraj = e.DebrisRandVel = 0.5;
        e.SecDebrisScaleMin = 0.5;
        e.SecDebrisScaleMax = 1.0;
        e.SecDebrisLength = 0.2;
        e.SecDebrisWidth = 0.05;
        e.SecDebrisRandPos = 0.5;
        e.SecDebrisSnapAmt = 4;
        e.reset();
        e.update(MTime(1.0, MTime::kFilm));
        e.countCracks();
        e.buildCap();
        for (int c = 3; c < 199; c += 4)
            e.ArrayCut.append(c);
        e.arrayCuts();
    }
};

} // namespace

static void BM_SweepBreakTest(benchmark::State& state)
{
    const bool breakAll = state.range(0) != 0;
    Sweep50 s;
    ZqSweep& e = s.engine;
    e.Tensile = breakAll ? 0.1 : 1.0;
    using Clock = std::chrono::steady_clock;
    double pieces = 0.0;
    for (auto _ : state) {
        for (int i = 1; i <= e.segmentCount; ++i)
            s.mesh.record(i).broken = false;
        e.debrisData.clear();
        const Clock::time_point t0 = Clock::now();
        e.breakTest();
        const Clock::time_point t1 = Clock::now();
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
        pieces += e.debrisData.pieceCount;
        benchmark::DoNotOptimize(s.mesh.polygonCount);
    }
    state.counters["segments"] = e.segmentCount;
    state.counters["faces"] = static_cast<double>(s.mesh.record(1).faceCount) * e.segmentCount;
    state.counters["pieces_per_frame"] = pieces / static_cast<double>(state.iterations());
}
BENCHMARK(BM_SweepBreakTest)->ArgName("break_all")->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
