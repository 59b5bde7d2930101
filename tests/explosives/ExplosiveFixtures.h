#pragma once
// Explosives built in code, as an Explosive node would publish them, with ramps simple enough
// to predict the pressure by hand.
#include "foundation/ZqExplosiveData.h"

#include <maya/MTime.h>

#include <initializer_list>

namespace kxtest {

inline void setRamp(MFloatArray& positions, MFloatArray& values, MIntArray& interpolations,
                    std::initializer_list<float> keyPositions, std::initializer_list<float> keyValues)
{
    positions.clear();
    values.clear();
    interpolations.clear();
    for (float p : keyPositions) {
        positions.append(p);
        interpolations.append(1);
    }
    for (float v : keyValues)
        values.append(v);
}

// Pushes every CV within `size` by `magnitude` (UI units, centimetres by default) from `center`,
// from the start time on: a flat wave with no front, a flat envelope, no noise, no sine.
inline ZqExplosiveData flatExplosive(double magnitude, double size, MVector center = MVector::zero)
{
    ZqExplosiveData d;
    d.magnitude = magnitude;
    d.size = size;
    d.velocity = 30.0;
    d.center = center;
    d.start = MTime(0.0, MTime::kSeconds);
    d.deformFlag = true;
    d.waveLength = 50.0;
    d.noiseFaderTimeSpan = 10.0;
    d.sineFaderTimeSpan = 10.0;
    d.noiseFrequency = 1.0f;
    d.sineFrequency = 1.0f;
    setRamp(d.wavePositions, d.waveValues, d.waveInterpolations, {0.0f, 1.0f}, {1.0f, 1.0f});
    setRamp(d.envelopePositions, d.envelopeValues, d.envelopeInterpolations, {0.0f, 1.0f}, {1.0f, 1.0f});
    setRamp(d.noiseFaderPositions, d.noiseFaderValues, d.noiseFaderInterpolations, {0.0f, 1.0f}, {1.0f, 1.0f});
    setRamp(d.sineFaderPositions, d.sineFaderValues, d.sineFaderInterpolations, {0.0f, 1.0f}, {1.0f, 1.0f});
    return d;
}

inline MTime seconds(double s)
{
    return MTime(s, MTime::kSeconds);
}

} // namespace kxtest
