// The explosive marker: no compute, a box of 1.5 UI units each way, circles from +x or +y.
#include "explosives/ZqExplosiveLocator.h"

#include <maya/MDataBlock.h>
#include <maya/MDistance.h>
#include <maya/MPlug.h>

#include <gtest/gtest.h>

namespace {

TEST(ExplosiveLocator, AnswersNoComputeAndScalesItsBoxWithTheUiUnit)
{
    ZqExplosiveLocator marker;
    MDataBlock block(nullptr);
    EXPECT_EQ(marker.compute(MPlug(), block), MStatus(MS::kUnknownParameter));
    EXPECT_TRUE(marker.isBounded());
    EXPECT_TRUE(marker.boundingBox().max().isEquivalent(MPoint(1.5, 1.5, 1.5)));
    EXPECT_TRUE(marker.boundingBox().min().isEquivalent(MPoint(-1.5, -1.5, -1.5)));

    const MDistance::Unit saved = MDistance::uiUnit();
    MDistance::setUIUnit(MDistance::kMeters);
    EXPECT_TRUE(marker.boundingBox().max().isEquivalent(MPoint(150, 150, 150)));
    MDistance::setUIUnit(saved);
}

TEST(ExplosiveLocator, CirclesStartOnTheirFirstAxisAndTurnTowardsTheSecond)
{
    ZqExplosiveLocator marker;
    ASSERT_EQ(marker.segmentCount, 100);
    ASSERT_EQ(marker.cosineTable.length(), 100u);
    ASSERT_EQ(marker.sineTable.length(), 100u);
    EXPECT_FLOAT_EQ(marker.cosineTable[0], 1.0f);
    EXPECT_FLOAT_EQ(marker.sineTable[0], 0.0f);
    EXPECT_GT(marker.sineTable[1], 0.0f);
    EXPECT_NEAR(marker.sineTable[25], 1.0f, 1e-7);
}

} // namespace
