/*
 * Checks how the bake record starts, clears and copies. One helper puts something in each list and
 * setting, and another expects the whole debris and slab part to be empty, so a field missed by
 * clear() shows up. The settings made by the producer lie outside that second helper because they
 * must survive a clear.
 */
#include "foundation/BakeData.h"
#include "core/kxArrayAccess.h"

#include <gtest/gtest.h>

namespace {

// Describes one piece made of a single triangle, with counts that agree with the lists: 3 points,
// 1 polygon, 3 connects and 3 UVs. A new list in the record needs an entry here and in
// expectDebrisSectionEmpty; without one here, the clear test would pass for a list that was empty
// all along.
void fill(BakeData& bake)
{
    bake.damageSwitches[0] = 1;
    bake.damageSwitches[1] = 2;
    bake.profilePointCount = 7;
    bake.pathSampleCount = 30;
    bake.pieceCount = 1;
    bake.positions.append(MFloatVector(1.0f, 2.0f, 3.0f));
    bake.rotations.append(MFloatVector(0.1f, 0.2f, 0.3f));
    bake.eventCounts.append(0);
    bake.debrisTypes.append(1);
    bake.pieceIds.append(0);
    bake.birthTimes.append(4.0);
    bake.pointCounts.append(3);
    bake.polygonCounts.append(1);
    bake.uvCounts.append(3);
    bake.centreU.append(0.5f);
    bake.centreV.append(0.25f);
    bake.pivots.append(MFloatVector(1.0f, 1.0f, 1.0f));
    // Point k has k as its x coordinate, so the three entries differ and a wrong order would show
    // when a copy is compared.
    for (int k = 0; k < 3; ++k) {
        bake.points.append(MPoint(k, 0.0, 0.0));
        bake.restPoints.append(MPoint(k, 1.0, 0.0));
        bake.normals.append(MVector(0.0, 1.0, 0.0));
        bake.polygonConnects.append(k);
        bake.uValues.append(0.1f * k);
        bake.vValues.append(0.2f * k);
        bake.uvIds.append(k);
    }
    bake.polygonVertexCounts.append(3);
    bake.faceTypes.append(0);
    bake.uvFaceCounts.append(3);
    bake.hasSlabMesh = true;
    bake.slabFaceIds.append(12);
    bake.slabFaceVisible.append(1);
    bake.slabFaceTypes.append(3);
    bake.slabPoints.append(MPoint(5.0, 5.0, 5.0));
    bake.slabNormals.append(MVector(0.0, 0.0, 1.0));
}

// Used for both a new and a cleared object, so the two states must match. The damage switches,
// profile point count and path sample count are left to the callers, since they are zero in a new
// object but kept by clear().
void expectDebrisSectionEmpty(const BakeData& bake)
{
    EXPECT_EQ(bake.pieceCount, 0);
    EXPECT_EQ(bake.positions.length(), 0u);
    EXPECT_EQ(bake.rotations.length(), 0u);
    EXPECT_EQ(bake.eventCounts.length(), 0u);
    EXPECT_EQ(bake.debrisTypes.length(), 0u);
    EXPECT_EQ(bake.pieceIds.length(), 0u);
    EXPECT_EQ(bake.birthTimes.length(), 0u);
    EXPECT_EQ(bake.pointCounts.length(), 0u);
    EXPECT_EQ(bake.polygonCounts.length(), 0u);
    EXPECT_EQ(bake.uvCounts.length(), 0u);
    EXPECT_EQ(bake.centreU.length(), 0u);
    EXPECT_EQ(bake.centreV.length(), 0u);
    EXPECT_EQ(bake.pivots.length(), 0u);
    EXPECT_EQ(bake.points.length(), 0u);
    EXPECT_EQ(bake.restPoints.length(), 0u);
    EXPECT_EQ(bake.polygonVertexCounts.length(), 0u);
    EXPECT_EQ(bake.polygonConnects.length(), 0u);
    EXPECT_EQ(bake.faceTypes.length(), 0u);
    EXPECT_EQ(bake.normals.length(), 0u);
    EXPECT_EQ(bake.uValues.length(), 0u);
    EXPECT_EQ(bake.vValues.length(), 0u);
    EXPECT_EQ(bake.uvFaceCounts.length(), 0u);
    EXPECT_EQ(bake.uvIds.length(), 0u);
    EXPECT_FALSE(bake.hasSlabMesh);
    EXPECT_EQ(bake.slabFaceIds.length(), 0u);
    EXPECT_EQ(bake.slabFaceVisible.length(), 0u);
    EXPECT_EQ(bake.slabFaceTypes.length(), 0u);
    EXPECT_EQ(bake.slabPoints.length(), 0u);
    EXPECT_EQ(bake.slabNormals.length(), 0u);
}

}  // namespace

TEST(BakeData, NewObjectIsEmptyWithZeroSettings)
{
    BakeData bake;
    expectDebrisSectionEmpty(bake);
    EXPECT_EQ(bake.damageSwitches[0], 0);
    EXPECT_EQ(bake.damageSwitches[1], 0);
    EXPECT_EQ(bake.profilePointCount, 0);
    EXPECT_EQ(bake.pathSampleCount, 0);
    // The size increment is how many elements a Maya array reserves at a time as it grows. It
    // affects only reallocation, not length, so the lists are still empty here.
    EXPECT_EQ(bake.positions.sizeIncrement(), 200u);
    EXPECT_EQ(bake.debrisTypes.sizeIncrement(), 50u);
    EXPECT_EQ(bake.slabPoints.sizeIncrement(), 100u);
}

TEST(BakeData, ClearEmptiesBothSectionsButKeepsProducerSettings)
{
    BakeData bake;
    fill(bake);
    EXPECT_EQ(bake.clear(), MS::kSuccess);
    expectDebrisSectionEmpty(bake);
    // The values given by fill() are still there, so a producer can clear and refill the record
    // without setting these four numbers again.
    EXPECT_EQ(bake.damageSwitches[0], 1);
    EXPECT_EQ(bake.damageSwitches[1], 2);
    EXPECT_EQ(bake.profilePointCount, 7);
    EXPECT_EQ(bake.pathSampleCount, 30);
}

TEST(BakeData, CopyIsDeepAndIndependent)
{
    BakeData source;
    fill(source);
    BakeData target;
    target.copyFrom(source);

    EXPECT_EQ(target.damageSwitches[1], 2);
    EXPECT_EQ(target.profilePointCount, 7);
    EXPECT_EQ(target.pathSampleCount, 30);
    EXPECT_EQ(target.pieceCount, 1);
    EXPECT_TRUE(target.hasSlabMesh);
    EXPECT_EQ(target.positions, source.positions);
    EXPECT_EQ(target.birthTimes, source.birthTimes);
    EXPECT_EQ(target.points, source.points);
    EXPECT_EQ(target.uvIds, source.uvIds);
    EXPECT_EQ(target.slabFaceTypes, source.slabFaceTypes);
    EXPECT_EQ(target.slabNormals, source.slabNormals);

    // The DebrisEmit node writes poses into its input object in place: the copy must not see it.
    source.positions[0] = MFloatVector(9.0f, 9.0f, 9.0f);
    // The write above catches a copy that shares elements with its source, and this clear catches
    // one that shares the list itself. Either would change what the target holds.
    source.clear();
    EXPECT_EQ(target.pieceCount, 1);
    EXPECT_EQ(target.positions[0], MFloatVector(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(target.points.length(), 3u);
    EXPECT_EQ(target.slabPoints.length(), 1u);
}
