/*
 * Defines the constant float vectors and compares directions, with ^ as the cross product and * as
 * the dot product.
 */
#include <maya/MFloatVector.h>

#include <algorithm>
#include <cmath>
#include <ostream>

const MFloatVector MFloatVector::zero(0.0f, 0.0f, 0.0f);
const MFloatVector MFloatVector::one(1.0f, 1.0f, 1.0f);
const MFloatVector MFloatVector::xAxis(1.0f, 0.0f, 0.0f);
const MFloatVector MFloatVector::yAxis(0.0f, 1.0f, 0.0f);
const MFloatVector MFloatVector::zAxis(0.0f, 0.0f, 1.0f);
const MFloatVector MFloatVector::xNegAxis(-1.0f, 0.0f, 0.0f);
const MFloatVector MFloatVector::yNegAxis(0.0f, -1.0f, 0.0f);
const MFloatVector MFloatVector::zNegAxis(0.0f, 0.0f, -1.0f);

bool MFloatVector::isParallel(const MFloatVector& o, float tolerance) const
{
    const float la = length(), lb = o.length();
    // A zero vector has no direction and counts as parallel to everything.
    if (la == 0.0f || lb == 0.0f) return true;
    // The cross product's length is la * lb * sin(angle), so tolerance bounds the sine whatever
    // the lengths. Opposite vectors pass too.
    return ((*this) ^ o).length() <= tolerance * la * lb;
}

// Gives radians from 0 to pi, without a sign for the direction of turn.
float MFloatVector::angle(const MFloatVector& o) const
{
    const float la = length(), lb = o.length();
    if (la == 0.0f || lb == 0.0f) return 0.0f;
    // atan2 of |a^b| and a.b keeps precision near 0 and pi, where acos does not.
    return std::atan2(((*this) ^ o).length(), (*this) * o);
}

std::ostream& operator<<(std::ostream& os, const MFloatVector& v)
{
    return os << "[" << v.x << ", " << v.y << ", " << v.z << "]";
}
