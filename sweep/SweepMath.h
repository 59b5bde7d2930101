#pragma once
// Small rotation helpers shared by the sweep's geometry and debris code.
#include <maya/MMatrix.h>
#include <maya/MTransformationMatrix.h>
#include <maya/MVector.h>

#include <cmath>

namespace sweepmath {

// The angle in [0, pi] whose sine and cosine are s (>= 0) and c times one positive length: the
// arc tangent of s / c in the half plane, as std::atan2(s, c) gives it within an ulp or two. A bent
// rail asks for one per link and frame; the library's carries a rounding-mode switch on every call
// that costs more than the arithmetic here. The smaller of s and |c| over the larger is taken to
// the nearest sixteenth k/16, whose arc tangent is tabled, and the rest is the arc tangent of
// (t - k/16) / (1 + t k/16), at most 1/32, by its series to r^9 (the next term is below a tenth
// of the last place). Infinities, NaN and two zeros go to the library.
inline double halfPlaneAngle(double s, double c)
{
    static constexpr double kAtanSixteenths[17] = {
        0x0.0p+0,               0x1.ff55bb72cfdeap-5, 0x1.fd5ba9aac2f6ep-4, 0x1.7b97b4bce5b02p-3,
        0x1.f5b75f92c80ddp-3, 0x1.362773707ebccp-2, 0x1.6f61941e4def1p-2, 0x1.a64eec3cc23fdp-2,
        0x1.dac670561bb4fp-2, 0x1.0657e94db30d0p-1, 0x1.1e00babdefeb4p-1, 0x1.345f01cce37bbp-1,
        0x1.4978fa3269ee1p-1, 0x1.5d58987169b18p-1, 0x1.700a7c5784634p-1, 0x1.819d0b7158a4dp-1,
        0x1.921fb54442d18p-1,
    };
    constexpr double kHalfPi = 0x1.921fb54442d18p+0, kPi = 0x1.921fb54442d18p+1;
    const double ac = std::fabs(c);
    const bool steep = s > ac;
    const double num = steep ? ac : s, den = steep ? s : ac;
    const double t = num / den;
    if (!(t <= 1.0) || !(den < 0x1p1000))
        return std::atan2(s, c);
    const int k = static_cast<int>(t * 16.0 + 0.5);
    const double ck = k * (1.0 / 16.0);
    // The rounding of ck den is a part in 2^53 of ck den, and the angle is at least about ck: it
    // stays below the angle's last place.
    const double r = (num - ck * den) / (den + ck * num);
    const double r2 = r * r;
    const double rest =
        r + r * r2 * (-1.0 / 3.0 + r2 * (1.0 / 5.0 + r2 * (-1.0 / 7.0 + r2 * (1.0 / 9.0))));
    const double a = kAtanSixteenths[k] + rest;
    const double angle = steep ? kHalfPi - a : a;
    return c < 0.0 ? kPi - angle : angle;
}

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
