#include "damage/DamageBlend.h"

#include <cmath>

DamageBlend DamageBlend::at(double stretchedTime, double playBackStart, int frameCount)
{
    DamageBlend b;
    const int last = frameCount > 0 ? frameCount - 1 : 0;
    const double target = stretchedTime - playBackStart;
    if (!(target > 0.0)) // before the recording, or NaN
        return b;
    const double whole = std::floor(target);
    if (whole >= last) {
        b.first = b.second = last;
        return b;
    }
    b.first = static_cast<int>(whole);
    b.second = b.first + 1;
    b.weight = static_cast<float>(target - whole);
    return b;
}
