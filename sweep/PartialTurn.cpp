#include "sweep/PartialTurn.h"

#include <maya/MQuaternion.h>

#include <cmath>

namespace sweepturn {

namespace {

const double kPi = 3.14159265358979311600;        // the double nearest pi
const double kHalfPi = 1.57079632679489655800;    // and pi / 2
const double kQuarterPi = 0.78539816339744827900; // and pi / 4
const double kTanEighthPi = 0.41421356237309503;  // tan(pi / 8)

// atan(v) for |v| <= 0.2014: v (1 - v^2/3 + v^4/5 - ...), to within the last bit.
double atanSeries(double v)
{
    static const double inverseOdd[13] = {1.0,        1.0 / 3.0,  1.0 / 5.0,  1.0 / 7.0,  1.0 / 9.0,
                                          1.0 / 11.0, 1.0 / 13.0, 1.0 / 15.0, 1.0 / 17.0, 1.0 / 19.0,
                                          1.0 / 21.0, 1.0 / 23.0, 1.0 / 25.0};
    const double w = v * v;
    double sum = inverseOdd[12];
    for (int k = 11; k >= 0; --k)
        sum = inverseOdd[k] - w * sum;
    return v * sum;
}

// atan(u) for |u| <= tan(pi / 8): atan(u) = 2 atan(u / (1 + sqrt(1 + u^2))) halves the argument.
double atanSmall(double u)
{
    return 2.0 * atanSeries(u / (1.0 + std::sqrt(1.0 + u * u)));
}

} // namespace

double angleOf(double s, double c)
{
    const double ac = std::fabs(c);
    const bool steep = s > ac;
    const double x = steep ? ac / s : s / ac; // in [0, 1]
    // atan(x) = pi/4 + atan((x - 1) / (x + 1)) brings x above tan(pi/8) below it.
    double angle = x > kTanEighthPi ? kQuarterPi + atanSmall((x - 1.0) / (x + 1.0)) : atanSmall(x);
    if (steep)
        angle = kHalfPi - angle;
    return c < 0.0 ? kPi - angle : angle;
}

void sinCos(double h, double& sine, double& cosine)
{
    // Past a quarter radian the series would need many more terms.
    if (!(std::fabs(h) <= 0.25)) {
        sine = std::sin(h);
        cosine = std::cos(h);
        return;
    }
    // h^17 / 17! and h^16 / 16!, the first terms left out, are below the last place of the sums.
    // 1 / ((2k)(2k + 1)) and 1 / ((2k - 1)(2k)), k = 1 to 7.
    static const double sineSteps[7] = {1.0 / 6.0,   1.0 / 20.0,  1.0 / 42.0, 1.0 / 72.0,
                                        1.0 / 110.0, 1.0 / 156.0, 1.0 / 210.0};
    static const double cosineSteps[7] = {1.0 / 2.0,  1.0 / 12.0,  1.0 / 30.0, 1.0 / 56.0,
                                          1.0 / 90.0, 1.0 / 132.0, 1.0 / 182.0};
    const double w = h * h;
    double s = 1.0, c = 1.0;
    // Below 1/64 the terms past h^8 / 8! are below the last place already (the bent rail's
    // turns are mostly that small).
    const int first = std::fabs(h) <= 0.015625 ? 3 : 6;
    for (int k = first; k >= 0; --k) {
        s = 1.0 - w * sineSteps[k] * s;
        c = 1.0 - w * cosineSteps[k] * c;
    }
    sine = h * s;
    cosine = c;
}

MMatrix partialTurn(const MVector& a, const MVector& b, double factor)
{
    // The angle needs neither vector at unit length: |a x b| and a . b carry the same product of
    // lengths. Opposite vectors have no axis of their own: the quaternion's choice stands there.
    const double aa = a * a, bb = b * b;
    if (aa == 0.0 || bb == 0.0)
        return MMatrix();
    const MVector axis = a ^ b;
    const double ss = axis * axis, c = a * b;
    const double tiny = 1e-24 * aa * bb; // a sine of 1e-12 at unit lengths, squared
    if (!(ss > tiny)) {
        if (c < 0.0)
            return MQuaternion(a, b, factor).asMatrix();
        return MMatrix();
    }
    // No fraction of the angle is no turn.
    if (factor == 0.0)
        return MMatrix();
    const double s = std::sqrt(ss);
    const MVector k = axis * (1.0 / s);
    // Turned by theta about k: with h = theta / 2, sin(theta) = 2 sin(h) cos(h) and
    // 1 - cos(theta) = 2 sin(h)^2, which keeps its precision at small angles.
    const double h = 0.5 * factor * angleOf(s, c);
    double sh = 0.0, ch = 1.0;
    sinCos(h, sh, ch);
    const double S = 2.0 * sh * ch, V = 2.0 * sh * sh, C = 1.0 - V;
    MMatrix m;
    m[0][0] = C + V * k.x * k.x;
    m[0][1] = V * k.x * k.y + S * k.z;
    m[0][2] = V * k.x * k.z - S * k.y;
    m[1][0] = V * k.x * k.y - S * k.z;
    m[1][1] = C + V * k.y * k.y;
    m[1][2] = V * k.y * k.z + S * k.x;
    m[2][0] = V * k.x * k.z + S * k.y;
    m[2][1] = V * k.y * k.z - S * k.x;
    m[2][2] = C + V * k.z * k.z;
    return m;
}

} // namespace sweepturn
