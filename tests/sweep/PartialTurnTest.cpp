// The rail's partial turns are worked out with short series instead of the maths library: they
// must stay the turn the quaternion from the two directions and the fraction gives, over every
// kind of angle (small, obtuse, almost opposite) and fraction (none, tiny, whole, beyond whole,
// backwards).
#include "sweep/PartialTurn.h"

#include <maya/MQuaternion.h>

#include <gtest/gtest.h>

#include <cmath>

TEST(PartialTurn, AngleIsTheArcTangentOnEveryBranch)
{
    // Below and above tan(pi/8), below and above the diagonal, on both sides of a right angle,
    // and at the ends of [0, pi].
    for (double degrees = 0.0; degrees <= 180.0; degrees += 0.37) {
        const double t = degrees * M_PI / 180.0;
        for (double length : {1e-6, 1.0, 250.0}) {
            const double s = std::fabs(std::sin(t)) * length, c = std::cos(t) * length;
            SCOPED_TRACE(testing::Message() << "s " << s << " c " << c);
            EXPECT_NEAR(sweepturn::angleOf(s, c), std::atan2(s, c), 4e-16 * std::max(1.0, std::atan2(s, c)));
        }
    }
    EXPECT_EQ(sweepturn::angleOf(0.0, 1.0), 0.0);
    EXPECT_NEAR(sweepturn::angleOf(1.0, 0.0), M_PI / 2, 1e-16);
    EXPECT_NEAR(sweepturn::angleOf(0.0, -3.0), M_PI, 1e-15);
}

TEST(PartialTurn, SineAndCosineOfTheHalfAngle)
{
    for (double h = -1.0; h <= 1.0; h += 0.0013) {
        double s = 0.0, c = 0.0;
        sweepturn::sinCos(h, s, c);
        EXPECT_NEAR(s, std::sin(h), 2e-16) << h;
        EXPECT_NEAR(c, std::cos(h), 2e-16) << h;
    }
    for (double h : {0.25, -0.25, 0.2499999, 3.0, -40.0, 1e-300}) {
        double s = 0.0, c = 0.0;
        sweepturn::sinCos(h, s, c);
        EXPECT_NEAR(s, std::sin(h), 2e-16) << h;
        EXPECT_NEAR(c, std::cos(h), 2e-16) << h;
    }
}

TEST(PartialTurn, IsTheQuaternionsTurn)
{
    struct Case {
        const char* what;
        MVector a, b;
    };
    const Case cases[] = {
        {"a small angle off every axis", MVector(0.045, 0.001, 0.002), MVector(0.046, 0.3, -0.01)},
        {"a right angle", MVector(1, 0, 0), MVector(0, 0, 2)},
        {"obtuse", MVector(1, 2, 3), MVector(-3, 0.5, -1)},
        {"almost opposite", MVector(1, 0, 0), MVector(-1, 1e-6, 2e-6)},
        {"almost along", MVector(0, 1, 0), MVector(1e-9, 1, 0)},
        {"long and short", MVector(300, -20, 5), MVector(0.001, 0.002, -0.0005)},
    };
    for (const Case& c : cases) {
        for (double factor : {0.0, 1e-4, 0.002, 0.3, 0.5, 1.0, 1.7, -0.4, 12.0}) {
            SCOPED_TRACE(testing::Message() << c.what << ", factor " << factor);
            const MMatrix turn = sweepturn::partialTurn(c.a, c.b, factor);
            const MMatrix expected = MQuaternion(c.a, c.b, factor).asMatrix();
            for (int i = 0; i < 4; ++i)
                for (int j = 0; j < 4; ++j)
                    EXPECT_NEAR(turn[i][j], expected[i][j], 1e-12) << i << ", " << j;
        }
    }
}

TEST(PartialTurn, NoTurnWithoutADirectionOrAnAngle)
{
    for (const auto& pair : {std::make_pair(MVector(0, 0, 0), MVector(1, 0, 0)),
                             std::make_pair(MVector(1, 2, 3), MVector(0, 0, 0)),
                             std::make_pair(MVector(1, 2, 3), MVector(2, 4, 6))})
        EXPECT_TRUE(sweepturn::partialTurn(pair.first, pair.second, 0.6) == MMatrix());
    // Opposite directions turn as the quaternion chooses.
    const MMatrix opposite = sweepturn::partialTurn(MVector(0, 0, 1), MVector(0, 0, -1), 0.5);
    EXPECT_TRUE(opposite.isEquivalent(MQuaternion(MVector(0, 0, 1), MVector(0, 0, -1), 0.5).asMatrix(), 1e-12));
}
