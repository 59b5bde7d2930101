/*
 * Defines the origin with w = 1 and prints points as stored, without dividing by w.
 */
#include <maya/MFloatPoint.h>

#include <ostream>

const MFloatPoint MFloatPoint::origin(0.0f, 0.0f, 0.0f, 1.0f);

std::ostream& operator<<(std::ostream& os, const MFloatPoint& p)
{
    return os << "[" << p.x << ", " << p.y << ", " << p.z << ", " << p.w << "]";
}
