#include <maya/MEulerRotation.h>
#include <maya/MQuaternion.h>
#include <maya/MVector.h>

#include <algorithm>
#include <cmath>
#include <ostream>

const MVector MVector::zero(0.0, 0.0, 0.0);
const MVector MVector::one(1.0, 1.0, 1.0);
const MVector MVector::xAxis(1.0, 0.0, 0.0);
const MVector MVector::yAxis(0.0, 1.0, 0.0);
const MVector MVector::zAxis(0.0, 0.0, 1.0);
const MVector MVector::xNegAxis(-1.0, 0.0, 0.0);
const MVector MVector::yNegAxis(0.0, -1.0, 0.0);
const MVector MVector::zNegAxis(0.0, 0.0, -1.0);

bool MVector::isParallel(const MVector& o, double tolerance) const
{
    const double la = length(), lb = o.length();
    if (la == 0.0 || lb == 0.0) return true;
    return ((*this) ^ o).length() <= tolerance * la * lb;
}

double MVector::angle(const MVector& o) const
{
    const double la = length(), lb = o.length();
    if (la == 0.0 || lb == 0.0) return 0.0;
    // atan2 of |a^b| and a.b keeps precision near 0 and pi, where acos does not.
    return std::atan2(((*this) ^ o).length(), (*this) * o);
}

std::ostream& operator<<(std::ostream& os, const MVector& v)
{
    return os << "[" << v.x << ", " << v.y << ", " << v.z << "]";
}

MVector MVector::rotateBy(const double rotation[3], kx::TransformRotationOrder order) const
{
    if (order <= kx::kRotationOrderInvalid || order >= kx::kRotationOrderLast) return *this;
    const MEulerRotation e(rotation, static_cast<MEulerRotation::RotationOrder>(order - 1));
    return *this * e.asMatrix();
}

MVector MVector::rotateBy(Axis axis, double angle) const
{
    if (axis > kZaxis) return *this;
    MVector a;
    a[axis] = 1.0;
    return *this * MQuaternion(angle, a).asMatrix();
}

MVector MVector::rotateBy(const MQuaternion& q) const { return *this * q.asMatrix(); }

MVector MVector::rotateBy(const MEulerRotation& e) const { return *this * e.asMatrix(); }

MQuaternion MVector::rotateTo(const MVector& target) const { return MQuaternion(*this, target); }

MVector MVector::transformAsNormal(const MMatrix& m) const
{
    MMatrix linear(m);
    for (int i = 0; i < 3; ++i) linear.matrix[i][3] = linear.matrix[3][i] = 0.0;
    linear.matrix[3][3] = 1.0;
    return (*this * linear.inverse().transpose()).normal();
}
