#include "record/FluidVoxel.h"

#include <cmath>

bool FluidVoxel::usable() const
{
    for (int a = 0; a < 3; ++a)
        if (!(dimensions[a] != 0.0 && std::isfinite(dimensions[a])) || resolution[a] == 0)
            return false;
    return true;
}

MPoint FluidVoxel::toFluidFrame(const MPoint& p, const MMatrix& inverseRotation, const MVector& translation)
{
    const MPoint rotated = MPoint(p.x, p.y, p.z) * inverseRotation;
    return MPoint(rotated.x - translation.x, rotated.y - translation.y, rotated.z - translation.z);
}

bool FluidVoxel::voxelOf(const MPoint& local, unsigned index[3]) const
{
    if (!usable())
        return false;
    const double position[3] = {local.x, local.y, local.z};
    for (int a = 0; a < 3; ++a) {
        const double u = position[a] / dimensions[a] + 0.5;
        // The negated tests also refuse NaN.
        if (!(u >= 0.0 && u <= 1.0))
            return false;
        const double cell = u * resolution[a];
        index[a] = cell >= resolution[a] ? resolution[a] - 1 : static_cast<unsigned>(cell);
    }
    return true;
}
