/*
 * Reads, samples and creates a NURBS curve through one Maya function set. A curve bound by handle
 * or path answers queries from the function set, while one being built uses the stored points,
 * knots, degree and form. To build, the points and degree are filled in first, then
 * buildUniformKnots, then createOutput. Binding does not fill the stored knots, so the Live
 * variants are the ones for a bound curve.
 */
#include "foundation/Curve.h"

#include "foundation/UniformKnots.h"

#include <maya/MFnNurbsCurveData.h>

Curve::Curve(int skipInputFlag) : ZqModel(MDataHandle(), skipInputFlag) {}

Curve::Curve(const MDataHandle& handle, int skipInputFlag, const ReadInput& readInput)
    : ZqModel(handle, skipInputFlag)
{
    input = readInput;
    readFromHandle(handle);
}

MStatus Curve::readFromHandle(MDataHandle handle)
{
    // When keepHandle declines, the previous binding and counts stay and the call still reports
    // success.
    if (!keepHandle(handle))
        return MS::kSuccess;
    object = dataHandle.asNurbsCurve();
    status = nurbsCurveFn.setObject(object);
    checkBinding("ERRROR creating curve function --set:", "a NURBS curve");
    numPoints = nurbsCurveFn.numCVs();
    degree = nurbsCurveFn.degree();
    return MS::kSuccess;
}

MStatus Curve::readFromPath(MDagPath path)
{
    if (!keepPath(path))
        return MS::kSuccess;
    status = nurbsCurveFn.setObject(dagPath);
    numPoints = nurbsCurveFn.numCVs();
    return MS::kSuccess;
}

MStatus Curve::copyFrom(ZqModel& sourceModel)
{
    // The cast is unchecked: the source must be a Curve, and a bound one, since its values are
    // read from its function set.
    Curve& source = static_cast<Curve&>(sourceModel);
    source.getPoints(points, MSpace::kObject);
    numPoints = source.pointCount();
    source.getKnots(knots);
    knotCount = static_cast<int>(knots.length());
    degree = source.nurbsCurveFn.degree();
    form = source.nurbsCurveFn.form();
    return MS::kSuccess;
}

void Curve::buildUniformKnots(double a, double b)
{
    int spans = numPoints - degree;
    // Each step trades one degree for one span, keeping their sum at numPoints. Three points at
    // degree 3 start with 0 spans and end with 1 span at degree 2, giving 1 + 4 - 1 = 4 knots.
    while (spans <= 0) {
        ++spans;
        --degree;
    }
    knotCount = spans + 2 * degree - 1;
    uniformKnots(knots, spans, degree, a, b);
}

MObject Curve::createOutput()
{
    MFnNurbsCurveData dataFn;
    MObject data = dataFn.create(&status);
    if (checkStatus("Error creating new nurbs surface data block "))
        return MObject::kNullObj;
    // Maya needs points + degree - 1 knots here. Passing data as the parent puts the curve into
    // the data block instead of the scene.
    nurbsCurveFn.create(points, knots, static_cast<unsigned>(degree), static_cast<MFnNurbsCurve::Form>(form), false,
                        false, data, &status);
    if (checkStatus("Error in creating curve(jjj): "))
        return MObject::kNullObj;
    dataHandle.set(data);
    return data;
}

MPoint Curve::pointAtParam(double u, double, double, MSpace::Space space)
{
    MPoint p;
    // A parameter that cannot be evaluated gives the origin, not an error.
    if (!nurbsCurveFn.getPointAtParam(u, p, space))
        return MPoint(0.0, 0.0, 0.0, 1.0);
    return p;
}

MPoint Curve::closestPoint(MPoint query, MSpace::Space space, int* cvIndex, int* spanU, int*, double* u, double*)
{
    double t = 0.0;
    MStatus st;
    const MPoint closest = nurbsCurveFn.closestPoint(query, &t, 0.1, space, &st);
    if (!st)
        return MPoint(0.0, 0.0, 0.0, 1.0);
    if (u)
        *u = t;
    // The first knot at or after t, from the degree up, starts the span after the one holding t.
    const int count = nurbsCurveFn.numKnots();
    // With degree 3, knots 0 0 0 1 2 2 2 and t = 1.5, the search stops at index 4 and the result
    // is 3, whose knot is 1. A t exactly on knot 1 stops at index 3 and so belongs to the span
    // before.
    int i = nurbsCurveFn.degree();
    while (i < count && nurbsCurveFn.knot(static_cast<unsigned>(i)) < t)
        ++i;
    if (spanU)
        *spanU = i - 1;
    if (cvIndex)
        *cvIndex = i - 1;
    return closest;
}

int Curve::pointCount()
{
    return nurbsCurveFn.numCVs();
}

MPoint Curve::pointAt(int index)
{
    MPoint p;
    nurbsCurveFn.getCV(static_cast<unsigned>(index), p, MSpace::kWorld);
    return p;
}

void Curve::getPoints(MPointArray& array, MSpace::Space space)
{
    nurbsCurveFn.getCVs(array, space);
}

double Curve::closestParamOnCurve(const MPoint& query, MSpace::Space space)
{
    double t = 0.0;
    nurbsCurveFn.closestPoint(query, &t, 0.001, space);
    return t;
}

void Curve::getKnots(MDoubleArray& out)
{
    status = nurbsCurveFn.getKnots(out);
}

double Curve::knotAtSpan(unsigned a)
{
    // An unbound curve (an output being built) has only its stored degree.
    MStatus st;
    int d = nurbsCurveFn.degree(&st);
    if (!st)
        d = degree;
    // Skips the repeated start knots: at degree 3, span 0 is index 2, the last of three equal
    // knots. Signed arithmetic lets degree 0 give -1, which the range check rejects.
    const long index = static_cast<long>(a) + d - 1;
    if (index < 0 || index >= static_cast<long>(knots.length()))
        return 0.0;
    return knots[static_cast<unsigned>(index)];
}

int Curve::spanCount() const
{
    // Four spans at degree 3 have 9 knots, and 9 - 6 + 2 gives 5 boundaries, so knotAtSpan takes 0
    // to 4.
    return knotCount - 2 * degree + 2;
}

double Curve::knotAtSpanLive(unsigned a)
{
    // Has no fallback to the stored degree, so a curve must be bound.
    const long index = static_cast<long>(a) + nurbsCurveFn.degree() - 1;
    if (index < 0 || index >= nurbsCurveFn.numKnots())
        return 0.0;
    return nurbsCurveFn.knot(static_cast<unsigned>(index));
}

int Curve::spanCountLive()
{
    return nurbsCurveFn.numKnots() - 2 * nurbsCurveFn.degree() + 2;
}
