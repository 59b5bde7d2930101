#include <maya/MEulerRotation.h>

#include "Rotation.h"

#include <cmath>
#include <ostream>

const MEulerRotation MEulerRotation::identity;

namespace {
constexpr double kTwoPi = 2.0 * M_PI;

MMatrix toMatrix(const kx::Mat3& r)
{
    MMatrix m;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) m.matrix[i][j] = r.m[i][j];
    return m;
}

// a moved by whole turns to lie within half a turn of target.
double nearestCut(double a, double target) { return a + kTwoPi * std::round((target - a) / kTwoPi); }

double wrap(double a) { return std::remainder(a, kTwoPi); }

double distance2(const MEulerRotation& a, const MEulerRotation& b)
{
    const double dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return dx * dx + dy * dy + dz * dz;
}
} // namespace

MMatrix MEulerRotation::asMatrix() const
{
    const double angles[3] = {x, y, z};
    return toMatrix(kx::eulerToMatrix(angles, order));
}

MQuaternion MEulerRotation::asQuaternion() const
{
    MQuaternion q;
    q = asMatrix();
    return q;
}

MEulerRotation MEulerRotation::operator*(const MEulerRotation& o) const
{
    return decompose(asMatrix() * o.asMatrix(), order);
}

MEulerRotation MEulerRotation::operator*(const MQuaternion& q) const
{
    // A product of two rotations is a rotation: no scale or shear to take out first.
    double angles[3] = {x, y, z};
    const kx::Mat3 turn = kx::quaternionMatrix(q.x, q.y, q.z, q.w);
    kx::matrixToEuler(kx::multiply(kx::eulerToMatrix(angles, order), turn), order, angles);
    return MEulerRotation(angles[0], angles[1], angles[2], order);
}

bool MEulerRotation::isEquivalent(const MEulerRotation& o, double tol) const
{
    return order == o.order && std::fabs(x - o.x) <= tol && std::fabs(y - o.y) <= tol && std::fabs(z - o.z) <= tol;
}

bool MEulerRotation::isZero(double tol) const
{
    return std::fabs(x) <= tol && std::fabs(y) <= tol && std::fabs(z) <= tol;
}

MEulerRotation MEulerRotation::inverse() const
{
    static const RotationOrder kReversed[6] = {kZYX, kXZY, kYXZ, kYZX, kZXY, kXYZ};
    return MEulerRotation(-x, -y, -z, kReversed[order]);
}

MEulerRotation MEulerRotation::reorder(RotationOrder ord) const
{
    if (ord == order) return *this;
    return decompose(asMatrix(), ord);
}

MEulerRotation MEulerRotation::bound() const { return MEulerRotation(wrap(x), wrap(y), wrap(z), order); }

// The member functions below are exported, so calls between them would go through the library's
// symbol table and never inline: each calls these instead.
namespace {
MEulerRotation alternateOf(const MEulerRotation& e)
{
    int first, second, third;
    kx::eulerAxes(e.order, first, second, third);
    MEulerRotation r(e);
    r[first] += M_PI;
    r[second] = M_PI - r[second];
    r[third] += M_PI;
    return r;
}

// std::round of a finite value without the library call: halves away from zero, a zero keeps its
// sign.
[[gnu::always_inline]] inline double roundFinite(double v)
{
    if (!(std::fabs(v) < 4503599627370496.0)) return std::round(v);  // from 2^52 on every value is whole
    const double t = static_cast<double>(static_cast<long long>(v));  // towards zero; v - t is exact
    // The half is whichever way the value lies, and is not a branch: it goes either way at random.
    const double up = std::copysign(std::fabs(v - t) >= 0.5 ? 1.0 : 0.0, v);
    return std::copysign(t + up, v);
}

bool finite(const MEulerRotation& e) { return std::isfinite(e.x) && std::isfinite(e.y) && std::isfinite(e.z); }

// Which NaN an operation passes on depends on the order of its operands in the machine code:
// angles that are not all finite keep the one form they have always been cut with.
[[gnu::noinline]] MEulerRotation cutNearAnyValue(const MEulerRotation& e, const MEulerRotation& dst)
{
    return MEulerRotation(nearestCut(e.x, dst.x), nearestCut(e.y, dst.y), nearestCut(e.z, dst.z), e.order);
}

MEulerRotation cutNear(const MEulerRotation& e, const MEulerRotation& dst)
{
    if (!finite(e) || !finite(dst)) return cutNearAnyValue(e, dst);
    auto cut = [](double a, double target) { return a + kTwoPi * roundFinite((target - a) / kTwoPi); };
    return MEulerRotation(cut(e.x, dst.x), cut(e.y, dst.y), cut(e.z, dst.z), e.order);
}
} // namespace

MEulerRotation MEulerRotation::alternateSolution() const { return alternateOf(*this); }

MEulerRotation MEulerRotation::closestCut(const MEulerRotation& dst) const { return cutNear(*this, dst); }

MEulerRotation MEulerRotation::closestSolution(const MEulerRotation& dst) const
{
    const MEulerRotation a = cutNear(*this, dst);
    const MEulerRotation b = cutNear(alternateOf(*this), dst);
    return distance2(b, dst) < distance2(a, dst) ? b : a;
}

MEulerRotation& MEulerRotation::incrementalRotateBy(const MVector& axis, double angle)
{
    const MEulerRotation turned = *this * MQuaternion(angle, axis);
    return *this = turned.closestSolution(*this);
}

MEulerRotation MEulerRotation::decompose(const MMatrix& matrix, RotationOrder ord)
{
    double block[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) block[i][j] = matrix.matrix[i][j];
    double angles[3];
    kx::matrixToEuler(kx::rotationPart(block), ord, angles);
    return MEulerRotation(angles[0], angles[1], angles[2], ord);
}

std::ostream& operator<<(std::ostream& os, const MEulerRotation& e)
{
    return os << "[" << e.x << ", " << e.y << ", " << e.z << " order " << static_cast<int>(e.order) << "]";
}
