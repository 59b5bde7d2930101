// The pressure model: shot schedule, sphere of influence, push mode, the wave front and the
// noise and sine terms.
#include "ExplosiveFixtures.h"

#include "explosives/ExplosionEvaluator.h"

#include <maya/MGlobal.h>

#include <gtest/gtest.h>

#include <cmath>

using kxtest::flatExplosive;
using kxtest::seconds;

namespace {

ZqExplosiveData fourPoints(int roundsPerMinute, bool useVert)
{
    ZqExplosiveData d = flatExplosive(1.0, 10.0, MVector(9, 9, 9));
    d.roundsPerMinute = roundsPerMinute;
    d.useVertFlag = useVert;
    for (int i = 0; i < 4; ++i)
        d.points.append(MPoint(i, 0, 0));
    return d;
}

int activeShots(ExplosionEvaluator& e)
{
    int n = 0;
    while (n < e.pointCount() && e.isShotActive(n))
        ++n;
    return n;
}

TEST(ExplosionEvaluator, ShotsOfFourPointsAt120RoundsPerMinuteGoOffHalfASecondApart)
{
    const ZqExplosiveData d = fourPoints(120, true);
    struct Case {
        double time;
        int active;
    } cases[] = {{-0.01, 0}, {0.0, 1}, {0.49, 1}, {0.5, 2}, {1.0, 3}, {1.49, 3}, {1.5, 4}, {10.0, 4}};
    for (const Case& c : cases) {
        ExplosionEvaluator e;
        ASSERT_TRUE(e.load(d, seconds(c.time)));
        EXPECT_EQ(activeShots(e), c.active) << "at " << c.time << " s";
    }
    ExplosionEvaluator e;
    e.load(d, seconds(0.0));
    EXPECT_EQ(e.pointCount(), 4);
    EXPECT_EQ(e.explosionPoint(2), MPoint(2, 0, 0));
}

TEST(ExplosionEvaluator, WithoutVerticesOnlyTheCentreExplodesAtTheStartWhateverTheRate)
{
    ExplosionEvaluator e;
    ASSERT_TRUE(e.load(fourPoints(120, false), seconds(0.0)));
    EXPECT_EQ(e.pointCount(), 1);
    EXPECT_TRUE(e.isShotActive(0));
    EXPECT_EQ(e.explosionPoint(0), MPoint(9, 9, 9));
    EXPECT_EQ(e.originPoint(0), MPoint(9, 9, 9));
}

TEST(ExplosionEvaluator, ABlockedExplosiveHasNoActiveShot)
{
    ZqExplosiveData d = fourPoints(0, true);
    d.blockFlag = true;
    ExplosionEvaluator e;
    ASSERT_TRUE(e.load(d, seconds(5.0)));
    EXPECT_EQ(activeShots(e), 0);
}

TEST(ExplosionEvaluator, AnEmptyRampMakesTheExplosiveUnusable)
{
    for (int ramp = 0; ramp < 4; ++ramp) {
        ZqExplosiveData d = flatExplosive(1.0, 10.0);
        MFloatArray* positions[] = {&d.wavePositions, &d.envelopePositions, &d.noiseFaderPositions,
                                    &d.sineFaderPositions};
        positions[ramp]->clear();
        ExplosionEvaluator e;
        EXPECT_FALSE(e.load(d, seconds(1.0))) << "ramp " << ramp;
    }
}

TEST(ExplosionEvaluator, APointExactlyAtTheRimStillFeelsThePressure)
{
    ExplosionEvaluator e;
    ASSERT_TRUE(e.load(flatExplosive(3.0, 10.0), seconds(100.0)));
    EXPECT_DOUBLE_EQ(e.pressure(0, 10.0, 10.0), 3.0);
    EXPECT_EQ(e.pressure(0, 10.0 + 1e-9, 10.0), 0.0);
}

TEST(ExplosionEvaluator, PushModeMovesPointsOntoTheRim)
{
    ZqExplosiveData d = flatExplosive(3.0, 10.0);
    d.pushFlag = true;
    ExplosionEvaluator e;
    ASSERT_TRUE(e.load(d, seconds(0.2)));
    EXPECT_DOUBLE_EQ(e.pressure(0, 4.0, 4.0), 6.0);
    EXPECT_EQ(e.pressure(0, 11.0, 11.0), 0.0);
}

TEST(ExplosionEvaluator, NothingReachesAPointBeforeTheWaveFrontNoiseAndSineIncluded)
{
    ZqExplosiveData d = flatExplosive(3.0, 10.0);
    d.shockWaveFlag = true;
    d.velocity = 0.0;
    d.noiseMagnitude = 1.0f;
    d.sineMagnitude = 1.0f;
    ExplosionEvaluator e;
    ASSERT_TRUE(e.load(d, seconds(0.25)));
    EXPECT_EQ(e.pressure(0, 0.5, 0.5), 0.0);
    // Measured from the origin instead, the front has reached a point at origin distance 0.
    d.shockOriginFlag = true;
    ASSERT_TRUE(e.load(d, seconds(0.25)));
    EXPECT_NE(e.pressure(0, 0.5, 0.0), 0.0);
}

TEST(ExplosionEvaluator, SineAndNoiseTermsFollowTheShotTime)
{
    ZqExplosiveData d = flatExplosive(0.0, 10.0);
    d.sineMagnitude = 2.0f;
    ExplosionEvaluator e;
    ASSERT_TRUE(e.load(d, seconds(0.25)));
    // sin(2 pi * 1 * 0.25) = 1; the fader is 1 at every time.
    EXPECT_NEAR(e.pressure(0, 1.0, 1.0), 2.0, 1e-9);

    d.sineMagnitude = 0.0f;
    d.noiseMagnitude = 1.5f;
    d.noiseFrequency = 2.0f;
    ASSERT_TRUE(e.load(d, seconds(0.3)));
    double n = 0.0;
    ASSERT_TRUE(MGlobal::executeCommand("noise 0.6", n));
    EXPECT_NE(n, 0.0);
    // The same noise value for every point of the shot.
    EXPECT_NEAR(e.pressure(0, 1.0, 1.0), 1.5 * n, 1e-6);
    EXPECT_NEAR(e.pressure(0, 7.0, 7.0), 1.5 * n, 1e-6);
}

TEST(ExplosionEvaluator, LaterShotsRunOnTheirOwnClock)
{
    ZqExplosiveData d = fourPoints(120, true);
    d.sineMagnitude = 1.0f;
    d.magnitude = 0.0;
    ExplosionEvaluator e;
    ASSERT_TRUE(e.load(d, seconds(0.75)));
    // Shot 0 is 0.75 s old (sin = -1), shot 1 0.25 s old (sin = 1).
    EXPECT_NEAR(e.pressure(0, 1.0, 1.0), -1.0, 1e-9);
    EXPECT_NEAR(e.pressure(1, 1.0, 1.0), 1.0, 1e-9);
    EXPECT_NEAR(e.pressure(0, 2.0, 2.0), -1.0, 1e-9);
}

TEST(ExplosionEvaluator, AZeroSizedExplosionGivesAFiniteValueAtItsCentre)
{
    ExplosionEvaluator e;
    ASSERT_TRUE(e.load(flatExplosive(3.0, 0.0), seconds(1.0)));
    EXPECT_DOUBLE_EQ(e.pressure(0, 0.0, 0.0), 3.0);
}

} // namespace
