#include "anim/AnimCurve.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>

using kx::anim::AnimCurve;
using kx::anim::Tangent;

namespace {

struct K {
    double x, y;
};

AnimCurve curve(std::initializer_list<K> keys, Tangent in, Tangent out)
{
    AnimCurve c;
    for (const K& k : keys)
        c.add(k.x, k.y, in, out);
    return c;
}

double slopeLeft(const AnimCurve& c, double x) { return (c.evaluate(x) - c.evaluate(x - 1e-6)) / 1e-6; }
double slopeRight(const AnimCurve& c, double x) { return (c.evaluate(x + 1e-6) - c.evaluate(x)) / 1e-6; }

} // namespace

TEST(AnimCurve, ValuesAtKeysBetweenKeysAndOutside)
{
    struct Case {
        const char* what;
        Tangent tangent;
        std::initializer_list<K> keys;
        double x, expected;
    };
    const Case cases[] = {
        {"linear between", Tangent::Linear, {{0, 0}, {1, 10}, {3, 30}}, 0.5, 5.0},
        {"linear second segment", Tangent::Linear, {{0, 0}, {1, 10}, {3, 30}}, 2.0, 20.0},
        {"before the first key", Tangent::Linear, {{0, 2}, {1, 10}}, -5.0, 2.0},
        {"after the last key", Tangent::Smooth, {{0, 2}, {1, 10}}, 7.0, 10.0},
        {"at a key", Tangent::Smooth, {{0, 0}, {1, 1}, {2, 0}}, 1.0, 1.0},
        // Smooth: the end key takes the slope to its neighbour (1), the peak the slope from
        // its left to its right neighbour (0): Hermite at s = 0.5 gives 0.125 + 0.5.
        {"smooth between", Tangent::Smooth, {{0, 0}, {1, 1}, {2, 0}}, 0.5, 0.625},
        {"two smooth keys make a line", Tangent::Smooth, {{0, 0}, {2, 4}}, 0.5, 1.0},
        {"flat", Tangent::Flat, {{0, 0}, {1, 1}}, 0.25, 0.15625},
        {"step holds the left key", Tangent::Step, {{0, 1}, {1, 5}}, 0.999, 1.0},
        {"step reaches the next key", Tangent::Step, {{0, 1}, {1, 5}}, 1.0, 5.0},
        {"step next", Tangent::StepNext, {{0, 1}, {1, 5}, {2, 3}}, 0.5, 5.0},
        // Equal neighbours: smooth overshoots the hold, clamped keeps it.
        {"smooth overshoots a hold", Tangent::Smooth, {{0, 0}, {1, 1}, {2, 1}, {3, 0}}, 1.5, 1.125},
        {"clamped keeps a hold", Tangent::Clamped, {{0, 0}, {1, 1}, {2, 1}, {3, 0}}, 1.5, 1.0},
        {"global is clamped", Tangent::Global, {{0, 0}, {1, 1}, {2, 1}, {3, 0}}, 1.5, 1.0},
        // ... and its held key keeps a linear tangent towards the other side.
        {"clamped before a hold", Tangent::Clamped, {{0, 0}, {1, 1}, {2, 1}, {3, 0}}, 0.5, 0.5},
        {"one key everywhere", Tangent::Smooth, {{4, 7}}, -100.0, 7.0},
    };
    for (const Case& c : cases) {
        const AnimCurve ac = curve(c.keys, c.tangent, c.tangent);
        EXPECT_NEAR(ac.evaluate(c.x), c.expected, 1e-12) << c.what;
    }
    EXPECT_EQ(AnimCurve().evaluate(3.0), 0.0) << "no keys";
}

TEST(AnimCurve, SmoothIsContinuousInSlopeLinearIsNot)
{
    // Uneven spacing: the spline slope at a key is the same on both sides.
    const AnimCurve smooth = curve({{0, 0}, {1, 3}, {4, 2}, {5, 6}}, Tangent::Smooth, Tangent::Smooth);
    for (double x : {1.0, 4.0}) {
        EXPECT_NEAR(slopeLeft(smooth, x), slopeRight(smooth, x), 1e-4) << x;
    }
    EXPECT_NEAR(slopeRight(smooth, 1.0), (2.0 - 0.0) / 4.0, 1e-4);

    const AnimCurve linear = curve({{0, 0}, {1, 3}, {4, 2}}, Tangent::Linear, Tangent::Linear);
    EXPECT_NEAR(slopeLeft(linear, 1.0), 3.0, 1e-4);
    EXPECT_NEAR(slopeRight(linear, 1.0), -1.0 / 3.0, 1e-4);

    // Mixed: linear out of key 0 and smooth into key 1 is not a line.
    AnimCurve mixed;
    mixed.add(0, 0, Tangent::Linear, Tangent::Linear);
    mixed.add(1, 1, Tangent::Smooth, Tangent::Smooth);
    mixed.add(2, 0, Tangent::Smooth, Tangent::Smooth);
    EXPECT_NEAR(mixed.evaluate(0.5), 0.625, 1e-12);
}

TEST(AnimCurve, KeysStaySortedAndUniqueByInput)
{
    AnimCurve c;
    EXPECT_EQ(c.add(2, 20, Tangent::Linear, Tangent::Linear), 0u);
    EXPECT_EQ(c.add(0, 0, Tangent::Linear, Tangent::Linear), 0u);
    EXPECT_EQ(c.add(1, 10, Tangent::Linear, Tangent::Linear), 1u);
    EXPECT_EQ(c.add(3, 30, Tangent::Linear, Tangent::Linear), 3u);
    ASSERT_EQ(c.size(), 4u);
    // The same input (up to rounding from unit conversions) changes the key in place.
    EXPECT_EQ(c.add(1.0 / 24.0 * 24.0, 11, Tangent::Linear, Tangent::Linear), 1u);
    EXPECT_EQ(c.add(3.0 + 1e-12, 31, Tangent::Linear, Tangent::Linear), 3u);
    ASSERT_EQ(c.size(), 4u);
    EXPECT_EQ(c.key(1).y, 11);
    EXPECT_EQ(c.key(3).y, 31);
    for (size_t i = 0; i < c.size(); ++i)
        EXPECT_EQ(c.key(i).x, double(i));

    size_t index = 99;
    EXPECT_TRUE(c.find(2.0, index));
    EXPECT_EQ(index, 2u);
    EXPECT_FALSE(c.find(2.5, index));
    c.remove(2);
    EXPECT_NEAR(c.evaluate(2.0), 21.0, 1e-12) << "linear from (1, 11) to (3, 31)";
}
