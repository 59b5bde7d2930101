#pragma once
#include <maya/MMatrix.h>
#include <maya/MQuaternion.h>
#include <maya/MStatus.h>
#include <maya/MTypes.h>
#include <maya/MVector.h>
#include <iosfwd>

// Rotation as three angles in radians about x, y and z, applied in the given order (kXYZ: x first).
class OPENMAYA_EXPORT MEulerRotation {
public:
    enum RotationOrder { kXYZ = 0, kYZX, kZXY, kXZY, kYXZ, kZYX };

    constexpr MEulerRotation() : x(0.0), y(0.0), z(0.0), order(kXYZ) {}
    constexpr MEulerRotation(double xx, double yy, double zz, RotationOrder ord = kXYZ) : x(xx), y(yy), z(zz), order(ord) {}
    MEulerRotation(const MVector& v, RotationOrder ord = kXYZ) : x(v.x), y(v.y), z(v.z), order(ord) {}
    MEulerRotation(const double v[3], RotationOrder ord = kXYZ) : x(v[0]), y(v[1]), z(v[2]), order(ord) {}

    MEulerRotation& setValue(double xx, double yy, double zz, RotationOrder ord = kXYZ)
    {
        x = xx; y = yy; z = zz; order = ord;
        return *this;
    }
    MEulerRotation& setValue(const MVector& v, RotationOrder ord = kXYZ) { return setValue(v.x, v.y, v.z, ord); }

    MMatrix asMatrix() const;
    MQuaternion asQuaternion() const;
    MVector asVector() const { return MVector(x, y, z); }
    double& operator[](unsigned int i) { return (&x)[i]; }
    double operator[](unsigned int i) const { return (&x)[i]; }

    // Angle by angle, keeping this order.
    MEulerRotation operator+(const MEulerRotation& o) const { return MEulerRotation(x + o.x, y + o.y, z + o.z, order); }
    MEulerRotation operator-(const MEulerRotation& o) const { return MEulerRotation(x - o.x, y - o.y, z - o.z, order); }
    MEulerRotation operator-() const { return MEulerRotation(-x, -y, -z, order); }
    MEulerRotation operator*(double s) const { return MEulerRotation(x * s, y * s, z * s, order); }
    MEulerRotation& operator+=(const MEulerRotation& o) { x += o.x; y += o.y; z += o.z; return *this; }
    MEulerRotation& operator-=(const MEulerRotation& o) { x -= o.x; y -= o.y; z -= o.z; return *this; }
    MEulerRotation& operator*=(double s) { x *= s; y *= s; z *= s; return *this; }
    // This rotation followed by another, expressed in this order.
    MEulerRotation operator*(const MEulerRotation& o) const;
    MEulerRotation operator*(const MQuaternion& q) const;
    MEulerRotation& operator*=(const MEulerRotation& o) { return *this = *this * o; }
    MEulerRotation& operator*=(const MQuaternion& q) { return *this = *this * q; }

    bool operator==(const MEulerRotation& o) const { return x == o.x && y == o.y && z == o.z && order == o.order; }
    bool operator!=(const MEulerRotation& o) const { return !(*this == o); }
    // Same angles within the tolerance and the same order.
    bool isEquivalent(const MEulerRotation& o, double tolerance = 1e-10) const;
    bool isZero(double tolerance = 1e-10) const;

    // The rotation that undoes this one: negated angles in the reverse order.
    MEulerRotation inverse() const;
    MEulerRotation& invertIt() { return *this = inverse(); }
    // The same rotation in another order.
    MEulerRotation reorder(RotationOrder ord) const;
    MEulerRotation& reorderIt(RotationOrder ord) { return *this = reorder(ord); }
    // Each angle brought into [-pi, pi].
    MEulerRotation bound() const;
    MEulerRotation& boundIt() { return *this = bound(); }
    // The other triple giving the same rotation: first and third angles + pi, middle angle pi - itself.
    MEulerRotation alternateSolution() const;
    MEulerRotation& setToAlternateSolution() { return *this = alternateSolution(); }
    // Each angle moved by whole turns to lie nearest the matching angle of dst.
    MEulerRotation closestCut(const MEulerRotation& dst) const;
    MEulerRotation& setToClosestCut(const MEulerRotation& dst) { return *this = closestCut(dst); }
    // Of this rotation and its alternate solution, each at its closest cut, the one nearest dst
    // (sum of squared angle differences; this solution wins a tie).
    MEulerRotation closestSolution(const MEulerRotation& dst) const;
    MEulerRotation& setToClosestSolution(const MEulerRotation& dst) { return *this = closestSolution(dst); }
    // Turns by angle radians about a world axis, staying closest to the current angles.
    MEulerRotation& incrementalRotateBy(const MVector& axis, double angle);

    // The rotation of a matrix (scale and shear removed) as angles in the given order.
    static MEulerRotation decompose(const MMatrix& matrix, RotationOrder ord);

    static const MEulerRotation identity;

    double x, y, z;
    RotationOrder order;
};

inline MEulerRotation operator*(double s, const MEulerRotation& e) { return e * s; }
OPENMAYA_EXPORT std::ostream& operator<<(std::ostream& os, const MEulerRotation& e);
