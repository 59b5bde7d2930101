// The chord's two samples: the pair of greatest float length (the root of the float square), the
// first in (first, second) order where lengths tie, over random samples, samples around a circle
// (whose pairs across it tie in length while their squares differ in the last bits), grid samples
// with exact ties, repeated samples and samples that are not numbers.
#include "slab/FarthestPair.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

namespace {

// Every pair in order, a longer pair replacing the best: measured as the slab measures it (the
// root of the square), or by the square alone, as a search that never takes a root would.
void farthestByWalk(const MFloatArray& us, const MFloatArray& vs, bool byRoot, int& first, int& second)
{
    first = second = 0;
    float best = -1.0f;
    for (unsigned j = 0; j < us.length(); ++j)
        for (unsigned i = j + 1; i < us.length(); ++i) {
            const float du = us[i] - us[j], dv = vs[i] - vs[j];
            const float d = byRoot ? std::sqrt(du * du + dv * dv) : du * du + dv * dv;
            if (d > best) {
                best = d;
                first = static_cast<int>(j);
                second = static_cast<int>(i);
            }
        }
}

} // namespace

TEST(SlabFarthestPair, FirstPairOfTheGreatestLength)
{
    std::mt19937 gen(7);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    int rootTies = 0;
    for (int trial = 0; trial < 600; ++trial) {
        MFloatArray us, vs;
        const int kind = trial % 4, n = 2 + trial % 37;
        for (int k = 0; k < n; ++k) {
            if (kind == 0) {
                us.append(unit(gen) * 5.0f);
                vs.append(unit(gen) * 5.0f);
            } else if (kind == 1) {
                // Around a circle: pairs across it are all about as long.
                const double a = 2.0 * M_PI * k / n + 1e-3 * unit(gen);
                us.append(static_cast<float>(2.5 + 1.7 * std::cos(a)));
                vs.append(static_cast<float>(2.5 + 1.7 * std::sin(a)));
            } else if (kind == 2) {
                // Grid samples as the slab makes them: squares and rectangles tie exactly.
                const int x = static_cast<int>(unit(gen) * 6.0f), y = static_cast<int>(unit(gen) * 6.0f);
                us.append(static_cast<float>(0.25 + x * (5.0 / 64)));
                vs.append(static_cast<float>(0.25 + y * (5.0 / 64)));
            } else {
                // Repeats and, now and then, a sample that is not a number.
                const bool odd = unit(gen) < 0.1f;
                us.append(odd ? std::numeric_limits<float>::quiet_NaN() : static_cast<float>(k % 3));
                vs.append(static_cast<float>(k % 2));
            }
        }
        int j, i, wj, wi, sj, si;
        farthestSamplePair(us, vs, j, i);
        farthestByWalk(us, vs, true, wj, wi);
        farthestByWalk(us, vs, false, sj, si);
        EXPECT_EQ(j, wj) << "trial " << trial;
        EXPECT_EQ(i, wi) << "trial " << trial;
        rootTies += sj != wj || si != wi;
    }
    // The circles must include pairs whose squares differ but whose lengths do not.
    EXPECT_GT(rootTies, 0);
}

TEST(SlabFarthestPair, NoPairGivesTheFirstSample)
{
    MFloatArray us, vs;
    int j = -1, i = -1;
    farthestSamplePair(us, vs, j, i);
    EXPECT_EQ(j, 0);
    EXPECT_EQ(i, 0);
    us.append(1.0f);
    vs.append(2.0f);
    farthestSamplePair(us, vs, j, i);
    EXPECT_EQ(j, 0);
    EXPECT_EQ(i, 0);
    us.append(std::numeric_limits<float>::quiet_NaN());
    vs.append(0.0f);
    farthestSamplePair(us, vs, j, i);
    EXPECT_EQ(j, 0);
    EXPECT_EQ(i, 0);
}
