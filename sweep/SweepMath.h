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

// a × b for two matrices that turn and move but do not project (last column 0, 0, 0, 1), as
// MMatrix's product gives it: the terms that column adds are zeros and a one, left out. Written
// out row by row with b's nine turning terms held (a bent rail makes one product per link): each
// element is the same sum in the same order as before.
inline MMatrix affineProduct(const MMatrix& a, const MMatrix& b)
{
    const double b00 = b[0][0], b01 = b[0][1], b02 = b[0][2];
    const double b10 = b[1][0], b11 = b[1][1], b12 = b[1][2];
    const double b20 = b[2][0], b21 = b[2][1], b22 = b[2][2];
    MMatrix m;
    for (int i = 0; i < 3; ++i) {
        const double x = a[i][0], y = a[i][1], z = a[i][2];
        m[i][0] = x * b00 + y * b10 + z * b20;
        m[i][1] = x * b01 + y * b11 + z * b21;
        m[i][2] = x * b02 + y * b12 + z * b22;
    }
    const double x = a[3][0], y = a[3][1], z = a[3][2];
    m[3][0] = x * b00 + y * b10 + z * b20 + b[3][0];
    m[3][1] = x * b01 + y * b11 + z * b21 + b[3][1];
    m[3][2] = x * b02 + y * b12 + z * b22 + b[3][2];
    return m;
}

} // namespace sweepmath
