#include "slab/FarthestPair.h"

#include <algorithm>
#include <cmath>

// The squares of the lengths find the longest; only pairs whose square comes within a hair of it
// have their root taken, to find the first pair of that length. Two squares that round to the
// same root differ by less than one part in four million, far inside the hair.
void farthestSamplePair(const MFloatArray& us, const MFloatArray& vs, int& first, int& second)
{
    first = second = 0;
    const unsigned r = std::min(us.length(), vs.length());
    auto square = [&us, &vs](unsigned j, unsigned i) {
        const float du = us[i] - us[j], dv = vs[i] - vs[j];
        return du * du + dv * dv;
    };
    float longest = -1.0f;
    for (unsigned j = 0; j < r; ++j)
        for (unsigned i = j + 1; i < r; ++i)
            longest = std::max(longest, square(j, i));
    if (!(longest >= 0.0f))
        return;
    const float length = std::sqrt(longest), nearest = longest * 0.99999f;
    for (unsigned j = 0; j < r; ++j)
        for (unsigned i = j + 1; i < r; ++i) {
            const float q = square(j, i);
            if (q >= nearest && std::sqrt(q) == length) {
                first = static_cast<int>(j);
                second = static_cast<int>(i);
                return;
            }
        }
}
