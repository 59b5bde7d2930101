/*
 * Builds quaternions from matrices, Euler angles, an axis and angle or two directions, converts
 * them back, and interpolates between them. Matrices follow the row-vector convention, which fixes
 * the signs of the differences in fromRotation. Euler angles are converted through a matrix in
 * both directions. A quaternion and its negative are the same rotation, which isEquivalent and
 * slerp both allow for.
 */
#include <maya/MEulerRotation.h>
#include <maya/MQuaternion.h>

#include "Rotation.h"

#include <cmath>
#include <ostream>

const MQuaternion MQuaternion::identity;

namespace {
// Quaternion of an orthonormal, proper rotation matrix (row vectors).
MQuaternion fromRotation(const kx::Mat3& r)
{
    const auto& m = r.m;
    const double trace = m[0][0] + m[1][1] + m[2][2];
    MQuaternion q;
    // Pick the largest of w, x, y, z to divide by, so the square root never meets a small number.
    if (trace > 0.0) {
        // The trace is 4w² - 1, so s is 4w. For the identity the trace is 3, s is 4 and w is 1.
        const double s = 2.0 * std::sqrt(trace + 1.0);
        q.w = 0.25 * s;
        q.x = (m[1][2] - m[2][1]) / s;
        q.y = (m[2][0] - m[0][2]) / s;
        q.z = (m[0][1] - m[1][0]) / s;
    } else if (m[0][0] > m[1][1] && m[0][0] > m[2][2]) {
        // Here s is 4x. A half turn about x has the diagonal 1, -1, -1, which gives s = 4, x = 1
        // and w = 0.
        const double s = 2.0 * std::sqrt(1.0 + m[0][0] - m[1][1] - m[2][2]);
        q.w = (m[1][2] - m[2][1]) / s;
        q.x = 0.25 * s;
        q.y = (m[0][1] + m[1][0]) / s;
        q.z = (m[2][0] + m[0][2]) / s;
    } else if (m[1][1] > m[2][2]) {
        const double s = 2.0 * std::sqrt(1.0 + m[1][1] - m[0][0] - m[2][2]);
        q.w = (m[2][0] - m[0][2]) / s;
        q.x = (m[0][1] + m[1][0]) / s;
        q.y = 0.25 * s;
        q.z = (m[1][2] + m[2][1]) / s;
    } else {
        const double s = 2.0 * std::sqrt(1.0 + m[2][2] - m[0][0] - m[1][1]);
        q.w = (m[0][1] - m[1][0]) / s;
        q.x = (m[2][0] + m[0][2]) / s;
        q.y = (m[1][2] + m[2][1]) / s;
        q.z = 0.25 * s;
    }
    return q;
}

// The axis must have length 1, or the result is not a unit quaternion.
MQuaternion axisAngle(const MVector& unitAxis, double angle)
{
    const double s = std::sin(0.5 * angle);
    return MQuaternion(unitAxis.x * s, unitAxis.y * s, unitAxis.z * s, std::cos(0.5 * angle));
}
} // namespace

// Turns direction a towards b by angleFactor times the angle between them. The delegated
// constructor sets the identity first, and that is what remains when either vector is zero.
MQuaternion::MQuaternion(const MVector& a, const MVector& b, double angleFactor) : MQuaternion()
{
    const double la = a.length(), lb = b.length();
    if (la == 0.0 || lb == 0.0) return;
    const MVector ua = a / la, ub = b / lb;
    const MVector axis = ua ^ ub;
    const double sinAngle = axis.length();
    const double cosAngle = ua * ub;
    // Close to opposite directions 1 + cosAngle loses its digits, so from -0.9 down the
    // trigonometric branch takes over.
    if (sinAngle > 1e-12 && angleFactor == 1.0 && cosAngle > -0.9) {
        // The whole turn: the half-way form needs no trigonometry.
        const double w = 1.0 + cosAngle;
        // The pair (sin, 1 + cos) is proportional to the sine and cosine of half the angle. At 90
        // degrees both are 1, n is the root of 2 and w is 0.7071, the cosine of 45 degrees.
        const double n = std::sqrt(sinAngle * sinAngle + w * w);
        x = axis.x / n;
        y = axis.y / n;
        z = axis.z / n;
        this->w = w / n;
    } else if (sinAngle > 1e-12) {
        *this = axisAngle(axis / sinAngle, std::atan2(sinAngle, cosAngle) * angleFactor);
    } else if (cosAngle < 0.0) {
        // Opposite directions: every perpendicular axis is a shortest arc; take a fixed one.
        int least = 0;
        // The coordinate axis with the smallest component lies farthest from ua, which keeps the
        // cross product below well away from zero. For ua = (1, 0, 0) it is y, and the turn is
        // about z.
        if (std::fabs(ua.y) < std::fabs(ua[least])) least = 1;
        if (std::fabs(ua.z) < std::fabs(ua[least])) least = 2;
        MVector e;
        e[least] = 1.0;
        *this = axisAngle((ua ^ e).normal(), M_PI * angleFactor);
    }
    // Same direction: the identity.
}

MQuaternion::MQuaternion(double angle, const MVector& axis) : MQuaternion() { setAxisAngle(axis, angle); }

MQuaternion& MQuaternion::operator=(const MMatrix& m)
{
    double block[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) block[i][j] = m.matrix[i][j];
    // rotationPart comes first because fromRotation needs an orthonormal matrix. Only the upper
    // 3x3 block is used, so translation is ignored.
    return *this = fromRotation(kx::rotationPart(block));
}

MQuaternion& MQuaternion::operator=(const MEulerRotation& e) { return *this = e.asQuaternion(); }

MMatrix MQuaternion::asMatrix() const
{
    const kx::Mat3 r = kx::quaternionMatrix(x, y, z, w);
    // Starts as the identity, so the fourth row and column stay those of a pure rotation.
    MMatrix m;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) m.matrix[i][j] = r.m[i][j];
    return m;
}

MEulerRotation MQuaternion::asEulerRotation() const { return MEulerRotation::decompose(asMatrix(), MEulerRotation::kXYZ); }

MQuaternion& MQuaternion::setAxisAngle(const MVector& axis, double theta)
{
    const double len = axis.length();
    // A zero axis gives the identity, whatever theta is.
    if (len == 0.0) return *this = MQuaternion();
    return *this = axisAngle(axis / len, theta);
}

bool MQuaternion::getAxisAngle(MVector& axis, double& theta) const
{
    const MQuaternion q = normal();
    const double s = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z);
    // Without a turn there is no axis, so x stands in and false tells the caller.
    if (s == 0.0) {
        axis = MVector::xAxis;
        theta = 0.0;
        return false;
    }
    axis = MVector(q.x / s, q.y / s, q.z / s);
    // With s positive, theta lies between 0 and 2 pi; a negative w gives more than pi. For z =
    // 0.7071 and w = -0.7071 it is 270 degrees.
    theta = 2.0 * std::atan2(s, q.w);
    return true;
}

bool MQuaternion::isEquivalent(const MQuaternion& o, double tol) const
{
    auto close = [tol](const MQuaternion& a, const MQuaternion& b) {
        return std::fabs(a.x - b.x) <= tol && std::fabs(a.y - b.y) <= tol && std::fabs(a.z - b.z) <= tol &&
               std::fabs(a.w - b.w) <= tol;
    };
    return close(*this, o) || close(*this, -o);
}

MQuaternion& MQuaternion::normalizeIt()
{
    const double n = std::sqrt(x * x + y * y + z * z + w * w);
    // A zero quaternion stays zero.
    if (n > 0.0) scaleIt(1.0 / n);
    return *this;
}

MQuaternion& MQuaternion::invertIt()
{
    const double n = x * x + y * y + z * z + w * w;
    // The inverse is the conjugate over the squared length; a zero quaternion has none and is left
    // unchanged.
    if (n == 0.0) return *this;
    conjugateIt();
    return scaleIt(1.0 / n);
}

MQuaternion slerp(const MQuaternion& p, const MQuaternion& qIn, double t)
{
    MQuaternion q = qIn;
    double c = p.x * q.x + p.y * q.y + p.z * q.z + p.w * q.w;
    // Negating q keeps its rotation but takes the shorter arc: c = -0.5 becomes 0.5, so the arc
    // shrinks from 120 to 60 degrees.
    if (c < 0.0) { q.negateIt(); c = -c; }
    double a = 1.0 - t, b = t;
    // For nearly equal inputs s would approach zero, so the linear weights stay. The test also
    // keeps acos away from a c that rounding has pushed above 1.
    if (c < 1.0 - 1e-12) {
        const double angle = std::acos(c), s = std::sin(angle);
        a = std::sin((1.0 - t) * angle) / s;
        b = std::sin(t * angle) / s;
    }
    return MQuaternion(a * p.x + b * q.x, a * p.y + b * q.y, a * p.z + b * q.z, a * p.w + b * q.w);
}

std::ostream& operator<<(std::ostream& os, const MQuaternion& q)
{
    return os << "[" << q.x << ", " << q.y << ", " << q.z << ", " << q.w << "]";
}
