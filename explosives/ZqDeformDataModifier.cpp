/*
 * Looks up each sample of an incoming grid in a user ramp and passes the result on with the grid's
 * sizes, steps and maximum. initialize builds two compounds of the same shape, one for each side,
 * through one helper. compute first makes sure the ramp has a key, then reads the grid, loads the
 * curve from the ramp, its bias and the grid's maximum, and evaluates it sample by sample. Results
 * go through the outputData member, which has to be filled before writeOutput is called.
 */
#include "explosives/ZqDeformDataModifier.h"

#include "foundation/AttributeError.h"

#include <maya/MDoubleArray.h>
#include <maya/MFnCompoundAttribute.h>
#include <maya/MFnData.h>
#include <maya/MFnNumericAttribute.h>
#include <maya/MFnNumericData.h>
#include <maya/MFnTypedAttribute.h>
#include <maya/MPlug.h>

#include <cstdio>

// Binary scene files identify the node type by this id and ASCII files by the name below, so
// changing either one breaks the loading of saved scenes.
const MTypeId ZqDeformDataModifier::id(0x1073C0);
const char* const ZqDeformDataModifier::typeName = "DeformDataRamp";

RampAttribute ZqDeformDataModifier::Map;
MObject ZqDeformDataModifier::InSampleSizeU;
MObject ZqDeformDataModifier::InSampleSizeV;
MObject ZqDeformDataModifier::InSampleStepU;
MObject ZqDeformDataModifier::InSampleStepV;
MObject ZqDeformDataModifier::InSampleMax;
MObject ZqDeformDataModifier::InSampleData;
MObject ZqDeformDataModifier::Input;
MObject ZqDeformDataModifier::OutSampleSizeU;
MObject ZqDeformDataModifier::OutSampleSizeV;
MObject ZqDeformDataModifier::OutSampleStepU;
MObject ZqDeformDataModifier::OutSampleStepV;
MObject ZqDeformDataModifier::OutSampleMax;
MObject ZqDeformDataModifier::OutSampleData;
MObject ZqDeformDataModifier::Output;

void* ZqDeformDataModifier::creator()
{
    return new ZqDeformDataModifier;
}

namespace {

const char* const kClass = "ZqDeformDataModifier";
const char* const kOwner = "ERROR creating ZqDeformDataModifier";

// The six children of Input and of Output, in order; the first five hidden.
MStatus createGrid(const char* prefix, const char* shortPrefix, MObject* children[6])
{
    static const char* const names[] = {"SampleSizeU", "SampleSizeV", "SampleStepU", "SampleStepV", "SampleMax",
                                        "SampleData"};
    static const char* const shortNames[] = {"ssu", "ssv", "stu", "stv", "max", "dat"};
    // Five entries for six children: the last child is an array and takes the typed branch below,
    // so these two tables are indexed only while i is under 5.
    static const MFnNumericData::Type types[] = {MFnNumericData::kInt, MFnNumericData::kInt,
                                                 MFnNumericData::kFloat, MFnNumericData::kFloat,
                                                 MFnNumericData::kDouble};
    static const double defaults[] = {100.0, 100.0, 0.0, 0.0, 0.0};
    MStatus st;
    for (int i = 0; i < 6; ++i) {
        const MString longName = MString(prefix) + names[i];
        const MString shortName = MString(shortPrefix) + shortNames[i];
        if (i < 5) {
            MFnNumericAttribute numeric;
            *children[i] = numeric.create(longName, shortName, types[i], defaults[i], &st);
            if (failed(st, attributeError(kClass, longName.asChar())))
                return st;
            numeric.setHidden(true);
        } else {
            MFnTypedAttribute typed;
            *children[i] = typed.create(longName, shortName, MFnData::kDoubleArray, MObject::kNullObj, &st);
            if (failed(st, attributeError(kClass, longName.asChar())))
                return st;
        }
    }
    return MS::kSuccess;
}

} // namespace

MStatus ZqDeformDataModifier::initialize()
{
    MStatus st = Map.create({"Map", "m", "mp", "mfv", "min", "mib"}, kOwner, kOwner);
    if (!st)
        return st;

    // Short names: "issu" ... "idat" and "ossu" ... "odat"; "imax" and "omax" for the maxima.
    MObject* inputs[] = {&InSampleSizeU, &InSampleSizeV, &InSampleStepU, &InSampleStepV, &InSampleMax, &InSampleData};
    st = createGrid("In", "i", inputs);
    if (!st)
        return st;
    MFnCompoundAttribute compound;
    Input = compound.create("Input", "in", &st);
    if (failed(st, attributeError(kClass, "Input")))
        return st;
    // The children must already exist here, which is why createGrid runs before the compound is
    // created.
    for (MObject* child : inputs)
        compound.addChild(*child);

    MObject* outputs[] = {&OutSampleSizeU, &OutSampleSizeV, &OutSampleStepU, &OutSampleStepV, &OutSampleMax,
                          &OutSampleData};
    st = createGrid("Out", "o", outputs);
    if (!st)
        return st;
    Output = compound.create("Output", "out", &st);
    if (failed(st, attributeError(kClass, "Output")))
        return st;
    for (MObject* child : outputs)
        compound.addChild(*child);
    // Acts on Output, the attribute the function set was last attached to. Input stays writable
    // because the grid arrives through it.
    compound.setWritable(false);

    addAttribute(Map.position);
    addAttribute(Map.value);
    addAttribute(Map.interp);
    addAttribute(Map.ramp);
    addAttribute(Map.inputBias);
    // Adding a compound also adds its children, so the six children are not added one by one.
    st = addAttribute(Output);
    if (failed(st, "addAttribute2"))
        return st;
    st = addAttribute(Input);
    if (failed(st, "addAttribute1"))
        return st;
    st = attributeAffects(Input, Output);
    if (failed(st, "attributeAffects1"))
        return st;
    st = attributeAffects(Map.ramp, Output);
    if (failed(st, "atrributeAffects2"))
        return st;
    // The bias moves the keys, so it changes the output like any key does.
    attributeAffects(Map.inputBias, Output);
    return MS::kSuccess;
}

void ZqDeformDataModifier::ensureRampKey()
{
    // Works on plugs rather than the data block, so the key becomes a real element of the node's
    // ramp. compute calls this before it reads the Map, so the ramp read there has at least this
    // key.
    MPlug map(thisMObject(), Map.ramp);
    if (map.numElements() > 0)
        return;
    MPlug key = map.elementByLogicalIndex(0);
    key.child(Map.interp).setValue(0);
    key.child(Map.value).setValue(0.0f);
    key.child(Map.position).setValue(0.0f);
}

void ZqDeformDataModifier::writeOutput(MDataBlock& block, int sizeU, int sizeV, float stepU, float stepV,
                                       double max)
{
    // Sizes, steps and maximum come as arguments, but the samples are taken from the outputData
    // member. A caller has to assign that first or the previous run's array goes out again.
    MDataHandle out = block.outputValue(Output);
    out.child(OutSampleSizeU).set(sizeU);
    out.child(OutSampleSizeV).set(sizeV);
    out.child(OutSampleStepU).set(stepU);
    out.child(OutSampleStepV).set(stepV);
    out.child(OutSampleMax).set(max);
    out.child(OutSampleData).set(outputData);
    out.setClean();
}

MStatus ZqDeformDataModifier::compute(const MPlug& plug, MDataBlock& block)
{
    std::printf("DeformDataMofifier -- START \n");
    // The input check needs its node before the value and single calls further down use it.
    inputs.setNode(thisMObject());
    ensureRampKey();

    if (!MPlug(thisMObject(), Input).isConnected()) {
        // An empty array object is published instead of none, so a reader finds zero samples that
        // agree with the zero sizes.
        outputData = outputDataFn.create();
        writeOutput(block, 0, 0, 0.0f, 0.0f, 0.0);
        block.setClean(plug);
        std::printf("EXIT EARLY \n");
        return MS::kSuccess;
    }

    MDataHandle in = block.inputValue(Input);
    // The two sizes are taken as they arrive, while the steps and the maximum go through the input
    // check.
    sampleSizeU = in.child(InSampleSizeU).asInt();
    sampleSizeV = in.child(InSampleSizeV).asInt();
    sampleStepU = static_cast<float>(inputs.value(InSampleStepU, in.child(InSampleStepU).asFloat(), 0.0));
    sampleStepV = static_cast<float>(inputs.value(InSampleStepV, in.child(InSampleStepV).asFloat(), 0.0));
    sampleMax = inputs.value(InSampleMax, in.child(InSampleMax).asDouble(), 0.0);
    // Stays empty when the data child holds no double array. The loop below then does nothing and
    // an empty array is published beside the incoming sizes.
    MDoubleArray inputSamples;
    MFnDoubleArrayData inputFn;
    if (inputFn.setObject(in.child(InSampleData).data()))
        inputSamples = inputFn.array();
    std::printf("0");

    Map.read(block.inputArrayValue(Map.ramp), rampPositions, rampValues, rampInterpolations, inputs);
    inputBias = inputs.single(block, Map.inputBias);
    // Needs the keys, the bias and sampleMax from this run, so it comes after all three reads. The
    // maximum sets the scale of the lookup: with a maximum of 4, a sample of 1 falls at 0.25 of
    // the ramp before any bias.
    ramp.setFromRamp(rampPositions, rampValues, rampInterpolations, inputBias, sampleMax);

    MDoubleArray remapped = inputSamples;
    // The cast rounds each result to float precision although the array holds doubles: 0.1 is
    // stored as about 0.1000000015.
    for (unsigned i = 0; i < remapped.length(); ++i)
        remapped[i] = static_cast<float>(ramp.evaluate(inputSamples[i]));
    outputData = outputDataFn.create(remapped);
    // The maximum passed on is that of the incoming grid. It is not recomputed from the remapped
    // samples, whose own largest value may differ.
    writeOutput(block, sampleSizeU, sampleSizeV, sampleStepU, sampleStepV, sampleMax);
    block.setClean(plug);
    std::printf("DeformDataMofifier -- END \n");
    return MS::kSuccess;
}
