#pragma once
// The model over one Maya NURBS curve: the sweep engine samples its path and profile curves
// through it and builds its output curve by filling the points, giving them a clamped uniform
// knot vector and creating the curve on the output attribute.
#include "foundation/ZqModel.h"

#include <maya/MDoubleArray.h>
#include <maya/MFnNurbsCurve.h>

class Curve : public ZqModel {
public:
    explicit Curve(int skipInput);
    // `input` names the node input the handle comes from, for the message of a failed binding.
    Curve(const MDataHandle& handle, int skipInput, const ReadInput& input = ReadInput());
    ~Curve() override = default;

    MObject createOutput() override;
    MStatus copyFrom(ZqModel& source) override;
    MStatus readFromHandle(MDataHandle handle) override;
    MStatus readFromPath(MDagPath path) override;
    // Clamped uniform knots over [start, end] for the current points and degree; a curve with
    // too few points for its degree gets degree numPoints - 1 (kept in the model).
    void buildUniformKnots(double start, double end) override;
    MPoint pointAtParam(double u, double v, double offset, MSpace::Space space) override;
    // The closest curve point (tolerance 0.1). u receives its parameter; cvIndex and spanU the
    // index of the knot at which the span holding it starts. Every output may be null; v and
    // spanV are left untouched.
    MPoint closestPoint(MPoint query, MSpace::Space space, int* cvIndex, int* spanU, int* spanV, double* u,
                        double* v) override;
    int pointCount() override;
    MPoint pointAt(int index) override;
    void getPoints(MPointArray& array, MSpace::Space space) override;

    // The parameter of the closest curve point, found to within 0.001.
    double closestParamOnCurve(const MPoint& query, MSpace::Space space);
    void getKnots(MDoubleArray& out);
    // The parameter at which span a starts, from the stored knots.
    double knotAtSpan(unsigned a);
    // Span boundaries (spans + 1) of a clamped curve, from the stored knot count and degree.
    int spanCount() const;
    // The same two read from the bound curve.
    double knotAtSpanLive(unsigned a);
    int spanCountLive();

    MFnNurbsCurve nurbsCurveFn;
    MDoubleArray knots;
    int knotCount = 0;
    int degree = 0;
    int form = 0;
};
