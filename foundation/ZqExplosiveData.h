#pragma once

#include "foundation/ScenelessData.h"

#include <maya/MFloatArray.h>
#include <maya/MIntArray.h>
#include <maya/MPointArray.h>
#include <maya/MString.h>
#include <maya/MTime.h>
#include <maya/MTypeId.h>
#include <maya/MVector.h>

#include <cstdint>
#include <iosfwd>

// Everything about one explosive, from an Explosive node to the surface deformer that applies
// it. Values are stored as the node's attributes deliver them, in UI units: converting is the
// consumer's business. Each ramp is three parallel lists (positions, values, interpolations)
// with a bias; the consumer refuses an object with an empty ramp. Nothing goes into scene
// files: the node computes a fresh object when its output is next pulled.
class ZqExplosiveData : public ScenelessData<ZqExplosiveData>
{
public:
    static const MTypeId id;
    // The registered name; name() answers the class name instead.
    static const char* const typeName;

    ZqExplosiveData() = default;
    // Value copies of the fields; the host's bookkeeping of the data object is not copied.
    ZqExplosiveData(const ZqExplosiveData& other);
    ZqExplosiveData& operator=(const ZqExplosiveData& other);

    // Every member by value.
    void copyFrom(const ZqExplosiveData& other);

    static void* creator();

    MString name() const override;

    MPointArray points;                // explosion points, world space
    bool blockFlag = false;
    bool shockWaveFlag = false;
    bool shockOriginFlag = false;
    std::int16_t bendOption = 0;       // 0 none, 1/2 positive/negative U, 3/4 positive/negative V
    double magnitude = 0.0;
    double velocity = 0.0;             // of the wave front, distance per second
    double size = 0.0;                 // radius beyond which the pressure is zero
    MTime start;
    std::int32_t roundsPerMinute = 0;
    std::int16_t shotOption = 0;       // 0 additive, 1 maximum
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
    MString waveGraphName;             // animation curve driving the wave; empty when none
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
    float sineFrequency = 0.0f;        // cycles per second
    double sineFaderTimeSpan = 0.0;

    bool pushFlag = false;
};
