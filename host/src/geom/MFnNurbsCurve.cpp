#include <maya/MFnNurbsCurve.h>
#include "core/kxArrayAccess.h"

#include "dg/Messages.h"
#include "geom/GeometryBinding.h"
#include "geom/GeometryPlacement.h"
#include "geom/GeometryFnSet.h"

#include <cmath>

using kx::geom::Binding;
using kx::geom::setStatus;
using kx::geom::NurbsCurve;
using kx::geom::NurbsCurveData;
using kx::geom::Vec3;

namespace {

using CurveBinding = Binding<NurbsCurveData>;

} // namespace

#define KX_CURVE(b) KX_READ_GEOMETRY(CurveBinding, b, c)
#define KX_CURVE_VALUE(expr) KX_GEOMETRY_VALUE(CurveBinding, c, expr)

MFnNurbsCurve::MFnNurbsCurve(const MObject& object, MStatus* status)
{
    kx::geom::bindOnConstruction(*this, object, status);
}

MFnNurbsCurve::MFnNurbsCurve(const MDagPath& path, MStatus* status)
{
    kx::geom::bindOnConstruction(*this, path, status);
}

bool MFnNurbsCurve::accepts(const MObject& object) const
{
    return object.apiType() == MFn::kNurbsCurveData || object.apiType() == MFn::kNurbsCurve;
}

MStatus MFnNurbsCurve::setObject(const MObject& object)
{
    hasPath_ = false;
    path_ = MDagPath();
    return MFnBase::setObject(object);
}

MStatus MFnNurbsCurve::setObject(const MDagPath& path)
{
    return MFnDagNode::setObject(kx::geom::shapeOf(path, MFn::kNurbsCurve));
}

MObject MFnNurbsCurve::create(const MPointArray& cvs, const MDoubleArray& knots, unsigned int degree, Form form, bool,
                              bool, MObject parentOrOwner, MStatus* status)
{
    std::vector<Vec3> pts(cvs.length());
    for (unsigned i = 0; i < cvs.length(); ++i)
        pts[i] = kx::geom::toVec3(cvs[i]);
    NurbsCurve curve;
    std::string why;
    if (!curve.create(std::move(pts), kxVec(knots), int(degree), kx::geom::Form(form), &why)) {
        kx::dg::reportError(MString("MFnNurbsCurve::create: ") + why.c_str());
        setStatus(status, false);
        return MObject();
    }
    return kx::geom::place<NurbsCurveData>(*this, "nurbsCurve", std::move(curve), parentOrOwner, status);
}

MObject MFnNurbsCurve::copy(const MObject& source, MObject parentOrOwner, MStatus* status)
{
    CurveBinding src(source, nullptr, false);
    if (!src) {
        setStatus(status, false);
        return MObject();
    }
    return kx::geom::place<NurbsCurveData>(*this, "nurbsCurve", src.data()->get(), parentOrOwner, status);
}

int MFnNurbsCurve::numCVs(MStatus* status) const { KX_CURVE_VALUE(c.numCVs()) }
int MFnNurbsCurve::numSpans(MStatus* status) const { KX_CURVE_VALUE(c.numSpans()) }
int MFnNurbsCurve::numKnots(MStatus* status) const { KX_CURVE_VALUE(c.numKnots()) }
int MFnNurbsCurve::degree(MStatus* status) const { KX_CURVE_VALUE(c.degree()) }
MFnNurbsCurve::Form MFnNurbsCurve::form(MStatus* status) const { KX_CURVE_VALUE(Form(c.form())) }

MStatus MFnNurbsCurve::getCVs(MPointArray& array, MSpace::Space space) const
{
    KX_CURVE(b)
    const MMatrix m = b.spaceMatrix(space);
    array.setLength(static_cast<unsigned>(c.numCVs()));
    for (int i = 0; i < c.numCVs(); ++i)
        array[static_cast<unsigned>(i)] = kx::geom::toPoint(c.cvs()[i]) * m;
    return MS::kSuccess;
}

MStatus MFnNurbsCurve::setCVs(const MPointArray& array, MSpace::Space space)
{
    CurveBinding b(obj_, hasPath_ ? &path_ : nullptr, true);
    if (!b || !b.data()->get().isValid())
        return MS::kInvalidParameter;
    const MMatrix inv = b.spaceMatrix(space).inverse();
    std::vector<Vec3> pts(array.length());
    for (unsigned i = 0; i < array.length(); ++i)
        pts[i] = kx::geom::toVec3(space == MSpace::kWorld ? array[i] * inv : array[i]);
    std::string why;
    if (!b.data()->edit().setCVs(pts, &why)) {
        kx::dg::reportError(MString("MFnNurbsCurve::setCVs: ") + why.c_str());
        return MS::kInvalidParameter;
    }
    b.touched();
    return MS::kSuccess;
}

MStatus MFnNurbsCurve::getCV(unsigned int index, MPoint& pt, MSpace::Space space) const
{
    KX_CURVE(b)
    if (int(index) >= c.numCVs())
        return MS::kInvalidParameter;
    pt = kx::geom::toPoint(c.cvs()[index]) * b.spaceMatrix(space);
    return MS::kSuccess;
}

MStatus MFnNurbsCurve::setCV(unsigned int index, const MPoint& pt, MSpace::Space space)
{
    MPointArray all;
    MStatus st = getCVs(all, space);
    if (!st)
        return st;
    if (index >= all.length())
        return MS::kInvalidParameter;
    all[index] = pt;
    return setCVs(all, space);
}

MStatus MFnNurbsCurve::getKnots(MDoubleArray& array) const
{
    KX_CURVE(b)
    array = MDoubleArray(c.knots().data(), static_cast<unsigned>(c.knots().size()));
    return MS::kSuccess;
}

double MFnNurbsCurve::knot(unsigned int index, MStatus* status) const
{
    CurveBinding b(obj_, hasPath_ ? &path_ : nullptr, false);
    const bool ok = b && b.data()->get().isValid() && int(index) < b.data()->get().numKnots();
    setStatus(status, ok);
    return ok ? b.data()->get().knot(int(index)) : 0.0;
}

MStatus MFnNurbsCurve::getKnotDomain(double& start, double& end) const
{
    KX_CURVE(b)
    start = c.domainMin();
    end = c.domainMax();
    return MS::kSuccess;
}

MStatus MFnNurbsCurve::getPointAtParam(double param, MPoint& point, MSpace::Space space) const
{
    point = MPoint();
    KX_CURVE(b)
    if (std::isnan(param))
        return MS::kInvalidParameter;
    point = kx::geom::toPoint(c.point(param)) * b.spaceMatrix(space);
    return MS::kSuccess;
}

MPoint MFnNurbsCurve::getDerivativesAtParm(double param, MPoint& point, MVector& dU, MSpace::Space space,
                                          MVector* dUU, MStatus* status) const
{
    CurveBinding b(obj_, hasPath_ ? &path_ : nullptr, false);
    const bool ok = b && b.data()->get().isValid() && !std::isnan(param);
    setStatus(status, ok);
    if (!ok)
        return MPoint();
    Vec3 p, d1, d2;
    b.data()->get().derivatives(param, &p, &d1, &d2);
    const MMatrix m = b.spaceMatrix(space);
    point = kx::geom::toPoint(p) * m;
    dU = kx::geom::toVector(d1) * m;
    if (dUU)
        *dUU = kx::geom::toVector(d2) * m;
    return point;
}

MVector MFnNurbsCurve::tangent(double param, MSpace::Space space, MStatus* status) const
{
    MPoint p;
    MVector d;
    MStatus st;
    getDerivativesAtParm(param, p, d, space, nullptr, &st);
    if (status)
        *status = st;
    return d.normal();
}

MVector MFnNurbsCurve::normal(double param, MSpace::Space space, MStatus* status) const
{
    MPoint p;
    MVector d1, d2;
    MStatus st;
    getDerivativesAtParm(param, p, d1, space, &d2, &st);
    if (status)
        *status = st;
    const MVector t = d1.normal();
    MVector n = d2 - t * (d2 * t);
    if (n.length() <= 1e-12 * (d2.length() + 1.0)) {
        // Straight here: any direction across the tangent will do; pick one deterministically.
        n = t ^ (std::fabs(t.z) < 0.9 ? MVector(0, 0, 1) : MVector(1, 0, 0));
    }
    return n.normal();
}

MPoint MFnNurbsCurve::closestPoint(const MPoint& toThisPoint, double* param, double tolerance, MSpace::Space space,
                                   MStatus* status) const
{
    CurveBinding b(obj_, hasPath_ ? &path_ : nullptr, false);
    const bool ok = b && b.data()->get().isValid();
    setStatus(status, ok);
    if (!ok)
        return MPoint();
    const NurbsCurve& curve = space == MSpace::kWorld && !kx::geom::isIdentity(b.world())
                                  ? b.data()->transformed(b.world(), kx::geom::transformedCVs<NurbsCurve>)
                                  : b.data()->get();
    Vec3 q;
    const double t = curve.closestParam(kx::geom::toVec3(toThisPoint), tolerance, &q);
    if (param)
        *param = t;
    return kx::geom::toPoint(q);
}

double MFnNurbsCurve::length(double, MStatus* status) const { KX_CURVE_VALUE(c.length()) }

double MFnNurbsCurve::findParamFromLength(double partLength, MStatus* status) const
{
    KX_CURVE_VALUE(c.paramAtLength(partLength))
}

MStatus MFnNurbsCurve::updateCurve() { return obj_.isNull() ? MS::kInvalidParameter : MS::kSuccess; }
