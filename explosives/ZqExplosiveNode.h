#pragma once
// "Explosive": one explosive's settings, gathered at every evaluation into an ExplosiveData
// published on Clip. Its points come from the geometry on QuarbGeometry (CVs or vertices, in
// world space) followed by the vectors on QuarbVectors; a connected QuarbMatrix or OriginMatrix
// places the centre or the origin. The node computes no pressure: QuarbSurface does.
#include "explosives/RampAttribute.h"
#include "foundation/InputCheck.h"
#include "foundation/ZqExplosiveData.h"

#include <maya/MDataBlock.h>
#include <maya/MPlug.h>
#include <maya/MPxNode.h>
#include <maya/MString.h>
#include <maya/MTypeId.h>

class ZqExplosiveNode : public MPxNode {
public:
    static const MTypeId id;
    static const char* const typeName;

    ZqExplosiveNode() = default;
    ~ZqExplosiveNode() override = default;

    static void* creator();
    static MStatus initialize();
    MStatus compute(const MPlug& plug, MDataBlock& block) override;

    // Writes default keys into every ramp that has no element, so that the published data is
    // always usable.
    void setDefaultRamps();
    // The node that feeds the plug, or an empty name.
    static MString connectedNodeName(const MPlug& plug);

    static MObject BlockFlag;
    static MObject ShockWaveFlag;
    static MObject ShockOriginFlag;
    static MObject BendOption;
    static MObject PushFlag;
    static MObject DeformFlag;
    static MObject PressureFlag;
    static MObject SecondaryFlag;
    static MObject CracksFlag;
    static RampAttribute QuarbWave;
    static MObject UseQuarbWaveGraphFlag;
    static MObject QuarbWaveGraph;
    static MObject QuarbWaveLength;
    static RampAttribute QuarbEnvelope;
    static MObject Magnitude;
    static MObject Velocity;
    static MObject Size;
    static MObject Start;
    static MObject NoiseMagnitude;
    static MObject NoiseFrequency;
    static MObject NoiseFaderTimeSpan;
    static RampAttribute NoiseFader;
    static MObject SineMagnitude;
    static MObject SineFrequency;
    static MObject SineFaderTimeSpan;
    static RampAttribute SineFader;
    static MObject RoundsPerMinute;
    static MObject ShotOption;
    static MObject UseVertFlag;
    static MObject UseOriginFlag;
    static MObject Origin;
    static MObject Center;
    static MObject Clip;
    static MObject QuarbGeometry;
    static MObject QuarbVectors;
    static MObject QuarbMatrix;
    static MObject OriginMatrix;

    ZqExplosiveData explosiveData;
    MObject outputData;

private:
    InputCheck inputs;
    void readPoints(MDataBlock& block);
};
