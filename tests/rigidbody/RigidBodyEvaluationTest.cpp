#include "RigidBodyFixture.h"

#include <cmath>

TEST_F(RigidBodyScene, NoGeometryPublishesSettingsAndStandsInAsABox)
{
    ok("setAttr rb.Density 3");
    const ZqRigidBodyData d = published();
    EXPECT_FALSE(d.valid);
    EXPECT_EQ(d.pointCount, 0);
    EXPECT_EQ(d.hullCount, 0);
    EXPECT_EQ(d.hulls.length(), 0u);
    EXPECT_FLOAT_EQ(d.density, 3.0f);
    // A hull needs points: without any the body stands in as a box, and the user hears why.
    EXPECT_EQ(d.standInOption, ZqRigidBodyNode::kBox);
    EXPECT_NE(warnings.find("no usable geometry"), std::string::npos) << warnings;
}

TEST_F(RigidBodyScene, TwoMeshesMergeWithConnectsIntoTheMergedPoints)
{
    ok("polyCube -ch 0 -n a");                      // 8 points, 6 quads
    ok("polyPlane -ch 0 -sx 2 -sy 1 -n b");         // 6 points, 2 quads
    link("a", 0);
    link("b", 1);
    const ZqRigidBodyData d = published();
    ASSERT_TRUE(d.valid);
    EXPECT_EQ(d.pointCount, 14);
    EXPECT_EQ(d.points.length(), 14u);
    EXPECT_EQ(d.polygonCount, 8);
    ASSERT_EQ(d.hulls.length(), 2u);
    EXPECT_EQ(d.hulls.at(0).points.length(), 8u);
    EXPECT_EQ(d.hulls.at(1).points.length(), 6u);
    // Each hull keeps its own indices; the merged connects of the second shape point past the first.
    int hullMin = 100;
    for (std::size_t i = 0; i < d.hulls.at(1).polygonConnects.length(); ++i)
        hullMin = std::min(hullMin, d.hulls.at(1).polygonConnects.at(i));
    EXPECT_EQ(hullMin, 0);
    for (unsigned i = 24; i < d.polygonConnects.length(); ++i) {
        EXPECT_GE(d.polygonConnects[i], 8);
        EXPECT_LT(d.polygonConnects[i], 14);
    }
    for (std::size_t h = 0; h < 2; ++h)
        EXPECT_EQ(d.hulls.at(h).triangleCount * 3, static_cast<int>(d.hulls.at(h).triangleIndices.length()));
    EXPECT_EQ(d.hulls.at(0).triangleCount, 12);
    EXPECT_EQ(d.hulls.at(1).triangleCount, 4);
}

TEST_F(RigidBodyScene, HullCheckFallsBackToBoxOutsideFiveTo255Points)
{
    struct Case
    {
        const char* command;
        int points;
        short expected;
    } cases[] = {
        {"polyPlane -ch 0 -sx 1 -sy 1 -n s", 4, ZqRigidBodyNode::kBox},
        {"polyPlane -ch 0 -sx 4 -sy 1 -n s", 10, ZqRigidBodyNode::kHull},
        {"polyPlane -ch 0 -sx 15 -sy 15 -n s", 256, ZqRigidBodyNode::kBox},
        {"polyPlane -ch 0 -sx 14 -sy 16 -n s", 255, ZqRigidBodyNode::kHull},
    };
    for (const Case& c : cases) {
        SetUp();
        ok(c.command);
        link("s", 0);
        const ZqRigidBodyData d = published();
        EXPECT_EQ(d.pointCount, c.points) << c.command;
        EXPECT_EQ(d.standInOption, c.expected) << c.command;
    }
}

TEST_F(RigidBodyScene, SparseShapeElementsAreAllRead)
{
    ok("polyCube -ch 0 -n a");
    ok("polyCube -ch 0 -n b");
    link("a", 0);
    link("b", 5);
    const ZqRigidBodyData d = published();
    EXPECT_EQ(d.hullCount, 2);
    EXPECT_EQ(d.pointCount, 16);
    EXPECT_TRUE(d.hulls.at(1).valid);
    EXPECT_EQ(d.standInOption, ZqRigidBodyNode::kHull);
}

TEST_F(RigidBodyScene, HeightFieldJitterMovesAlongNormalsAndRepeats)
{
    ok("polyPlane -ch 0 -sx 3 -sy 3 -n p");
    link("p", 0);
    const ZqRigidBodyData flat = published();
    ok("setAttr rb.StandInOption 1");
    ok("setAttr rb.HeightFieldRandom 0.2");
    ok("setAttr rb.ResetFlag 1");
    ok("currentTime 2");
    ok("currentTime 1");  // back at the animation start: resets
    const ZqRigidBodyData first = published();
    ASSERT_EQ(first.points.length(), flat.points.length());
    bool moved = false;
    for (unsigned j = 0; j < first.points.length(); ++j) {
        const MVector delta = first.points[j] - flat.points[j];
        // The plane's normals are +Y: only y moves, by an amount in (-0.1, 0.1].
        EXPECT_NEAR(delta.x, 0.0, 1e-6);
        EXPECT_NEAR(delta.z, 0.0, 1e-6);
        EXPECT_GT(delta.y, -0.1 - 1e-6);
        EXPECT_LE(delta.y, 0.1 + 1e-6);
        moved = moved || std::fabs(delta.y) > 1e-4;
    }
    EXPECT_TRUE(moved);
    ok("currentTime 2");
    ok("currentTime 1");
    const ZqRigidBodyData again = published();
    for (unsigned j = 0; j < first.points.length(); ++j)
        EXPECT_EQ(again.points[j], first.points[j]) << j;
}

TEST_F(RigidBodyScene, InheritedMotionFollowsTheTransform)
{
    ok("polyCube -ch 0 -n a");
    link("a", 0);
    ok("setAttr rb.InheritLocalMotion 0.5");
    ZqRigidBodyData d = published();
    EXPECT_EQ(d.inheritedVelocity, MVector::zero);  // the reset evaluation inherits nothing

    ok("currentTime 2");
    ok("setAttr a.translateX 1");
    d = published();
    EXPECT_NEAR(d.inheritedVelocity.x, 0.5, 1e-9);
    EXPECT_NEAR(d.inheritedVelocity.y, 0.0, 1e-9);

    ok("setAttr a.rotateX 5.729577951308232");  // 0.1 radian
    d = published();
    EXPECT_NEAR(d.inheritedVelocity.x, 0.0, 1e-9);
    EXPECT_NEAR(d.inheritedAngularVelocity.x, 1.2, 1e-6);  // 0.5 * 24 fps * 0.1
    EXPECT_NEAR(d.inheritedAngularVelocity.y, 0.0, 1e-9);
}

TEST_F(RigidBodyScene, ResetsOnFirstEvaluationAtTheStartAndAfterUnblocking)
{
    ok("polyCube -ch 0 -n a");
    link("a", 0);
    ok("setAttr rb.RigidBodyID 999");
    ok("currentTime 3");  // the first evaluation resets whatever the time
    ZqRigidBodyData d = published();
    const int number = plug("rb.RigidBodyID").asInt();
    EXPECT_NE(number, 999);
    EXPECT_EQ(d.bodyId, number);
    EXPECT_EQ(d.pointCount, 8);

    // Geometry changes reach the record only at a reset.
    ok("setAttr rb.ResetFlag 0");
    ok("disconnectAttr aShape.message rb.GeometryShape[0].GeometryShapeMsg");
    ok("currentTime 1");
    EXPECT_EQ(published().pointCount, 8);
    ok("setAttr rb.ResetFlag 1");
    ok("currentTime 2");
    ok("currentTime 1");
    EXPECT_EQ(published().pointCount, 0);

    ok("connectAttr aShape.message rb.GeometryShape[0].GeometryShapeMsg");
    ok("setAttr rb.ResetFlag 0");
    ok("setAttr rb.BlockFlag 1");
    ok("currentTime 4");
    d = published();
    EXPECT_FALSE(d.valid);
    EXPECT_EQ(d.pointCount, 0);
    ok("setAttr rb.BlockFlag 0");
    ok("currentTime 5");
    EXPECT_EQ(published().pointCount, 8);  // the first evaluation after unblocking resets
}
