/*
 * Implements copying, creation and naming for the explosive record. Copy construction and
 * assignment share copyFrom, which is the one list of members to keep in step with the class.
 */
#include "foundation/ZqExplosiveData.h"

#include <new>

const MTypeId ZqExplosiveData::id(0x10738F);
const char* const ZqExplosiveData::typeName = "ExplosiveData";

void ZqExplosiveData::copyFrom(const ZqExplosiveData& other)
{
    // Self-assignment ends here, before any array is assigned to itself.
    if (&other == this)
        return;
    points = other.points;
    blockFlag = other.blockFlag;
    shockWaveFlag = other.shockWaveFlag;
    shockOriginFlag = other.shockOriginFlag;
    bendOption = other.bendOption;
    magnitude = other.magnitude;
    velocity = other.velocity;
    size = other.size;
    start = other.start;
    roundsPerMinute = other.roundsPerMinute;
    shotOption = other.shotOption;
    useVertFlag = other.useVertFlag;
    useOriginFlag = other.useOriginFlag;
    center = other.center;
    origin = other.origin;
    deformFlag = other.deformFlag;
    pressureFlag = other.pressureFlag;
    secondaryFlag = other.secondaryFlag;
    cracksFlag = other.cracksFlag;

    // Each ramp's positions, values and interpolations are matched by index, so the three lists
    // have to be copied together. If one were left out, a target that held 5 keys and received 3
    // would keep 5 entries in that list against 3 in the others.
    wavePositions = other.wavePositions;
    waveValues = other.waveValues;
    waveInterpolations = other.waveInterpolations;
    waveInputBias = other.waveInputBias;
    useWaveGraphFlag = other.useWaveGraphFlag;
    waveGraphName = other.waveGraphName;
    waveLength = other.waveLength;

    envelopePositions = other.envelopePositions;
    envelopeValues = other.envelopeValues;
    envelopeInterpolations = other.envelopeInterpolations;
    envelopeInputBias = other.envelopeInputBias;

    noiseFaderPositions = other.noiseFaderPositions;
    noiseFaderValues = other.noiseFaderValues;
    noiseFaderInterpolations = other.noiseFaderInterpolations;
    noiseFaderInputBias = other.noiseFaderInputBias;
    noiseMagnitude = other.noiseMagnitude;
    noiseFrequency = other.noiseFrequency;
    noiseFaderTimeSpan = other.noiseFaderTimeSpan;

    sineFaderPositions = other.sineFaderPositions;
    sineFaderValues = other.sineFaderValues;
    sineFaderInterpolations = other.sineFaderInterpolations;
    sineFaderInputBias = other.sineFaderInputBias;
    sineMagnitude = other.sineMagnitude;
    sineFrequency = other.sineFrequency;
    sineFaderTimeSpan = other.sineFaderTimeSpan;

    pushFlag = other.pushFlag;
}

// Delegates to the default constructor, so the base part starts fresh and is not taken from the
// source; copyFrom then overwrites the member defaults.
ZqExplosiveData::ZqExplosiveData(const ZqExplosiveData& other) : ZqExplosiveData()
{
    copyFrom(other);
}

ZqExplosiveData& ZqExplosiveData::operator=(const ZqExplosiveData& other)
{
    copyFrom(other);
    return *this;
}

void* ZqExplosiveData::creator()
{
    // The nothrow form turns a failed allocation of the object into a null result, so no exception
    // for it leaves this function.
    return new (std::nothrow) ZqExplosiveData();
}

MString ZqExplosiveData::name() const
{
    return "ZqExplosiveData";
}
