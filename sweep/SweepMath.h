#pragma once
// Small rotation helpers shared by the sweep's geometry and debris code.
#include <maya/MMatrix.h>
#include <maya/MTransformationMatrix.h>
#include <maya/MVector.h>

namespace sweepmath {

// The rotation matrix of Euler angles (radians) in XYZ order.
inline MMatrix eulerMatrix(double x, double y, double z)
{
    const double r[3] = {x, y, z};
    MTransformationMatrix m;
    m.setRotation(r, MTransformationMatrix::kXYZ);
    return m.asRotateMatrix();
}

inline MMatrix eulerMatrix(const MVector& r)
{
    return eulerMatrix(r.x, r.y, r.z);
}

} // namespace sweepmath
