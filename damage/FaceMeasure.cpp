#include "damage/FaceMeasure.h"

#include <maya/MVector.h>

float triangleMeasure(const MPoint& a, const MPoint& b, const MPoint& c)
{
    const MVector ab = b - a, ac = c - a;
    const double lab = ab.length(), lac = ac.length();
    if (!(lab > 0.0) || !(lac > 0.0))
        return 0.0f;
    return static_cast<float>(0.5 * lab * lac * ab.angle(ac));
}
