// Release velocities, the angular speed ramp and the linear speed limit of glued pieces.
#include "rigid/solver/BodyMotion.h"

#include <maya/MEulerRotation.h>
#include <maya/MTransformationMatrix.h>

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr double kDegree = M_PI / 180.0;

// The rotation is rx radians about x, and tx is the translation along x.
Zq::ZqMatrix<float> pose(double rx, double tx)
{
    MTransformationMatrix m;
    const double r[3] = {rx, 0.0, 0.0};
    m.setRotation(r, MTransformationMatrix::kXYZ);
    Zq::ZqMatrix<float> out;
    const MMatrix mm = m.asMatrix();
    for (unsigned i = 0; i < 4; ++i)
        for (unsigned j = 0; j < 4; ++j)
            out.at(static_cast<int>(i), static_cast<int>(j)) = static_cast<float>(mm(i, j));
    // Maya matrices act on row vectors, so the translation sits in the fourth row. It is set after
    // the copy, which would otherwise overwrite it with the 0 from m.
    out.at(3, 0) = static_cast<float>(tx);
    return out;
}

TEST(BodyMotion, ReleaseVelocityIsTheLastFramesMotionPlusTheHandedOverVelocity)
{
    // 0.5 along x in one frame at 24 frames per second.
    Zq::ZqVector<float> v =
        BodyMotion::releaseLinearVelocity(pose(0, 1.5), pose(0, 1.0), 24.0, 1.0, MVector(0, 0, 0), 1.0f);
    EXPECT_FLOAT_EQ(v.x(), 12.0f);
    EXPECT_EQ(v.y(), 0.0f);
    // The handed-over velocity is in Maya units and scales; the inherited part is halved.
    v = BodyMotion::releaseLinearVelocity(pose(0, 1.5), pose(0, 1.0), 24.0, 0.5, MVector(0, 2, 0), 3.0f);
    EXPECT_FLOAT_EQ(v.x(), 6.0f);
    // 2 * 3 = 6: the factor 0.5 leaves the handed-over velocity whole, unlike the angular case
    // below.
    EXPECT_FLOAT_EQ(v.y(), 6.0f);
    // At rest and nothing handed over: no motion at all.
    const Zq::ZqVector<float> w =
        BodyMotion::releaseAngularVelocity(pose(0.3, 1.0), pose(0.3, 1.0), 24.0, 1.0, MVector());
    EXPECT_EQ(w.x(), 0.0f);
    EXPECT_EQ(w.y(), 0.0f);
    EXPECT_EQ(w.z(), 0.0f);
}

TEST(BodyMotion, AngularVelocityTakesTheShortWayRoundTheWrap)
{
    // From 179 to -179 degrees is 2 degrees forward; subtracting the angles would give 358
    // backward.
    const Zq::ZqVector<float> w =
        BodyMotion::releaseAngularVelocity(pose(-179 * kDegree, 0), pose(179 * kDegree, 0), 24.0, 1.0, MVector());
    EXPECT_NEAR(w.x(), 2 * kDegree * 24.0, 1e-3);
    EXPECT_NEAR(w.y(), 0.0, 1e-3);
    EXPECT_NEAR(w.z(), 0.0, 1e-3);
    // The handed-over spin adds before the inherited-rotation factor.
    const Zq::ZqVector<float> scaled =
        BodyMotion::releaseAngularVelocity(pose(0.1, 0), pose(0.0, 0), 10.0, 0.5, MVector(0, 4, 0));
    // 0.1 radians * 10 frames per second * 0.5 = 0.5 about x, and 4 * 0.5 = 2 about y.
    EXPECT_NEAR(scaled.x(), 0.5, 1e-5);
    EXPECT_NEAR(scaled.y(), 2.0, 1e-6);
}

TEST(BodyMotion, RampClosesAFifthOfTheGapUntilItIsBelowFive)
{
    bool ramping = true;
    float current = 100.0f;
    std::vector<float> applied;
    // Each call updates `current` and clears `ramping` at the end; the cap of 100 stops the loop
    // if it never does.
    while (ramping && applied.size() < 100)
        applied.push_back(BodyMotion::rampMaxAngularVelocity(ramping, current, 30.0f));
    ASSERT_GE(applied.size(), 5u);
    // The gap to 30 starts at 70, so the first step is 14; each later gap is 0.8 of the one
    // before.
    EXPECT_FLOAT_EQ(applied[0], 86.0f);
    EXPECT_FLOAT_EQ(applied[1], 74.8f);
    EXPECT_FLOAT_EQ(applied[2], 65.84f);
    EXPECT_NEAR(applied[3], 58.672f, 1e-4);
    EXPECT_EQ(applied.back(), 30.0f);
    // Fifths alone would never reach 30, so the last call jumps the remaining gap.
    EXPECT_GT(applied[applied.size() - 2] - 30.0f, 4.0f);

    ramping = true;
    current = 100.0f;
    // A gap of 2 ends the ramp at once, and `current` keeps its old value.
    EXPECT_EQ(BodyMotion::rampMaxAngularVelocity(ramping, current, 102.0f), 102.0f);
    EXPECT_FALSE(ramping);
    EXPECT_EQ(current, 100.0f);
}

TEST(BodyMotion, SpeedLimit)
{
    struct Case
    {
        float maximum;
        float expectedLength;
        bool changed;
    };
    // The speed is 20, from 12 and 16. A maximum of 0 stops the body, while a negative one means
    // no limit.
    for (const Case& c : {Case{10.0f, 10.0f, true}, Case{0.0f, 0.0f, true}, Case{-1.0f, 20.0f, false},
                          Case{30.0f, 20.0f, false}}) {
        SCOPED_TRACE(c.maximum);
        Zq::ZqVector<float> v(12.0f, 0.0f, 16.0f, 7.0f);
        EXPECT_EQ(BodyMotion::clampSpeed(v, c.maximum), c.changed);
        EXPECT_NEAR(v.length(), c.expectedLength, 1e-5);
        // The ratio 12 / 16 shows the direction is kept; at zero length it would be 0 / 0.
        if (c.expectedLength > 0.0f) {
            EXPECT_NEAR(v.x() / v.z(), 0.75, 1e-6);
        }
        // The fourth component is neither scaled nor counted in the length.
        EXPECT_EQ(v.w(), 7.0f);
    }
}

} // namespace
