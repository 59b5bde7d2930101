/*
 * Pins down what each kind of copy and reset carries over in the rigid-body and constraint
 * records. filledBody supplies a body with values away from their defaults. copyFrom takes its
 * geometry, hulls and settings, copyParameters takes settings and motion but leaves the target its
 * own body, and reset drops geometry and hulls while the settings stay. In each case hullCount
 * must agree with the length of hulls. ZqConstraintData has a single copy, which takes its arrays
 * and raw setting slots by value.
 */
#include "foundation/ZqConstraintData.h"
#include "core/kxArrayAccess.h"
#include "foundation/ZqRigidBodyData.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// The points lie at x = 0, 1, 2 and so on. Their number identifies a hull, so the tests can tell
// which one they got after a copy.
ZqHullActorModel hullOf(int points)
{
    ZqHullActorModel m;
    m.valid = true;
    for (int k = 0; k < points; ++k)
        m.points.append(Zq::ZqPoint<float>(float(k), 0.0f, 0.0f));
    return m;
}

// A body with geometry, three convex parts and every group of settings away from its default.
ZqRigidBodyData filledBody()
{
    ZqRigidBodyData b;
    b.geometryName = "pCube1";
    b.bodyId = 9;
    b.valid = true;
    b.state = 3;
    b.pointCount = 2;
    b.points.append(MPoint(1.0, 0.0, 0.0));
    b.points.append(MPoint(0.0, 1.0, 0.0));
    b.polygonCount = 1;
    // One polygon with two corners would not make a face, but the count agrees with the two
    // connects, and these tests merely copy or empty the lists.
    b.polygonCounts.append(2);
    b.polygonConnects.append(0);
    b.polygonConnects.append(1);
    b.outTranslation = MVector(1.0, 1.0, 1.0);
    b.glueVelocity = MVector(0.0, 2.0, 0.0);
    b.inheritedVelocity = MVector(0.0, 0.0, 4.0);
    b.density = 3.0f;
    b.bounciness = 0.9f;
    b.linearDamping = 0.2f;
    b.solverIterations = 12;
    b.external = true;
    b.maxLinearVelocity = 100.0f;
    b.centreOfMassFlag = true;
    // Each of the three matrices is changed in a different element, so a copy that mixed them up
    // would show. Row 3 is translation: 5 along x for the pivot, 6 along y for the geometry.
    b.pivotMatrix(3, 0) = 5.0;
    b.geometryMatrix(3, 1) = 6.0;
    b.standInMatrix(0, 0) = 2.0;
    b.hullCount = 3;
    // Hulls of 1, 2 and 3 points, so a copy has to keep their order as well as their number.
    for (int k = 1; k <= 3; ++k)
        b.hulls.append(hullOf(k));
    b.enabled = true;
    b.standInOption = 2;
    b.sphereRadius = 1.5f;
    b.force = MFloatVector(0.0f, -9.8f, 0.0f);
    b.snapTorque = MFloatVector(1.0f, 0.0f, 0.0f);
    b.chordStart = MPoint(-1.0, 0.0, 0.0);
    b.snapOption = 2;
    b.snapTime = 1.25;
    b.solverOption = 1;
    b.tensile = 0.75;
    b.inheritedRotation = 0.5;
    b.solverDelay = 2;
    b.inheritLocalMotion = 0.25;
    b.btTorqueMode = 3;
    b.outMomentum = MFloatVector(1.0f, 2.0f, 3.0f);
    return b;
}

}  // namespace

TEST(ZqRigidBodyData, NewObjectHasTheDocumentedDefaults)
{
    ZqRigidBodyData b;
    EXPECT_FALSE(b.valid);
    EXPECT_EQ(b.state, 0);
    EXPECT_EQ(b.density, 10.0f);
    EXPECT_EQ(b.dynamicFriction, 0.5f);
    EXPECT_EQ(b.staticFriction, 0.5f);
    EXPECT_EQ(b.bounciness, 0.5f);
    EXPECT_EQ(b.solverIterations, 4);
    EXPECT_FALSE(b.external);
    for (const MMatrix* m : {&b.pivotMatrix, &b.glueFrame, &b.geometryMatrix, &b.standInMatrix})
        EXPECT_EQ(*m, MMatrix::identity);
    EXPECT_EQ(b.hullCount, 0);
    EXPECT_TRUE(b.hulls.isEmpty());
    // The fourth component is 1 because these are positions; with 0 they would be directions and
    // ignore translation.
    EXPECT_EQ(b.forcePosition, MFloatPoint(0.0f, 0.0f, 0.0f, 1.0f));
    EXPECT_EQ(b.snapForcePosition, MFloatPoint(0.0f, 0.0f, 0.0f, 1.0f));
    EXPECT_EQ(b.centre, MPoint(0.0, 0.0, 0.0, 1.0));
    EXPECT_EQ(b.solverDelay, 0);
    EXPECT_EQ(b.outVelocity, MFloatVector());
}

TEST(ZqRigidBodyData, CopyFromIsDeepAndIndependent)
{
    ZqRigidBodyData source = filledBody();
    ZqRigidBodyData target;
    target.copyFrom(source);
    EXPECT_EQ(target.geometryName, "pCube1");
    EXPECT_EQ(target.bodyId, 9);
    EXPECT_EQ(target.state, 3);
    EXPECT_EQ(target.points, source.points);
    EXPECT_EQ(target.hullCount, 3);
    ASSERT_EQ(target.hulls.length(), 3u);
    EXPECT_EQ(target.hulls.at(2).points.length(), 3u);
    EXPECT_EQ(target.sphereRadius, 1.5f);
    EXPECT_EQ(target.chordStart, MPoint(-1.0, 0.0, 0.0));
    EXPECT_EQ(target.solverOption, 1);
    EXPECT_EQ(target.outMomentum, MFloatVector(1.0f, 2.0f, 3.0f));

    // The source is emptied and then given a single hull. If storage were shared, the target would
    // lose its two points and show one hull instead of three.
    source.reset();
    source.hulls.append(hullOf(1));
    EXPECT_EQ(target.points.length(), 2u);
    EXPECT_EQ(target.hulls.length(), 3u);
    EXPECT_EQ(target.hulls.at(0).points.length(), 1u);
}

// copyParameters gives one body's settings to another that keeps its name, id, geometry and hulls.
// The two groups below record on which side a field falls, so a field added to the copy belongs in
// the first group.
TEST(ZqRigidBodyData, CopyParametersTakesSettingsAndKeepsBodyAndHullsConsistent)
{
    const ZqRigidBodyData source = filledBody();
    ZqRigidBodyData target;
    target.geometryName = "piece7";
    target.bodyId = 1;
    // The target has one hull against the source's three, so taking hullCount without the list
    // would leave a 3 beside a list of one.
    target.hulls.append(hullOf(4));
    target.hullCount = 1;
    target.copyParameters(source);

    // Settings and motion come across.
    EXPECT_EQ(target.inheritedVelocity, MVector(0.0, 0.0, 4.0));
    EXPECT_EQ(target.density, 3.0f);
    EXPECT_EQ(target.bounciness, 0.9f);
    EXPECT_EQ(target.solverIterations, 12);
    EXPECT_TRUE(target.external);
    EXPECT_EQ(target.maxLinearVelocity, 100.0f);
    EXPECT_EQ(target.pivotMatrix(3, 0), 5.0);
    EXPECT_EQ(target.geometryMatrix(3, 1), 6.0);
    EXPECT_EQ(target.standInMatrix(0, 0), 2.0);
    EXPECT_TRUE(target.enabled);
    EXPECT_EQ(target.force, MFloatVector(0.0f, -9.8f, 0.0f));
    EXPECT_EQ(target.snapTorque, MFloatVector(1.0f, 0.0f, 0.0f));
    EXPECT_EQ(target.snapOption, 2);
    EXPECT_EQ(target.snapTime, 1.25);
    EXPECT_EQ(target.tensile, 0.75);
    EXPECT_EQ(target.inheritedRotation, 0.5);
    EXPECT_EQ(target.solverDelay, 2);
    EXPECT_EQ(target.inheritLocalMotion, 0.25);
    EXPECT_EQ(target.btTorqueMode, 3);
    EXPECT_EQ(target.outMomentum, MFloatVector(1.0f, 2.0f, 3.0f));

    // The body itself stays.
    EXPECT_EQ(target.geometryName, "piece7");
    EXPECT_EQ(target.bodyId, 1);
    // The source has valid set, state 3 and two points, so the defaults found here show that the
    // target kept its own values.
    EXPECT_FALSE(target.valid);
    EXPECT_EQ(target.state, 0);
    EXPECT_EQ(target.pointCount, 0);
    EXPECT_EQ(target.outTranslation, MVector());
    EXPECT_EQ(target.glueVelocity, MVector());
    EXPECT_FALSE(target.centreOfMassFlag);
    // The shape choice stays with the target even though standInMatrix comes across: the source
    // has option 2 and a radius of 1.5, and neither arrives.
    EXPECT_EQ(target.standInOption, 0);
    EXPECT_EQ(target.sphereRadius, 0.0f);
    EXPECT_EQ(target.chordStart, MPoint());
    EXPECT_EQ(target.solverOption, 0);

    // The count always describes the hull list it sits beside.
    EXPECT_EQ(target.hulls.length(), 1u);
    EXPECT_EQ(target.hullCount, static_cast<int>(target.hulls.length()));
}

// geometryName outlives the geometry it names, so a name does not show that points are present;
// valid and pointCount do. The matrices and the solver delay stay as well.
TEST(ZqRigidBodyData, ResetForgetsTheGeometryOnly)
{
    ZqRigidBodyData b = filledBody();
    b.reset();
    EXPECT_FALSE(b.valid);
    EXPECT_EQ(b.state, 0);
    EXPECT_EQ(b.pointCount, 0);
    EXPECT_EQ(b.points.length(), 0u);
    EXPECT_EQ(b.polygonCount, 0);
    EXPECT_EQ(b.polygonCounts.length(), 0u);
    EXPECT_EQ(b.polygonConnects.length(), 0u);
    EXPECT_EQ(b.hullCount, 0);
    EXPECT_TRUE(b.hulls.isEmpty());
    EXPECT_EQ(b.geometryName, "pCube1");
    EXPECT_EQ(b.density, 3.0f);
    EXPECT_EQ(b.bounciness, 0.9f);
    EXPECT_EQ(b.pivotMatrix(3, 0), 5.0);
    EXPECT_EQ(b.geometryMatrix(3, 1), 6.0);
    EXPECT_EQ(b.solverDelay, 2);
}

TEST(ZqConstraintData, NewRecordIsInactiveWithIdentityFrames)
{
    ZqConstraintData c;
    EXPECT_FALSE(c.active);
    EXPECT_TRUE(c.enabledByDefault);
    EXPECT_TRUE(c.constraintName.length() == 0);
    EXPECT_EQ(c.frameA, MMatrix::identity);
    EXPECT_EQ(c.frameB, MMatrix::identity);
    EXPECT_EQ(c.frameC, MMatrix::identity);
    EXPECT_EQ(c.anchorList.length(), 0u);
    EXPECT_EQ(c.pointList.length(), 0u);
    EXPECT_EQ(c.settings.group6Values[7], 0);
    EXPECT_EQ(c.settingExtra, 0);
}

TEST(ZqConstraintData, CopyTakesEveryFieldByValue)
{
    ZqConstraintData source;
    source.active = true;
    // active starts false and enabledByDefault starts true, so each is set to the opposite and a
    // copy that skipped either would be noticed.
    source.enabledByDefault = false;
    source.constraintName = "hinge1";
    source.jointType = 6;
    source.frameA(3, 0) = 1.0;
    source.bodyIdA = 3;
    source.bodyIdB = 4;
    source.breakModeB = 2;
    source.breakThreshold = 0.5f;
    source.jointFlags[1] = 1;
    source.axisD = MVector(0.0, 0.0, 1.0);
    source.anchorList.append(MFloatVector(1.0f, 0.0f, 0.0f));
    source.pointList.append(MFloatPoint(0.0f, 1.0f, 0.0f));
    source.settings.group1Flags[0] = true;
    // The negative value checks that the mode keeps its sign through the copy.
    source.settings.group4Modes[5] = -2;
    const float angle = 0.25f;
    // memcpy stores the float's bit pattern unchanged. Assigning 0.25 to an integer would convert
    // it to 0, and writing through a cast pointer would break the aliasing rules.
    std::memcpy(&source.settings.group3Values[14], &angle, sizeof angle);
    source.settingExtra = 11;

    ZqConstraintData target;
    target.copyFrom(source);
    // Changed after the copy: the target must still have its one anchor and the name hinge1.
    source.anchorList.clear();
    source.constraintName = "other";

    EXPECT_TRUE(target.active);
    EXPECT_FALSE(target.enabledByDefault);
    EXPECT_EQ(target.constraintName, "hinge1");
    EXPECT_EQ(target.jointType, 6);
    EXPECT_EQ(target.frameA(3, 0), 1.0);
    EXPECT_EQ(target.bodyIdB, 4);
    EXPECT_EQ(target.breakModeB, 2);
    EXPECT_EQ(target.breakThreshold, 0.5f);
    EXPECT_EQ(target.jointFlags[1], 1);
    EXPECT_EQ(target.axisD, MVector(0.0, 0.0, 1.0));
    EXPECT_EQ(target.anchorList.length(), 1u);
    EXPECT_EQ(target.pointList.length(), 1u);
    EXPECT_TRUE(target.settings.group1Flags[0]);
    EXPECT_EQ(target.settings.group4Modes[5], -2);
    float copied = 0.0f;
    // Read back as it was stored, bit for bit, so an exact comparison is right.
    std::memcpy(&copied, &target.settings.group3Values[14], sizeof copied);
    EXPECT_EQ(copied, 0.25f);
    EXPECT_EQ(target.settingExtra, 11);
}
