// Moving Euler angles by whole turns towards a target: the turn count is right on either side of
// the half turn, for either sign, and far beyond what a 32-bit count holds; angles that are not
// finite come through as they are given.
#include <maya/MEulerRotation.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {
constexpr double kTurn = 2.0 * M_PI;

TEST(MEulerRotationCut, EachAngleTakesTheNumberOfTurnsThatBringsItNearest)
{
    struct Case {
        const char* name;
        double value;
        double turns;   // whole turns between value and target
        double offset;  // the target's remainder, within half a turn
    };
    const Case cases[] = {
        {"same place", 0.3, 0.0, 0.0},
        {"a little past", 0.3, 0.0, 0.2},
        {"just under half a turn above", 0.3, 2.0, M_PI - 0.01},
        {"just under half a turn below", 0.3, 2.0, -(M_PI - 0.01)},
        {"just under half a turn below, negative turns", -0.3, -5.0, -(M_PI - 0.01)},
        {"just under half a turn above, negative turns", -0.3, -5.0, M_PI - 0.01},
        {"one turn down from a negative value", -2.9, -1.0, 0.4},
        {"more turns than 32 bits count", 0.7, 3.0e9, -1.0},
        {"as many the other way", 0.7, -3.0e9, 1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const double target = c.value + c.turns * kTurn + c.offset;
        const double expected = c.value + c.turns * kTurn;
        // Far from the target the error of the sums grows with it; it stays far below a turn.
        const double tolerance = 1e-12 * std::max(1.0, std::fabs(target)) * 8;
        const MEulerRotation cut = MEulerRotation(c.value, -c.value, c.value).closestCut(
            MEulerRotation(target, -target, target));
        EXPECT_NEAR(cut.x, expected, tolerance);
        EXPECT_NEAR(cut.y, -expected, tolerance);
        EXPECT_NEAR(cut.z, expected, tolerance);
        // Of the rotation and its alternate, the solution nearest a target that is the rotation
        // itself moved by whole turns is that rotation moved by the same turns.
        const MEulerRotation solution =
            MEulerRotation(c.value, 0.2, 0.1).closestSolution(MEulerRotation(expected, 0.2, 0.1));
        EXPECT_NEAR(solution.x, expected, tolerance);
        EXPECT_NEAR(solution.y, 0.2, 1e-12);
        EXPECT_NEAR(solution.z, 0.1, 1e-12);
    }
}

TEST(MEulerRotationCut, AnglesThatAreNotFiniteStayNotFinite)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const MEulerRotation fromNan = MEulerRotation(nan, 0.5, 0.5).closestCut(MEulerRotation(0.0, 0.5 + kTurn, 0.5));
    EXPECT_TRUE(std::isnan(fromNan.x));
    EXPECT_NEAR(fromNan.y, 0.5 + kTurn, 1e-12) << "the finite angles are still cut";
    EXPECT_DOUBLE_EQ(fromNan.z, 0.5);
    const MEulerRotation towardsInf = MEulerRotation(0.5, 0.5, 0.5).closestCut(MEulerRotation(inf, 0.5, 0.5));
    EXPECT_FALSE(std::isfinite(towardsInf.x));
    EXPECT_DOUBLE_EQ(towardsInf.y, 0.5);
}

} // namespace
