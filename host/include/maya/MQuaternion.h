#pragma once
#include <maya/MMatrix.h>
#include <maya/MStatus.h>
#include <maya/MTypes.h>
#include <maya/MVector.h>
#include <iosfwd>

class MEulerRotation;

// Rotation quaternion (x, y, z vector part, w scalar part). Products follow the matrices: for row
// vectors, (a * b).asMatrix() == a.asMatrix() * b.asMatrix(), so a * b turns by a first, then by b.
class OPENMAYA_EXPORT MQuaternion {
public:
    constexpr MQuaternion() : x(0.0), y(0.0), z(0.0), w(1.0) {}
    constexpr MQuaternion(double xx, double yy, double zz, double ww) : x(xx), y(yy), z(zz), w(ww) {}
    MQuaternion(const double q[4]) : x(q[0]), y(q[1]), z(q[2]), w(q[3]) {}
    // The shortest turn that takes the direction of a to the direction of b, with its angle scaled by
    // angleFactor. A zero vector gives the identity; opposite vectors give a half turn about an axis
    // perpendicular to a (the cross product of a with the coordinate axis least aligned with it).
    MQuaternion(const MVector& a, const MVector& b, double angleFactor = 1.0);
    // A turn of angle radians about axis (right-handed); a zero axis gives the identity.
    MQuaternion(double angle, const MVector& axis);

    MQuaternion& operator=(const MMatrix& m);         // the rotation part of m
    MQuaternion& operator=(const MEulerRotation& e);

    MMatrix asMatrix() const;
    MEulerRotation asEulerRotation() const;  // in XYZ order

    MQuaternion& setAxisAngle(const MVector& axis, double theta);
    // False, with a zero angle and the x axis, for the identity.
    bool getAxisAngle(MVector& axis, double& theta) const;
    MQuaternion& setToXAxis(double theta) { return setAxisAngle(MVector::xAxis, theta); }
    MQuaternion& setToYAxis(double theta) { return setAxisAngle(MVector::yAxis, theta); }
    MQuaternion& setToZAxis(double theta) { return setAxisAngle(MVector::zAxis, theta); }

    MStatus get(double dest[4]) const { dest[0] = x; dest[1] = y; dest[2] = z; dest[3] = w; return MS::kSuccess; }
    double& operator[](unsigned int i) { return (&x)[i]; }
    double operator[](unsigned int i) const { return (&x)[i]; }

    MQuaternion operator*(const MQuaternion& b) const
    {
        // Hamilton product b (x) a: the composition "a, then b" for row vectors.
        return MQuaternion(b.w * x + w * b.x + (b.y * z - b.z * y), b.w * y + w * b.y + (b.z * x - b.x * z),
                           b.w * z + w * b.z + (b.x * y - b.y * x), w * b.w - (x * b.x + y * b.y + z * b.z));
    }
    MQuaternion& operator*=(const MQuaternion& b) { return *this = *this * b; }
    MQuaternion operator+(const MQuaternion& o) const { return MQuaternion(x + o.x, y + o.y, z + o.z, w + o.w); }
    MQuaternion operator-(const MQuaternion& o) const { return MQuaternion(x - o.x, y - o.y, z - o.z, w - o.w); }
    MQuaternion operator-() const { return MQuaternion(-x, -y, -z, -w); }

    bool operator==(const MQuaternion& o) const { return x == o.x && y == o.y && z == o.z && w == o.w; }
    bool operator!=(const MQuaternion& o) const { return !(*this == o); }
    // Equal as rotations: q and -q are the same turn.
    bool isEquivalent(const MQuaternion& o, double tolerance = 1e-10) const;

    MQuaternion& scaleIt(double s) { x *= s; y *= s; z *= s; w *= s; return *this; }
    MQuaternion normal() const { MQuaternion r(*this); return r.normalizeIt(); }
    MQuaternion& normalizeIt();
    MQuaternion conjugate() const { return MQuaternion(-x, -y, -z, w); }
    MQuaternion& conjugateIt() { x = -x; y = -y; z = -z; return *this; }
    MQuaternion inverse() const { MQuaternion r(*this); return r.invertIt(); }
    MQuaternion& invertIt();
    MQuaternion& negateIt() { x = -x; y = -y; z = -z; w = -w; return *this; }

    static const MQuaternion identity;

    double x, y, z, w;
};

inline MQuaternion operator*(double s, const MQuaternion& q) { return MQuaternion(q).scaleIt(s); }
// Spherical interpolation from p (t = 0) to q (t = 1) along the shorter arc.
OPENMAYA_EXPORT MQuaternion slerp(const MQuaternion& p, const MQuaternion& q, double t);
OPENMAYA_EXPORT std::ostream& operator<<(std::ostream& os, const MQuaternion& q);

#include <maya/MEulerRotation.h>
