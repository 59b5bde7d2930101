// The link turns' angle: the arc tangent of s / c in the upper half plane, as std::atan2 gives it
// to within two units in the last place, and the library's own answer wherever the arithmetic
// cannot be trusted.
#include "sweep/SweepMath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

namespace {

// Units in the last place of `expected` by which `got` misses it.
double ulpsApart(double got, double expected)
{
    const double ulp = std::nextafter(std::fabs(expected), HUGE_VAL) - std::fabs(expected);
    return std::fabs(got - expected) / ulp;
}

} // namespace

TEST(HalfPlaneAngle, IsTheLibrarysArcTangentAtTheEdgesOfEachReduction)
{
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* name;
        double s, c;
    };
    const Case cases[] = {
        {"along", 0.0, 1.0},
        {"against", 0.0, -1.0},
        {"right angle", 1.0, 0.0},
        {"right angle, negative zero", 1.0, -0.0},
        {"45 degrees", 1.0, 1.0},
        {"135 degrees", 1.0, -1.0},
        {"just steep", 1.0, std::nextafter(1.0, 0.0)},
        {"just flat", std::nextafter(1.0, 0.0), 1.0},
        {"half a sixteenth", 1.0 / 32.0, 1.0},
        {"just under half a sixteenth", std::nextafter(1.0 / 32.0, 0.0), 1.0},
        {"between 7 and 8 sixteenths", 7.5 / 16.0, 1.0},
        {"15.5 sixteenths, obtuse", 15.5 / 16.0, -1.0},
        {"15.5 sixteenths, steep", 1.0, 15.5 / 16.0},
        {"tiny angle", 1e-300, 1.0},
        {"tiny lengths", 3e-200, 4e-200},
        {"huge lengths", 3e200, -4e200},
        {"beyond the split", 0x1p1010, 0x1p1009},
        {"infinite sine", inf, -2.0},
        {"infinite cosine", 2.0, -inf},
        {"both infinite", inf, inf},
        {"subnormal", 3e-320, 4e-320},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const double expected = std::atan2(k.s, k.c);
        const double got = sweepmath::halfPlaneAngle(k.s, k.c);
        if (expected == 0.0)
            EXPECT_EQ(got, 0.0);
        else
            EXPECT_LE(ulpsApart(got, expected), 2.0) << got << " against " << expected;
    }
    EXPECT_TRUE(std::isnan(sweepmath::halfPlaneAngle(std::nan(""), 1.0)));
    EXPECT_TRUE(std::isnan(sweepmath::halfPlaneAngle(1.0, std::nan(""))));
    EXPECT_EQ(sweepmath::halfPlaneAngle(0.0, 0.0), std::atan2(0.0, 0.0));
}

TEST(HalfPlaneAngle, IsTheLibrarysArcTangentOverTheHalfPlane)
{
    // Directions all round the half plane, at lengths far apart, and the narrow angles a bend's
    // link turns mostly meet.
    std::mt19937_64 random(20261218);
    std::uniform_real_distribution<double> angle(0.0, 3.141592653589793), exponent(-100.0, 100.0),
        narrow(-12.0, 0.0);
    double worst = 0.0;
    for (int i = 0; i < 200000; ++i) {
        const double a = i % 4 == 3 ? std::pow(10.0, narrow(random)) : angle(random);
        const double length = std::pow(10.0, exponent(random));
        const double s = std::fabs(std::sin(a)) * length, c = std::cos(a) * length;
        const double expected = std::atan2(s, c);
        const double apart = ulpsApart(sweepmath::halfPlaneAngle(s, c), expected);
        worst = std::max(worst, apart);
        ASSERT_LE(apart, 2.0) << "s " << s << ", c " << c;
    }
    RecordProperty("worst_ulps", std::to_string(worst));
}
