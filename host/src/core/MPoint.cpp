/*
 * Defines the origin with w = 1 and prints the four stored components.
 */
#include <maya/MPoint.h>

#include <ostream>

const MPoint MPoint::origin(0.0, 0.0, 0.0, 1.0);

std::ostream& operator<<(std::ostream& os, const MPoint& p)
{
    return os << "[" << p.x << ", " << p.y << ", " << p.z << ", " << p.w << "]";
}
