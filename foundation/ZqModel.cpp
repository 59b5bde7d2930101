/*
 * Supplies the base model's neutral answers, the origin with w 1, and the bounds-checked read of a
 * stored point.
 */
#include "foundation/ZqModel.h"

ZqModel::ZqModel(const MDataHandle& handle, int skipInputFlag) : QuarbObject(handle, skipInputFlag)
{
    // Makes the array grow in steps of 100 points, so repeated appends reallocate less often.
    points.setSizeIncrement(100);
}

MPoint ZqModel::pointAtParam(double, double, double, MSpace::Space)
{
    return MPoint(0.0, 0.0, 0.0, 1.0);
}

MPoint ZqModel::closestPoint(MPoint, MSpace::Space, int*, int*, int*, double*, double*)
{
    return MPoint(0.0, 0.0, 0.0, 1.0);
}

MPoint ZqModel::closestParam(MPoint, MSpace::Space, double*, double*)
{
    return MPoint(0.0, 0.0, 0.0, 1.0);
}

MPoint ZqModel::pointAt(int index)
{
    // The bound is the array's own length, not numPoints.
    if (index < 0 || static_cast<unsigned>(index) >= points.length())
        return MPoint(0.0, 0.0, 0.0, 1.0);
    return points[static_cast<unsigned>(index)];
}
