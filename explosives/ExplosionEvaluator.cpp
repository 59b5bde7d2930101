/*
 * A snapshot of one explosive is turned into a displacement strength for a given shot and
 * distance. load copies and converts the settings and, through prepare, builds the curves and the
 * elapsed time; the queries rely on that state, so they come after a successful load. A caller
 * walks the shots up to pointCount, asks isShotActive, and passes distances from explosionPoint
 * and originPoint to pressure. The noise and sine terms are cached for the latest shot, so asking
 * for all points of one shot before the next avoids repeated MEL calls.
 */
#include "explosives/ExplosionEvaluator.h"

#include <maya/MDistance.h>
#include <maya/MGlobal.h>

#include <cmath>
#include <cstdio>

bool ExplosionEvaluator::load(const ZqExplosiveData& data, const MTime& now)
{
    points = data.points;
    blockFlag = data.blockFlag;
    shockWaveFlag = data.shockWaveFlag;
    shockOriginFlag = data.shockOriginFlag;
    bendOption = data.bendOption;
    magnitude = data.magnitude;
    velocity = data.velocity;
    size = data.size;
    start = data.start;
    roundsPerMinute = data.roundsPerMinute;
    shotOption = data.shotOption;
    useVertFlag = data.useVertFlag;
    useOriginFlag = data.useOriginFlag;
    center = data.center;
    origin = data.origin;
    deformFlag = data.deformFlag;
    pressureFlag = data.pressureFlag;
    secondaryFlag = data.secondaryFlag;
    cracksFlag = data.cracksFlag;
    wavePositions = data.wavePositions;
    waveValues = data.waveValues;
    waveInterpolations = data.waveInterpolations;
    waveInputBias = data.waveInputBias;
    useWaveGraphFlag = data.useWaveGraphFlag;
    waveGraphName = data.waveGraphName;
    waveLength = data.waveLength;
    envelopePositions = data.envelopePositions;
    envelopeValues = data.envelopeValues;
    envelopeInterpolations = data.envelopeInterpolations;
    envelopeInputBias = data.envelopeInputBias;
    noiseFaderPositions = data.noiseFaderPositions;
    noiseFaderValues = data.noiseFaderValues;
    noiseFaderInterpolations = data.noiseFaderInterpolations;
    noiseFaderInputBias = data.noiseFaderInputBias;
    noiseMagnitude = data.noiseMagnitude;
    noiseFrequency = data.noiseFrequency;
    noiseFaderTimeSpan = data.noiseFaderTimeSpan;
    sineFaderPositions = data.sineFaderPositions;
    sineFaderValues = data.sineFaderValues;
    sineFaderInterpolations = data.sineFaderInterpolations;
    sineFaderInputBias = data.sineFaderInputBias;
    sineMagnitude = data.sineMagnitude;
    sineFrequency = data.sineFrequency;
    sineFaderTimeSpan = data.sineFaderTimeSpan;
    pushFlag = data.pushFlag;

    // The conversions overwrite the fresh copies, so they must run exactly once per load; a second
    // pass would scale the lengths again wherever the UI unit differs from the internal one.
    size = MDistance::uiToInternal(size);
    velocity = MDistance::uiToInternal(velocity);
    origin = MVector(MDistance::uiToInternal(origin.x), MDistance::uiToInternal(origin.y),
                     MDistance::uiToInternal(origin.z));
    noiseMagnitude = static_cast<float>(MDistance::uiToInternal(noiseMagnitude));
    sineMagnitude = static_cast<float>(MDistance::uiToInternal(sineMagnitude));
    waveLength = MDistance::uiToInternal(waveLength);
    if (bendOption == 0)
        magnitude = MDistance::uiToInternal(magnitude);

    // A ramp without keys stops the load before prepare, so the curves and the elapsed time still
    // belong to the previous explosive. The wave ramp needs a key even when an animation curve
    // replaces it.
    if (envelopePositions.length() == 0 || wavePositions.length() == 0 || noiseFaderPositions.length() == 0 ||
        sineFaderPositions.length() == 0)
        return false;
    prepare(now);
    return true;
}

void ExplosionEvaluator::prepare(const MTime& now)
{
    if (useWaveGraphFlag)
        waveCurve.setFromAnimCurve(waveGraphName);
    else
        waveCurve.setFromRamp(wavePositions, waveValues, waveInterpolations, waveInputBias, waveLength);
    // The envelope spans 1.0 because pressure looks it up with distance divided by size, whereas
    // the two faders span seconds and the wave ramp spans a length.
    envelopeCurve.setFromRamp(envelopePositions, envelopeValues, envelopeInterpolations, envelopeInputBias, 1.0);
    noiseFaderCurve.setFromRamp(noiseFaderPositions, noiseFaderValues, noiseFaderInterpolations,
                                noiseFaderInputBias, noiseFaderTimeSpan);
    sineFaderCurve.setFromRamp(sineFaderPositions, sineFaderValues, sineFaderInterpolations, sineFaderInputBias,
                               sineFaderTimeSpan);
    // A rate of zero leaves the old period in place, which is harmless because each use of it
    // first tests roundsPerMinute. At 120 rounds per minute the period is 0.5 seconds.
    if (roundsPerMinute > 0)
        shotPeriod = 60.0 / roundsPerMinute;
    elapsed = (now - start).as(MTime::kSeconds);
    // The cached terms depend on the elapsed time and the faders just rebuilt, so even the same
    // shot number must be worked out again.
    termsShot_ = -1;
}

int ExplosionEvaluator::pointCount() const
{
    return useVertFlag ? static_cast<int>(points.length()) : 1;
}

MPoint ExplosionEvaluator::explosionPoint(int i) const
{
    return useVertFlag ? points[static_cast<unsigned>(i)] : MPoint(center);
}

MPoint ExplosionEvaluator::originPoint(int i) const
{
    return useOriginFlag ? MPoint(origin) : explosionPoint(i);
}

bool ExplosionEvaluator::isShotActive(int i) const
{
    if (blockFlag)
        return false;
    if (elapsed < 0.0)
        return false;
    // Shot i goes off i periods after the start: with a period of 0.5, shot 3 waits until 1.5
    // seconds. Without a rate, or with the single centre point, nothing is staggered.
    if (roundsPerMinute > 0 && useVertFlag && elapsed < i * shotPeriod)
        return false;
    return true;
}

double ExplosionEvaluator::pressure(int shot, double distance, double originDistance)
{
    if (distance > size)
        return 0.0;
    // Push mode bypasses time, curves and magnitude: a point at distance 3 from a shot of size 10
    // gets 7, falling to 0 at the rim.
    if (pushFlag)
        return size - distance;

    // Time is counted from the shot's own firing, so later shots replay the same wave and faders
    // with a delay.
    double t = elapsed;
    if (roundsPerMinute > 0 && useVertFlag) {
        t = elapsed - shot * shotPeriod;
        if (t < 0.0)
            return 0.0;
    }

    // Nothing reaches a point before the wave front does, noise and sine included.
    const double front = t * velocity;
    double wave;
    if (shockWaveFlag) {
        // With the front at 12 and the point 9 away, the wave is read 3 behind the front.
        // Measuring from the origin point instead changes only this arrival, not the size test or
        // the envelope.
        const double behind = front - (shockOriginFlag ? originDistance : distance);
        if (behind < 0.0)
            return 0.0;
        wave = waveCurve.evaluate(behind);
    } else {
        // Without a shock wave the distance plays no part here, so all points of a shot share one
        // wave value and differ only by the envelope.
        wave = waveCurve.evaluate(front);
    }

    if (shot != termsShot_)
        computeShotTerms(shot, t);
    // A zero-sized explosion only reaches its own centre, where the envelope starts.
    const double envelope = envelopeCurve.evaluate(size > 0.0 ? distance / size : 0.0);
    // The magnitude scales the wave alone; noise and sine carry their own magnitudes, and the
    // envelope fades all three.
    return envelope * wave * magnitude + envelope * noiseTerm_ + envelope * sineTerm_;
}

void ExplosionEvaluator::computeShotTerms(int shot, double t)
{
    termsShot_ = shot;
    double noise = 0.0;
    const double argument = noiseFrequency * t;
    // MEL reads back what %.17g prints exactly; a value that is not finite has no MEL form.
    if (std::isfinite(argument)) {
        char text[48];
        std::snprintf(text, sizeof text, "noise %.17g", argument);
        MGlobal::executeCommand(MString(text), noise, false, false);
    }
    noiseTerm_ = noiseFaderCurve.evaluate(t) * (noiseMagnitude * noise);
    // The constant is a full turn in radians, so the frequency counts cycles per second: at
    // frequency 2 and t 0.125 the sine is at its peak.
    sineTerm_ = sineFaderCurve.evaluate(t) * (std::sin(sineFrequency * t * 6.28318530718) * sineMagnitude);
}
