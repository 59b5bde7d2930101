/*
 * Binds a Maya NURBS surface and answers point, normal, tangent and closest-point queries on it.
 * With keeping switched on, each read from a handle goes through noteShape, which gives a changed
 * shape a new number; kept evaluations carry the number they were made under and are redone in
 * place when it differs. Without a known shape the same queries go straight to the function set.
 * For output, copyFrom fills the points, knots, degrees and forms that createOutput then turns
 * into a new surface.
 */
#include "foundation/Surface.h"

#include "foundation/SameBits.h"
#include "foundation/UniformKnots.h"

#include <maya/MFnNurbsSurfaceData.h>

#include <atomic>
#include <cstdio>

namespace {
// Starts at 1 and is incremented before use, so issued numbers begin at 2 and never match the 0
// that stands for no kept shape. Atomic, so surfaces read on different threads draw different
// numbers.
std::atomic<std::uint64_t> shapesNoted{1};
}

Surface::Surface(const MDataHandle& handle, int skipInputFlag, const ReadInput& readInput)
    : ZqModel(handle, skipInputFlag)
{
    // Stored before the read, because the message of a failed binding names it.
    input = readInput;
    readFromHandle(handle);
    kind = kSurfaceKind;
}

MStatus Surface::readFromHandle(MDataHandle handle)
{
    if (!keepHandle(handle))
        return MS::kSuccess;
    object = dataHandle.asNurbsSurface();
    status = nurbsSurfaceFn.setObject(object);
    checkBinding("A)Error createing surface function set: " + status.errorString(), "a NURBS surface");
    geometryMatrix = dataHandle.geometryTransformMatrix();
    numPoints = nurbsSurfaceFn.numCVsInU() * nurbsSurfaceFn.numCVsInV();
    status = nurbsSurfaceFn.getCVs(points, MSpace::kWorld);
    if (keeping_)
        noteShape();
    return MS::kSuccess;
}

// Either way the earlier results are dropped. When a surface is already bound its shape is noted
// at once, so keeping starts without waiting for the next read.
void Surface::keepEvaluations(bool keep)
{
    keeping_ = keep;
    forgetEvaluations();
    if (keeping_ && !object.isNull())
        noteShape();
}

void Surface::noteShape()
{
    readShape_.read(nurbsSurfaceFn, geometryMatrix);
    // shape_ counts only while shapeKnown_ is set. After forgetEvaluations even an identical shape
    // gets a new number, so answers a caller stored under the old one are not reused.
    if (shapeKnown_ && readShape_ == shape_)
        return;
    // The parameters stay where they were found; what was evaluated at them no longer holds.
    // Numbered across all surfaces, so that a number names one shape of one surface.
    shapeNumber_ = ++shapesNoted;
    std::swap(shape_, readShape_);
    shapeKnown_ = true;
}

// Clearing shapeKnown_ makes keptShape return 0 and sends queries to the function set until
// noteShape runs again; forgetKept alone leaves the current shape number valid.
void Surface::forgetEvaluations()
{
    forgetKept();
    shapeKnown_ = false;
}

void Surface::forgetKept()
{
    // Cleared together, since the table holds indices into the vector.
    kept_.clear();
    keptAt_.clear();
    lastFound_ = 0;
}

std::size_t Surface::ParamKeyHash::operator()(const ParamKey& k) const
{
    std::uint64_t h = k.u * 0x9E3779B97F4A7C15ull;
    h ^= (k.v + 0x7F4A7C159E3779B9ull) * 0xC2B2AE3D27D4EB4Full + (h << 6) + (h >> 2);
    h ^= static_cast<std::uint64_t>(k.space) + (h >> 29);
    return static_cast<std::size_t>(h);
}

void Surface::evaluate(double u, double v, MSpace::Space space, bool withNormal, Evaluation& e)
{
    // The normal first: the function set then finds the point in what it evaluated for it.
    if (withNormal) {
        e.normal = nurbsSurfaceFn.normal(u, v, space, &e.normalStatus);
        e.hasNormal = true;
    }
    if (!nurbsSurfaceFn.getPointAtParam(u, v, e.point, space))
        e.point = MPoint(0.0, 0.0, 0.0, 1.0);
}

const Surface::Evaluation& Surface::evaluation(double u, double v, MSpace::Space space, bool withNormal)
{
    // Keys compare raw bits, so 0.0 and -0.0 are separate entries.
    const ParamKey key{bitsOf(u), bitsOf(v), static_cast<int>(space)};
    // Wraps to the first entry after the last: with A, B, C kept and C found last, a new pass over
    // A, B, C finds each one here without a hash lookup.
    const std::size_t next = lastFound_ + 1 < kept_.size() ? lastFound_ + 1 : 0;
    std::size_t at = kept_.size();
    if (next < kept_.size() && kept_[next].first == key) {
        at = next;
    } else {
        const auto found = keptAt_.find(key);
        if (found != keptAt_.end())
            at = found->second;
    }
    if (at < kept_.size()) {
        lastFound_ = at;
        Kept& k = kept_[at].second;
        if (k.shape != shapeNumber_) {
            // Reset first, because a request without a normal would otherwise leave hasNormal set
            // beside the previous shape's normal.
            k.e = Evaluation();
            evaluate(u, v, space, withNormal, k.e);
            k.shape = shapeNumber_;
        } else if (withNormal && !k.e.hasNormal) {
            // The point was kept alone for this same shape, so only the normal is missing.
            k.e.normal = nurbsSurfaceFn.normal(u, v, space, &k.e.normalStatus);
            k.e.hasNormal = true;
        }
        return k.e;
    }
    // Samples that move from frame to frame over a still surface would grow the store without
    // end: past a bound it starts afresh (each caller copies what it reads at once).
    if (kept_.size() >= kMaxKeptEvaluations)
        forgetKept();
    Kept k;
    evaluate(u, v, space, withNormal, k.e);
    k.shape = shapeNumber_;
    lastFound_ = kept_.size();
    keptAt_.emplace(key, lastFound_);
    kept_.emplace_back(key, k);
    // The reference holds only until the next call, which may reallocate or clear the vector.
    return kept_.back().second.e;
}

void Surface::evaluateNow(double u, double v, MSpace::Space space, MPoint& point, MVector* normal)
{
    if (normal)
        *normal = nurbsSurfaceFn.normal(u, v, space, &status);
    MPoint p;
    if (!nurbsSurfaceFn.getPointAtParam(u, v, p, space))
        p = MPoint(0.0, 0.0, 0.0, 1.0);
    point = MPoint(p.x, p.y, p.z, 1.0);
}

MStatus Surface::readFromPath(MDagPath path)
{
    if (!keepPath(path))
        return MS::kSuccess;
    // Another surface is about to be bound, and this path does not note its shape.
    forgetEvaluations();
    status = nurbsSurfaceFn.setObject(dagPath);
    checkStatus("B)Error createing surface function set: ");
    std::printf("%s\n", nurbsSurfaceFn.name().asChar());
    numPoints = nurbsSurfaceFn.numCVsInU() * nurbsSurfaceFn.numCVsInV();
    return MS::kSuccess;
}

MStatus Surface::copyFrom(ZqModel& sourceModel)
{
    // The cast is unchecked: the caller must pass a Surface.
    Surface& source = static_cast<Surface&>(sourceModel);
    // Taken in object space, unlike the world-space CVs readFromHandle stores.
    source.getPoints(points, MSpace::kObject);
    numPoints = source.pointCount();
    source.getKnotsInU(knotsU);
    source.getKnotsInV(knotsV);
    degreeU = source.nurbsSurfaceFn.degreeU();
    degreeV = source.nurbsSurfaceFn.degreeV();
    formU = source.nurbsSurfaceFn.formInU();
    formV = source.nurbsSurfaceFn.formInV();
    return MS::kSuccess;
}

void Surface::getKnotsInU(MDoubleArray& out)
{
    status = nurbsSurfaceFn.getKnotsInU(out);
}

void Surface::getKnotsInV(MDoubleArray& out)
{
    status = nurbsSurfaceFn.getKnotsInV(out);
}

namespace {

// Rescales a knot vector onto [0, 1]. A vector without a span has nothing to rescale.
void normalize(MDoubleArray& knots)
{
    const unsigned n = knots.length();
    if (n == 0)
        return;
    const double first = knots[0];
    const double range = knots[n - 1] - first;
    if (range == 0.0)
        return;
    // Knots 2, 2, 4, 6, 6 become 0, 0, 0.5, 1, 1.
    for (unsigned i = 0; i < n; ++i)
        knots[i] = (knots[i] - first) / range;
}

} // namespace

void Surface::normalizeKnots()
{
    normalize(knotsU);
    normalize(knotsV);
}

void Surface::buildUniformKnots(double a, double b)
{
    // A direction with n CVs has n - degree spans and n + degree - 1 knots, Maya's count: 7 CVs at
    // degree 3 give 4 spans and 9 knots.
    const int spansU = numPoints - degreeU;
    const int spansV = numPoints - degreeV;
    knotCountU = spansU + 2 * degreeU - 1;
    knotCountV = spansV + 2 * degreeV - 1;
    uniformKnots(knotsU, spansU, degreeU, a, b);
    uniformKnots(knotsV, spansV, degreeV, a, b);
}

MObject Surface::createOutput()
{
    MFnNurbsSurfaceData dataFn;
    MObject data = dataFn.create(&status);
    if (checkStatus("Error creating new nurbs surface data block "))
        return MObject::kNullObj;
    nurbsSurfaceFn.create(points, knotsU, knotsV, static_cast<unsigned>(degreeU), static_cast<unsigned>(degreeV),
                          static_cast<MFnNurbsSurface::Form>(formU), static_cast<MFnNurbsSurface::Form>(formV), false,
                          data, &status);
    // create attaches the function set to the new surface, so evaluations of the former one go,
    // before the status check and thus on failure too.
    forgetEvaluations();
    if (checkStatus("Error in creating surface: "))
        return MObject::kNullObj;
    dataHandle.set(data);
    return data;
}

MPoint Surface::pointAtParam(double u, double v, double offset, MSpace::Space space)
{
    // With no offset the normal moves the point nowhere: the point is evaluated alone.
    const bool withNormal = offset != 0.0;
    if (shapeKnown_) {
        const Evaluation& e = evaluation(u, v, space, withNormal);
        const MPoint& p = e.point;
        if (!withNormal)
            return MPoint(p.x, p.y, p.z, 1.0);
        const MVector& n = e.normal;
        // The normal is used at the length Maya returns: offset 2 along (0, 1, 0) moves (1, 3, 5)
        // to (1, 5, 5).
        return MPoint(p.x + offset * n.x, p.y + offset * n.y, p.z + offset * n.z, 1.0);
    }
    MVector n;
    if (withNormal)
        n = nurbsSurfaceFn.normal(u, v, space);
    MPoint p;
    if (!nurbsSurfaceFn.getPointAtParam(u, v, p, space))
        p = MPoint(0.0, 0.0, 0.0, 1.0);
    if (!withNormal)
        return MPoint(p.x, p.y, p.z, 1.0);
    return MPoint(p.x + offset * n.x, p.y + offset * n.y, p.z + offset * n.z, 1.0);
}

// Finds the first knot from index degree on that is not below u and steps back one. With degree 3
// and knots 0, 0, 0, 1, 2, 3, 3, 3, u = 1.5 gives 3 and u = 0 gives 2; a parameter exactly on an
// inner knot, such as u = 1, falls in the span before it.
int Surface::spanInU(double u)
{
    const int count = nurbsSurfaceFn.numKnotsInU();
    int i = nurbsSurfaceFn.degreeU();
    while (i < count && nurbsSurfaceFn.knotInU(static_cast<unsigned>(i)) < u)
        ++i;
    return i - 1;
}

int Surface::spanInV(double v)
{
    const int count = nurbsSurfaceFn.numKnotsInV();
    int j = nurbsSurfaceFn.degreeV();
    while (j < count && nurbsSurfaceFn.knotInV(static_cast<unsigned>(j)) < v)
        ++j;
    return j - 1;
}

MPoint Surface::closestPoint(MPoint query, MSpace::Space space, int* cvIndex, int* spanU, int* spanV, double* u,
                             double* v)
{
    // Locals, because the spans need the parameters even when the caller passes null for u or v.
    double pu = 0.0, pv = 0.0;
    const MPoint closest = nurbsSurfaceFn.closestPoint(query, &pu, &pv, false, 0.1, space, &status);
    const int su = spanInU(pu);
    const int sv = spanInV(pv);
    if (u)
        *u = pu;
    if (v)
        *v = pv;
    if (spanU)
        *spanU = su;
    if (spanV)
        *spanV = sv;
    if (cvIndex)
        *cvIndex = su * nurbsSurfaceFn.numCVsInV() + sv;
    return closest;
}

MPoint Surface::closestParam(MPoint query, MSpace::Space space, double* u, double* v)
{
    double pu = 0.0, pv = 0.0;
    const MPoint closest = nurbsSurfaceFn.closestPoint(query, &pu, &pv, false, 0.001, space, &status);
    if (u)
        *u = pu;
    if (v)
        *v = pv;
    return closest;
}

int Surface::spanIndexAt(double u, double v)
{
    return spanInU(u) * nurbsSurfaceFn.numCVsInV() + spanInV(v);
}

MVector Surface::normalAt(double u, double v, MSpace::Space space)
{
    if (shapeKnown_) {
        const Evaluation& e = evaluation(u, v, space, true);
        // The status kept with the normal is restored, so a failed evaluation reports its failure
        // on repeated queries too.
        status = e.normalStatus;
        return e.normal;
    }
    return nurbsSurfaceFn.normal(u, v, space, &status);
}

// The surface's normal is worked out once for both answers; the point is the one pointAtParam
// gives with no offset.
void Surface::pointAndNormalAt(double u, double v, MSpace::Space space, MPoint& point, MVector& normal)
{
    MPoint p;
    if (shapeKnown_) {
        const Evaluation& e = evaluation(u, v, space, true);
        status = e.normalStatus;
        normal = e.normal;
        p = e.point;
    } else {
        normal = nurbsSurfaceFn.normal(u, v, space, &status);
        if (!nurbsSurfaceFn.getPointAtParam(u, v, p, space))
            p = MPoint(0.0, 0.0, 0.0, 1.0);
    }
    point = MPoint(p.x, p.y, p.z, 1.0);
}

MVector Surface::normalAtPoint(int index, MSpace::Space space)
{
    if (index < 0 || static_cast<unsigned>(index) >= points.length())
        return MVector(0.0, 0.0, 0.0);
    double u = 0.0, v = 0.0;
    // A CV generally lies off the surface, so the normal is taken at the closest surface point.
    // The stored point is read as being in `space`.
    nurbsSurfaceFn.closestPoint(points[static_cast<unsigned>(index)], &u, &v, false, 0.1, space, &status);
    return nurbsSurfaceFn.normal(u, v, space, &status);
}

MStatus Surface::tangentsAt(double u, double v, MSpace::Space space, MVector& uTangent, MVector& vTangent)
{
    const MStatus st = nurbsSurfaceFn.getTangents(u, v, uTangent, vTangent, space);
    if (!st)
        std::printf("GetTangent ---------------------- Fail \n");
    return st;
}

MPoint Surface::pointAt(int index)
{
    // Splits the index by the CV count in V: with 7 per row, 17 is CV (2, 3). A count of zero
    // returns a default point before the division.
    const int perRow = nurbsSurfaceFn.numCVsInV();
    MPoint p;
    if (perRow <= 0 || index < 0)
        return p;
    nurbsSurfaceFn.getCV(static_cast<unsigned>(index / perRow), static_cast<unsigned>(index % perRow), p,
                         MSpace::kWorld);
    return p;
}

void Surface::getPoints(MPointArray& array, MSpace::Space space)
{
    nurbsSurfaceFn.getCVs(array, space);
}

bool Surface::isInsideTrim(double u, double v)
{
    return nurbsSurfaceFn.isPointInTrimmedRegion(u, v);
}
