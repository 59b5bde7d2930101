#include "damage/FaceMeasure.h"

#include <maya/MVector.h>

#include <cmath>

float triangleMeasure(const MPoint& a, const MPoint& b, const MPoint& c)
{
    const MVector ab = b - a, ac = c - a;
    const double lab = ab.length(), lac = ac.length();
    if (!(lab > 0.0) || !(lac > 0.0))
        return 0.0f;
    return static_cast<float>(0.5 * lab * lac * ab.angle(ac));
}

int emissionCount(double rate, double framesPerSecond, double total)
{
    // Far more particles than any shape could take in one step.
    constexpr double kMost = 1.0e6;
    const double wanted = std::trunc(rate / framesPerSecond * total + 0.5);
    return wanted > 0.0 ? static_cast<int>(std::fmin(wanted, kMost)) : 0; // NaN gives 0 too
}

bool limitEmission(int counts[3])
{
    const double wanted = static_cast<double>(counts[0]) + counts[1] + counts[2];
    if (!(wanted > kMostParticlesPerEvaluation))
        return false;
    for (int t = 0; t < 3; ++t)
        counts[t] = static_cast<int>(std::floor(counts[t] * (kMostParticlesPerEvaluation / wanted)));
    return true;
}
