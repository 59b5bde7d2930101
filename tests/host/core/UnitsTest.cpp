/*
 * Checks how time, distance and angle values convert, compare and add up, and pins a few facts
 * about boxes, spaces and colours. Conversions with explicit units depend on nothing but their
 * arguments. The UI unit checks change static settings that later conversions and unit-less
 * constructors read, so the order of statements inside those tests matters. The fixture puts the
 * settings back afterwards, which lets the next test start from film, centimetres and degrees.
 */
#include <maya/MAngle.h>
#include <maya/MBoundingBox.h>
#include <maya/MColor.h>
#include <maya/MDistance.h>
#include <maya/MSpace.h>
#include <maya/MTime.h>

#include <gtest/gtest.h>

namespace {
// Restores the UI units a test changes.
class UnitsTest : public ::testing::Test {
protected:
    // GoogleTest runs this even when a fatal assertion ends the test early, so a changed unit does
    // not leak into the next test.
    void TearDown() override
    {
        MTime::setUIUnit(MTime::kFilm);
        MDistance::setUIUnit(MDistance::kCentimeters);
        MAngle::setUIUnit(MAngle::kDegrees);
    }
};
} // namespace

TEST_F(UnitsTest, TimeConvertsBetweenFilmNtscAndSeconds)
{
    struct Case {
        double value;
        MTime::Unit from;
        MTime::Unit to;
        double expected;
    };
    // The expected numbers follow from units per second: one film frame is 1/24 s, and 1/24 x 30
    // gives 1.25 NTSC frames.
    const Case cases[] = {
        {24, MTime::kFilm, MTime::kSeconds, 1.0},
        {1, MTime::kSeconds, MTime::kFilm, 24.0},
        {1, MTime::kSeconds, MTime::kNTSCFrame, 30.0},
        {24, MTime::kFilm, MTime::kNTSCFrame, 30.0},
        {30, MTime::kNTSCFrame, MTime::kFilm, 24.0},
        {1, MTime::kFilm, MTime::kNTSCFrame, 1.25},
        {45, MTime::kNTSCFrame, MTime::kSeconds, 1.5},
        {-12, MTime::kFilm, MTime::kSeconds, -0.5},
        {1, MTime::kSeconds, MTime::kPALFrame, 25.0},
        {1, MTime::kSeconds, MTime::kMilliseconds, 1000.0},
        {90, MTime::kMinutes, MTime::kHours, 1.5},
        {1, MTime::kSeconds, MTime::kGames, 15.0},
        {1, MTime::kSeconds, MTime::kShowScan, 48.0},
        {7.25, MTime::kFilm, MTime::kFilm, 7.25},
    };
    for (const Case& c : cases) {
        const MTime t(c.value, c.from);
        // The stored value must come back exactly, while a converted one may carry rounding and
        // gets the looser comparison.
        EXPECT_EQ(t.value(), c.value);
        EXPECT_EQ(t.unit(), c.from);
        EXPECT_DOUBLE_EQ(t.as(c.to), c.expected) << c.value << " in unit " << c.from << " as unit " << c.to;
    }
    // An invalid target unit gives 0 instead of the unconverted value.
    EXPECT_EQ(MTime(1, MTime::kSeconds).as(MTime::kInvalid), 0.0);
}

TEST_F(UnitsTest, TimeArithmeticComparisonAndUiUnit)
{
    EXPECT_EQ(MTime(24, MTime::kFilm), MTime(1, MTime::kSeconds));
    // Equality compares durations, not raw numbers: 24/24 s equals 30/30 s.
    EXPECT_EQ(MTime(24, MTime::kFilm), MTime(30, MTime::kNTSCFrame));
    EXPECT_LT(MTime(23, MTime::kFilm), MTime(1, MTime::kSeconds));
    EXPECT_NE(MTime(1, MTime::kFilm), MTime(1, MTime::kNTSCFrame));
    // The sum takes the unit of the left operand: 1 s becomes 24 film frames, and 10 + 24 = 34.
    const MTime sum = MTime(10, MTime::kFilm) + MTime(1, MTime::kSeconds);
    EXPECT_EQ(sum.unit(), MTime::kFilm);
    EXPECT_EQ(sum.value(), 34.0);
    // A plain number is added in the time's own unit, whatever the UI unit is.
    EXPECT_EQ((MTime(10, MTime::kNTSCFrame) + 2.0).value(), 12.0);
    EXPECT_EQ((MTime(1, MTime::kSeconds) - MTime(12, MTime::kFilm)).value(), 0.5);

    EXPECT_EQ(MTime::uiUnit(), MTime::kFilm);
    EXPECT_EQ(MTime(1.0, MTime::kSeconds).as(MTime::uiUnit()), 24.0);
    EXPECT_TRUE(MTime::setUIUnit(MTime::kNTSCFrame));
    EXPECT_EQ(MTime(1.0, MTime::kSeconds).as(MTime::uiUnit()), 30.0);
    // Without a unit argument the constructor uses the current UI unit, so this holds only after
    // the switch to NTSC above.
    EXPECT_EQ(MTime(5.0).unit(), MTime::kNTSCFrame);
    // A refused unit must leave the previous setting in place.
    EXPECT_FALSE(MTime::setUIUnit(MTime::kLast));
    EXPECT_EQ(MTime::uiUnit(), MTime::kNTSCFrame);
}

TEST_F(UnitsTest, DistanceAndAngleFollowTheUiUnit)
{
    // Centimetres are the internal unit, so the value passes through unchanged until the UI unit
    // becomes metres (2.5 x 100 = 250).
    EXPECT_EQ(MDistance::uiToInternal(2.5), 2.5);
    EXPECT_TRUE(MDistance::setUIUnit(MDistance::kMeters));
    EXPECT_DOUBLE_EQ(MDistance::uiToInternal(2.5), 250.0);
    EXPECT_DOUBLE_EQ(MDistance::internalToUI(250.0), 2.5);
    EXPECT_EQ(MDistance::uiToInternal(0.0), 0.0);
    EXPECT_TRUE(MDistance::setUIUnit(MDistance::kInches));
    EXPECT_DOUBLE_EQ(MDistance::uiToInternal(1.0), 2.54);
    EXPECT_FALSE(MDistance::setUIUnit(MDistance::kInvalid));
    EXPECT_DOUBLE_EQ(MDistance(1, MDistance::kFeet).asInches(), 12.0);
    EXPECT_DOUBLE_EQ(MDistance(3, MDistance::kKilometers).asMeters(), 3000.0);

    EXPECT_DOUBLE_EQ(MAngle(180, MAngle::kDegrees).asRadians(), M_PI);
    EXPECT_DOUBLE_EQ(MAngle(1, MAngle::kDegrees).asAngMinutes(), 60.0);
    EXPECT_DOUBLE_EQ(MAngle::uiToInternal(90.0), M_PI / 2);
}

TEST(MBoundingBox, CornersInAnyOrderAndEmptyBoxes)
{
    MBoundingBox box(MPoint(1, -1, 2), MPoint(-1, 1, -2));
    // The corners are mixed on purpose: the first has the larger x and z but the smaller y, so
    // minimum and maximum must be taken per axis.
    EXPECT_EQ(box.min(), MPoint(-1, -1, -2));
    EXPECT_EQ(box.max(), MPoint(1, 1, 2));
    EXPECT_EQ(box.depth(), 4.0);
    EXPECT_TRUE(box.contains(MPoint(0, 0, 0)));
    EXPECT_FALSE(box.contains(MPoint(0, 0, 2.5)));

    MBoundingBox empty;
    EXPECT_TRUE(empty.isEmpty());
    EXPECT_FALSE(empty.contains(MPoint::origin));
    EXPECT_EQ(empty.width(), 0.0);
    // The first point replaces the empty state. If the origin were counted in, the centre would be
    // (1.5, 1.5, 1.5).
    empty.expand(MPoint(3, 3, 3));
    EXPECT_FALSE(empty.isEmpty());
    EXPECT_EQ(empty.center(), MPoint(3, 3, 3));

    MMatrix move;
    // Points are row vectors, so the translation sits in the fourth row.
    move[3][0] = 10;
    box.transformUsing(move);
    EXPECT_EQ(box.center(), MPoint(10, 0, 0));

    EXPECT_EQ(MSpace::kObject, 2);
    EXPECT_EQ(MSpace::kWorld, 4);
    EXPECT_EQ(MColor(0.5f, 0, 0).a, 1.0f);
}
