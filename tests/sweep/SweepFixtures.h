#pragma once
// Curves and surfaces built straight into geometry data, bound to the models the sweep engine
// reads, so the engine runs without a graph.
#include "foundation/Curve.h"
#include "foundation/Surface.h"
#include "sweep/SweepMesh.h"
#include "sweep/ZqSweep.h"

#include <maya/MDoubleArray.h>
#include <maya/MFnNurbsCurve.h>
#include <maya/MFnNurbsCurveData.h>
#include <maya/MFnNurbsSurface.h>
#include <maya/MFnNurbsSurfaceData.h>
#include <maya/MPointArray.h>

#include <memory>
#include <vector>

namespace sweeptest {

inline MDoubleArray knotsOf(const std::vector<double>& values)
{
    MDoubleArray k;
    for (double v : values)
        k.append(v);
    return k;
}

inline std::unique_ptr<Curve> curveModel(const MPointArray& cvs, const std::vector<double>& knots, unsigned degree,
                                         MFnNurbsCurve::Form form = MFnNurbsCurve::kOpen)
{
    MObject data = MFnNurbsCurveData().create();
    MStatus st;
    MFnNurbsCurve().create(cvs, knotsOf(knots), degree, form, false, false, data, &st);
    auto model = std::make_unique<Curve>(1);
    model->object = data;
    model->nurbsCurveFn.setObject(data);
    model->numPoints = model->nurbsCurveFn.numCVs();
    model->degree = model->nurbsCurveFn.degree();
    model->status = st;
    return model;
}

// A degree-1 polyline through the points, one knot per point.
inline std::unique_ptr<Curve> polyline(const std::vector<MPoint>& points)
{
    MPointArray cvs;
    std::vector<double> knots;
    for (unsigned i = 0; i < points.size(); ++i) {
        cvs.append(points[i]);
        knots.push_back(i);
    }
    return curveModel(cvs, knots, 1);
}

// A path in surface parameters along u at v = 0.5, from u = 0.1 to 0.9 in `spans` equal spans.
inline std::unique_ptr<Curve> straightPath(int spans, double height = 0.0)
{
    std::vector<MPoint> points;
    for (int i = 0; i <= spans; ++i)
        points.push_back(MPoint(0.1 + 0.8 * i / spans, 0.5, height));
    return polyline(points);
}

// The square of side 2 around the origin in the XY plane, closed by repeating its first CV.
inline std::unique_ptr<Curve> squareProfile()
{
    return polyline({MPoint(-1, -1, 0), MPoint(1, -1, 0), MPoint(1, 1, 0), MPoint(-1, 1, 0), MPoint(-1, -1, 0)});
}

// A periodic cubic through four distinct points: seven CVs, the last three repeating the first.
inline std::unique_ptr<Curve> periodicProfile()
{
    MPointArray cvs;
    const MPoint p[4] = {MPoint(-1, -1, 0), MPoint(1, -1, 0), MPoint(1, 1, 0), MPoint(-1, 1, 0)};
    for (int i = 0; i < 7; ++i)
        cvs.append(p[i % 4]);
    return curveModel(cvs, {-2, -1, 0, 1, 2, 3, 4, 5, 6}, 3, MFnNurbsCurve::kPeriodic);
}

// A bilinear patch over parameters [0, 1] x [0, 1] through four CVs, u major.
inline std::unique_ptr<Surface> patch(const MPointArray& cvs)
{
    MObject data = MFnNurbsSurfaceData().create();
    MFnNurbsSurface().create(cvs, knotsOf({0, 1}), knotsOf({0, 1}), 1, 1, MFnNurbsSurface::kOpen,
                             MFnNurbsSurface::kOpen, false, data);
    auto model = std::make_unique<Surface>(MDataHandle(), 1);
    model->object = data;
    model->nurbsSurfaceFn.setObject(data);
    return model;
}

// The patch with point (width v, lift + tilt u, 10 u), so u runs along world Z, v along world X,
// and the normal (du x dv) is +Y when flat.
inline std::unique_ptr<Surface> plane(double lift = 0.0, double tilt = 0.0, double width = 10.0)
{
    MPointArray cvs;
    for (int iu = 0; iu < 2; ++iu)
        for (int iv = 0; iv < 2; ++iv)
            cvs.append(MPoint(width * iv, lift + tilt * iu, 10.0 * iu));
    return patch(cvs);
}

// An engine over a source plane, a deform target and a path and profile, with the sweep mesh
// that receives the rings. The node's attribute defaults where the tests rely on them.
struct Rig {
    std::unique_ptr<Surface> source = plane();
    std::unique_ptr<Surface> target = plane();
    std::unique_ptr<Curve> path = straightPath(4);
    std::unique_ptr<Curve> profile = squareProfile();
    std::unique_ptr<Curve> shown = std::make_unique<Curve>(1);
    SweepMesh mesh{MDataHandle()};
    ZqSweep engine;

    Rig()
    {
        engine.BendMagnitude = 0.2;
        engine.CracksPerLength = 1.0;
        engine.TexULength = engine.TexVLength = 1.0f;
        engine.TexUStep = engine.TexVStep = 0.1f;
        engine.EvenTexUFlag = engine.EvenTexVFlag = true;
        engine.Seed = 7;
    }
    // Points the engine at the models, as the node does before a reset or update.
    void attach()
    {
        engine.sourceSurface = source.get();
        engine.deformTarget = target.get();
        engine.pathCurve = path.get();
        engine.setPath(path.get());
        shown->copyFrom(*path);
        engine.outCurve = shown.get();
        engine.setProfile(profile.get());
        engine.sweepMesh = &mesh;
    }
    void start(double t = 1.0)
    {
        attach();
        engine.reset();
        engine.update(MTime(t, MTime::kFilm));
    }
    void step(double t)
    {
        attach();
        engine.update(MTime(t, MTime::kFilm));
    }
};

} // namespace sweeptest
