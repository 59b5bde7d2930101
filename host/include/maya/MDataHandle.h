#pragma once
#include <maya/MFnData.h>
#include <maya/MFnNumericData.h>
#include <maya/MObject.h>
#include <maya/MStatus.h>
#include <maya/MString.h>

class MMatrix;
class MFloatMatrix;
class MVector;
class MFloatVector;
class MTime;
class MDistance;
class MAngle;
class MPxData;
class MPlug;

typedef double double2[2];
typedef double double3[3];
typedef float float2[2];
typedef float float3[3];
typedef int int2[2];
typedef int int3[3];
typedef short short2[2];
typedef short short3[3];

namespace kx::dg {
struct Cell;
}

// Access to one value of a node's data block: a plug's storage during compute.
// Handles are cheap copies; a handle stays valid while its element exists.
class OPENMAYA_EXPORT MDataHandle {
public:
    MDataHandle() = default;

    bool isNumeric() const;
    MFnData::Type type() const;
    MFnNumericData::Type numericType() const;
    MObject attribute();

    bool asBool() const;
    char asChar() const;
    unsigned char asUChar() const;
    short asShort() const;
    int asInt() const;
    int asLong() const { return asInt(); }
    float asFloat() const;
    double asDouble() const;
    double3& asDouble3();
    float3& asFloat3();
    int3& asInt3();
    short3& asShort3();
    MVector asVector() const;
    MFloatVector asFloatVector() const;
    MTime asTime() const;
    MDistance asDistance() const;
    MAngle asAngle() const;
    MMatrix& asMatrix();
    MFloatMatrix asFloatMatrix() const;
    MString& asString();
    MObject asNurbsSurface() const;
    MObject asNurbsCurve() const;
    MObject asMesh() const;
    MObject asMeshTransformed() const { return asMesh(); }
    MPxData* asPluginData() const;
    MObject data();
    // The transform that came with geometry data (identity for other data).
    MMatrix geometryTransformMatrix() const;

    MDataHandle child(const MObject& attribute);
    MDataHandle child(const MPlug& plug);

    void set(bool value);
    void set(char value);
    void set(short value);
    void set(int value);
    void set(float value);
    void set(double value);
    void set(const MMatrix& value);
    void set(const MFloatMatrix& value);
    void set(const MVector& value);
    void set(const MFloatVector& value);
    void set(const MTime& value);
    void set(const MDistance& value);
    void set(const MAngle& value);
    void set(const MString& value);
    void set(double x, double y);
    void set(double x, double y, double z);
    void set(float x, float y, float z);
    void set(int x, int y, int z);
    MStatus set(const MObject& data);
    MStatus set(MPxData* data);
    void setBool(bool v) { set(v); }
    void setChar(char v) { set(v); }
    void setShort(short v) { set(v); }
    void setInt(int v) { set(v); }
    void setFloat(float v) { set(v); }
    void setDouble(double v) { set(v); }
    void set2Double(double x, double y) { set(x, y); }
    void set3Double(double x, double y, double z) { set(x, y, z); }
    void set3Float(float x, float y, float z) { set(x, y, z); }
    void set3Int(int x, int y, int z) { set(x, y, z); }
    void setMVector(const MVector& v);
    void setMFloatVector(const MFloatVector& v);
    void setMMatrix(const MMatrix& m);
    void setMTime(const MTime& t);
    void setMDistance(const MDistance& d);
    void setMAngle(const MAngle& a);
    void setString(const MString& s) { set(s); }
    MStatus setMObject(const MObject& o) { return set(o); }
    MStatus setMPxData(MPxData* d) { return set(d); }
    void setClean();
    void copy(const MDataHandle& source);

    // Host side.
    explicit MDataHandle(kx::dg::Cell* cell) : c_(cell) {}
    kx::dg::Cell* cell() const { return c_; }

private:
    double component(int i) const;
    void setComponents(const double* v, int n);
    kx::dg::Cell* c_ = nullptr;
};
