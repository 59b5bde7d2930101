// The pressure model: shot schedule, sphere of influence, push mode, the wave front and the
// noise and sine terms.
#include "ExplosiveFixtures.h"

#include "explosives/ExplosionEvaluator.h"

#include <maya/MFnAnimCurve.h>
#include <maya/MGlobal.h>
#include <maya/MSelectionList.h>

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

// Sloped ramps, each read through its own scale: the wave behind the front by WaveLength, the
// envelope by Size, the faders by their time spans.
TEST(ExplosionEvaluator, EachRampIsReadThroughItsOwnScale)
{
    struct Case {
        const char* what;
        double waveLength, size, noiseSpan, sineSpan;
    } cases[] = {
        {"base", 12.0, 20.0, 1.0, 0.5},      {"longer wave", 24.0, 20.0, 1.0, 0.5},
        {"larger size", 12.0, 40.0, 1.0, 0.5}, {"longer noise span", 12.0, 20.0, 2.0, 0.5},
        {"longer sine span", 12.0, 20.0, 1.0, 1.0},
    };
    const double t = 0.25, velocity = 40.0, d = 4.0, magnitude = 2.0;
    const float noiseMagnitude = 1.5f, sineMagnitude = 3.0f;
    double n = 0.0;
    ASSERT_TRUE(MGlobal::executeCommand("noise 0.5", n)); // noiseFrequency 2 at 0.25 s
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ZqExplosiveData data = flatExplosive(magnitude, c.size);
        data.shockWaveFlag = true;
        data.velocity = velocity;
        data.waveLength = c.waveLength;
        data.noiseFaderTimeSpan = c.noiseSpan;
        data.sineFaderTimeSpan = c.sineSpan;
        data.noiseMagnitude = noiseMagnitude;
        data.noiseFrequency = 2.0f;
        data.sineMagnitude = sineMagnitude;
        kxtest::setRamp(data.wavePositions, data.waveValues, data.waveInterpolations, {0.0f, 1.0f}, {0.0f, 1.0f});
        kxtest::setRamp(data.envelopePositions, data.envelopeValues, data.envelopeInterpolations, {0.0f, 1.0f},
                        {1.0f, 0.0f});
        kxtest::setRamp(data.noiseFaderPositions, data.noiseFaderValues, data.noiseFaderInterpolations, {0.0f, 1.0f},
                        {0.0f, 1.0f});
        kxtest::setRamp(data.sineFaderPositions, data.sineFaderValues, data.sineFaderInterpolations, {0.0f, 1.0f},
                        {0.0f, 1.0f});
        ExplosionEvaluator e;
        ASSERT_TRUE(e.load(data, seconds(t)));

        const double W = (t * velocity - d) / c.waveLength; // the front is 10 out, the point 4
        const double E = 1.0 - d / c.size;
        const double N = t / c.noiseSpan * noiseMagnitude * n;
        const double S = t / c.sineSpan * std::sin(6.28318530718 * t) * sineMagnitude;
        EXPECT_NEAR(e.pressure(0, d, d), E * W * magnitude + E * N + E * S, 1e-5);
    }
}

// Magnitude is a length only for a push: with a bend it steers the bend's angles and keeps the
// value the data carries whatever the unit.
TEST(ExplosionEvaluator, MagnitudeIsConvertedFromTheUnitOnlyWithoutABend)
{
    ASSERT_TRUE(MGlobal::executeCommand("currentUnit -l m"));
    struct Case {
        short bendOption;
        double pressure; // centimetres
    } cases[] = {{0, 200.0}, {1, 2.0}, {2, 2.0}, {3, 2.0}, {4, 2.0}};
    for (const Case& c : cases) {
        ZqExplosiveData d = flatExplosive(2.0, 10.0);
        d.bendOption = c.bendOption;
        ExplosionEvaluator e;
        ASSERT_TRUE(e.load(d, seconds(1.0)));
        // The size is converted either way: 10 m reach a point 500 cm away.
        EXPECT_NEAR(e.pressure(0, 500.0, 500.0), c.pressure, 1e-9) << "bend option " << c.bendOption;
    }
    MGlobal::executeCommand("currentUnit -l cm");
}

// A wave taken from an animation curve reads the front's distance as it is, without the wave
// length that scales a ramp.
TEST(ExplosionEvaluator, AWaveGraphIsReadAtTheFrontDistanceItself)
{
    ASSERT_TRUE(MGlobal::executeCommand("createNode animCurveUU -n kxWaveGraph"));
    MSelectionList list;
    list.add("kxWaveGraph");
    MObject node;
    list.getDependNode(0, node);
    MFnAnimCurve curve(node);
    curve.addKey(0.0, 0.0, MFnAnimCurve::kTangentLinear, MFnAnimCurve::kTangentLinear);
    curve.addKey(20.0, 1.0, MFnAnimCurve::kTangentLinear, MFnAnimCurve::kTangentLinear);

    ZqExplosiveData d = flatExplosive(2.0, 100.0);
    d.velocity = 40.0;
    d.waveLength = 50.0;
    d.useWaveGraphFlag = true;
    d.waveGraphName = "kxWaveGraph";
    ExplosionEvaluator e;
    ASSERT_TRUE(e.load(d, seconds(0.25)));
    // The front is 10 out: half way up the curve, for every point inside.
    EXPECT_NEAR(e.pressure(0, 3.0, 3.0), 0.5 * 2.0, 1e-9);
    EXPECT_NEAR(e.pressure(0, 70.0, 70.0), 0.5 * 2.0, 1e-9);

    // A name that binds no curve leaves the wave term out.
    d.waveGraphName = "noSuchCurve";
    ASSERT_TRUE(e.load(d, seconds(0.25)));
    EXPECT_EQ(e.pressure(0, 3.0, 3.0), 0.0);
    MGlobal::executeCommand("delete kxWaveGraph");
}

TEST(ExplosionEvaluator, AZeroSizedExplosionGivesAFiniteValueAtItsCentre)
{
    ExplosionEvaluator e;
    ASSERT_TRUE(e.load(flatExplosive(3.0, 0.0), seconds(1.0)));
    EXPECT_DOUBLE_EQ(e.pressure(0, 0.0, 0.0), 3.0);
}

} // namespace
