#pragma once
#include <maya/MDoubleArray.h>
#include <maya/MFnDagNode.h>
#include <maya/MPoint.h>
#include <maya/MPointArray.h>
#include <maya/MSpace.h>
#include <maya/MVector.h>

// Function set on a NURBS curve: curve data, a nurbsCurve shape, or a path to one.
// n CVs of degree d carry n + d - 1 knots; a periodic curve's CV count includes the d CVs that
// repeat its first ones. Parameters outside the domain are clamped (wrapped when periodic).
class OPENMAYA_EXPORT MFnNurbsCurve : public MFnDagNode {
public:
    enum Form { kInvalid = 0, kOpen = 1, kClosed = 2, kPeriodic = 3, kLast };

    MFnNurbsCurve() = default;
    MFnNurbsCurve(const MObject& object, MStatus* status = nullptr);
    MFnNurbsCurve(const MDagPath& path, MStatus* status = nullptr);
    MFn::Type type() const override { return MFn::kNurbsCurve; }
    MStatus setObject(const MObject& object) override;
    MStatus setObject(const MDagPath& path) override;

    MObject create(const MPointArray& controlVertices, const MDoubleArray& knotSequences, unsigned int degree,
                   Form form, bool create2D, bool createRational, MObject parentOrOwner = MObject::kNullObj,
                   MStatus* status = nullptr);
    MObject copy(const MObject& source, MObject parentOrOwner = MObject::kNullObj, MStatus* status = nullptr);

    int numCVs(MStatus* status = nullptr) const;
    int numSpans(MStatus* status = nullptr) const;
    int numKnots(MStatus* status = nullptr) const;
    int degree(MStatus* status = nullptr) const;
    Form form(MStatus* status = nullptr) const;

    MStatus getCVs(MPointArray& array, MSpace::Space space = MSpace::kObject) const;
    MStatus setCVs(const MPointArray& array, MSpace::Space space = MSpace::kObject);
    MStatus getCV(unsigned int index, MPoint& pt, MSpace::Space space = MSpace::kObject) const;
    MStatus setCV(unsigned int index, const MPoint& pt, MSpace::Space space = MSpace::kObject);
    MStatus getKnots(MDoubleArray& array) const;
    double knot(unsigned int index, MStatus* status = nullptr) const;
    MStatus getKnotDomain(double& start, double& end) const;

    MStatus getPointAtParam(double param, MPoint& point, MSpace::Space space = MSpace::kObject) const;
    MPoint getDerivativesAtParm(double param, MPoint& point, MVector& dU, MSpace::Space space = MSpace::kObject,
                                MVector* dUU = nullptr, MStatus* status = nullptr) const;
    // Unit tangent, and the unit normal in the curve's bending plane.
    MVector tangent(double param, MSpace::Space space = MSpace::kObject, MStatus* status = nullptr) const;
    MVector normal(double param, MSpace::Space space = MSpace::kObject, MStatus* status = nullptr) const;
    // Nearest curve point, found to within `tolerance`; beyond an end of an open curve, that end.
    MPoint closestPoint(const MPoint& toThisPoint, double* param = nullptr, double tolerance = 1.0e-3,
                        MSpace::Space space = MSpace::kObject, MStatus* status = nullptr) const;
    double length(double tolerance = 1.0e-3, MStatus* status = nullptr) const;
    double findParamFromLength(double partLength, MStatus* status = nullptr) const;
    MStatus updateCurve();

protected:
    bool accepts(const MObject& object) const override;
};
