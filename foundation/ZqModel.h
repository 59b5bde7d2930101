#pragma once
// The one interface through which the effect engines read NURBS curves, polygon meshes and NURBS
// surfaces and create output geometry. Each kind answers what it can; the rest keep the neutral
// defaults here (the origin, a zero vector, 0, false or kFailure), so callers test the model's
// kind or know which kind they hold.
#include "foundation/QuarbObject.h"

#include <maya/MMatrix.h>
#include <maya/MPoint.h>
#include <maya/MPointArray.h>
#include <maya/MSpace.h>
#include <maya/MVector.h>

class ZqModel : public QuarbObject {
public:
    // Stores the handle and flag; reads nothing (each kind's constructor decides).
    ZqModel(const MDataHandle& handle, int skipInput);
    virtual ~ZqModel() = default;
    ZqModel(const ZqModel&) = delete;
    ZqModel& operator=(const ZqModel&) = delete;

    // The new geometry data, set on the output handle; a null object on failure.
    virtual MObject createOutput() { return MObject::kNullObj; }
    virtual MStatus reservedA() { return MS::kSuccess; }
    virtual MStatus reservedB() { return MS::kSuccess; }
    // Takes the source's points (object space), counts and knots; the source is of the same kind.
    virtual MStatus copyFrom(ZqModel& source) { return MS::kSuccess; }
    virtual MStatus reservedC() { return MS::kSuccess; }
    virtual MStatus readFromHandle(MDataHandle handle) { return MS::kSuccess; }
    virtual MStatus readFromPath(MDagPath path) { return MS::kSuccess; }
    virtual void normalizeKnots() {}
    virtual void buildUniformKnots(double start, double end) {}
    virtual MPoint pointAtParam(double u, double v, double offset, MSpace::Space space);
    virtual MPoint closestPoint(MPoint query, MSpace::Space space, int* cvIndex, int* spanU, int* spanV, double* u,
                                double* v);
    virtual MPoint closestParam(MPoint query, MSpace::Space space, double* u, double* v);
    virtual int spanIndexAt(double u, double v) { return 0; }
    virtual MVector normalAt(double u, double v, MSpace::Space space) { return MVector(0.0, 0.0, 0.0); }
    // What pointAtParam (no offset) and then normalAt give at (u, v), for kinds that can find
    // both from one evaluation.
    virtual void pointAndNormalAt(double u, double v, MSpace::Space space, MPoint& point, MVector& normal)
    {
        point = pointAtParam(u, v, 0.0, space);
        normal = normalAt(u, v, space);
    }
    virtual MVector normalAtPoint(int index, MSpace::Space space) { return MVector(0.0, 0.0, 0.0); }
    virtual MStatus tangentsAt(double u, double v, MSpace::Space space, MVector& uTangent, MVector& vTangent)
    {
        return MS::kFailure;
    }
    virtual int pointCount() { return numPoints; }
    // The stored point; indices at or beyond numPoints give the origin.
    virtual MPoint pointAt(int index);
    virtual void getPoints(MPointArray& array, MSpace::Space space) {}
    virtual bool isInsideTrim(double u, double v) { return false; }

    MPointArray points;
    int numPoints = 0;
    MMatrix geometryMatrix;
};
