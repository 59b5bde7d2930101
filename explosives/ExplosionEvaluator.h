#pragma once
// The pressure model of one explosive: where its shots sit, which of them have gone off at the
// time of the evaluation, and how hard a shot pushes a point at a given distance. The surface
// deformer reloads it for every explosive it applies; nothing of one explosive survives into the
// next one.
#include "foundation/RampCurve.h"
#include "foundation/ZqExplosiveData.h"

#include <maya/MFloatArray.h>
#include <maya/MIntArray.h>
#include <maya/MPoint.h>
#include <maya/MPointArray.h>
#include <maya/MString.h>
#include <maya/MTime.h>
#include <maya/MVector.h>

#include <cstdint>

class ExplosionEvaluator {
public:
    ExplosionEvaluator() = default;
    ~ExplosionEvaluator() = default;

    // Copies the explosive into the snapshot, converts its distances from UI to internal units
    // (the magnitude only without a bend: a bend reads it as an angle factor) and prepares the
    // curves for the time now. False, with the snapshot not to be used, when a ramp has no key.
    bool load(const ZqExplosiveData& data, const MTime& now);

    // Builds the four curves, the time between shots and the seconds elapsed since the start.
    void prepare(const MTime& now);

    int pointCount() const;
    MPoint explosionPoint(int i) const;
    // The point from which the displacement direction is measured.
    MPoint originPoint(int i) const;
    bool isShotActive(int i) const;
    // The displacement, in internal units, that shot i gives a point at the distance from its
    // explosion point and at the origin distance from its origin point.
    double pressure(int shot, double distance, double originDistance);

    // The snapshot of the explosive being applied.
    MPointArray points;
    bool blockFlag = false;
    bool shockWaveFlag = false;
    bool shockOriginFlag = false;
    std::int16_t bendOption = 0;
    double magnitude = 0.0;
    double velocity = 0.0;
    double size = 0.0;
    MTime start;
    std::int32_t roundsPerMinute = 0;
    std::int16_t shotOption = 0;
    bool useVertFlag = false;
    bool useOriginFlag = false;
    MVector center;
    MVector origin;
    bool deformFlag = false;
    bool pressureFlag = false;
    bool secondaryFlag = false;
    bool cracksFlag = false;
    MFloatArray wavePositions;
    MFloatArray waveValues;
    MIntArray waveInterpolations;
    float waveInputBias = 0.0f;
    bool useWaveGraphFlag = false;
    MString waveGraphName;
    double waveLength = 0.0;
    MFloatArray envelopePositions;
    MFloatArray envelopeValues;
    MIntArray envelopeInterpolations;
    float envelopeInputBias = 0.0f;
    MFloatArray noiseFaderPositions;
    MFloatArray noiseFaderValues;
    MIntArray noiseFaderInterpolations;
    float noiseFaderInputBias = 0.0f;
    float noiseMagnitude = 0.0f;
    float noiseFrequency = 0.0f;
    double noiseFaderTimeSpan = 0.0;
    MFloatArray sineFaderPositions;
    MFloatArray sineFaderValues;
    MIntArray sineFaderInterpolations;
    float sineFaderInputBias = 0.0f;
    float sineMagnitude = 0.0f;
    float sineFrequency = 0.0f;
    double sineFaderTimeSpan = 0.0;
    bool pushFlag = false;

    RampCurve waveCurve;
    RampCurve envelopeCurve;
    RampCurve noiseFaderCurve;
    RampCurve sineFaderCurve;
    double shotPeriod = 0.0; // seconds between successive shots
    double elapsed = 0.0;    // seconds since the start; negative before it

private:
    // The noise and sine terms depend on the shot's time alone, so every control vertex of one
    // shot shares them: they are worked out once per shot and evaluation.
    void computeShotTerms(int shot, double t);

    int termsShot_ = -1;
    double noiseTerm_ = 0.0;
    double sineTerm_ = 0.0;
};
