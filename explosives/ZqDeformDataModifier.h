#pragma once
// "DeformDataRamp": remaps a grid of samples through a user ramp. Input carries the grid's
// sizes, steps, largest sample and the samples; each sample, divided by the largest one, is
// looked up in the Map ramp. Output has Input's shape, with the remapped samples. The node
// computes only while the Input compound itself is connected; otherwise Output is zero.
#include "explosives/RampAttribute.h"
#include "foundation/InputCheck.h"
#include "foundation/RampCurve.h"

#include <maya/MDataBlock.h>
#include <maya/MFloatArray.h>
#include <maya/MFnDoubleArrayData.h>
#include <maya/MIntArray.h>
#include <maya/MPlug.h>
#include <maya/MPxNode.h>
#include <maya/MTypeId.h>

class ZqDeformDataModifier : public MPxNode {
public:
    static const MTypeId id;
    static const char* const typeName;

    ZqDeformDataModifier() = default;
    ~ZqDeformDataModifier() override = default;

    static void* creator();
    static MStatus initialize();
    MStatus compute(const MPlug& plug, MDataBlock& block) override;

    // A Map without elements gets one key (position 0, value 0, "None").
    void ensureRampKey();

    static RampAttribute Map;
    static MObject InSampleSizeU;
    static MObject InSampleSizeV;
    static MObject InSampleStepU;
    static MObject InSampleStepV;
    static MObject InSampleMax;
    static MObject InSampleData;
    static MObject Input;
    static MObject OutSampleSizeU;
    static MObject OutSampleSizeV;
    static MObject OutSampleStepU;
    static MObject OutSampleStepV;
    static MObject OutSampleMax;
    static MObject OutSampleData;
    static MObject Output;

    int sampleSizeU = 0;
    int sampleSizeV = 0;
    float sampleStepU = 0.0f;
    float sampleStepV = 0.0f;
    double sampleMax = 0.0;
    RampCurve ramp;
    MFloatArray rampPositions;
    MFloatArray rampValues;
    MIntArray rampInterpolations;
    float inputBias = 0.0f;
    MFnDoubleArrayData outputDataFn;
    MObject outputData;

private:
    InputCheck inputs;
    void writeOutput(MDataBlock& block, int sizeU, int sizeV, float stepU, float stepV, double max);
};
