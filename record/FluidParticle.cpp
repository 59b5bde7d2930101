/*
 * Reads the node's inputs into members on each evaluation, finds the connected fluid when that is
 * needed, and turns the particles of each connected element into MEL commands on single voxels.
 * The look-up leaves the fluid's paths, name and grid in members that the injection reads, so it
 * has to succeed once before anything goes in. The grid is kept between evaluations, while the
 * fluid's transform and current resolution are read afresh during injection. Time is both input
 * and output, which is how a change of time reaches compute.
 */
#include "record/FluidParticle.h"

#include "foundation/AttributeError.h"

#include <maya/MArrayDataHandle.h>
#include <maya/MDataBlock.h>
#include <maya/MFnArrayAttrsData.h>
#include <maya/MFnData.h>
#include <maya/MFnMessageAttribute.h>
#include <maya/MFnNumericAttribute.h>
#include <maya/MFnNumericData.h>
#include <maya/MFnTypedAttribute.h>
#include <maya/MFnUnitAttribute.h>
#include <maya/MGlobal.h>
#include <maya/MPlug.h>
#include <maya/MPlugArray.h>
#include <maya/MSpace.h>
#include <maya/MTransformationMatrix.h>
#include <maya/MVectorArray.h>

#include <cstdio>
#include <string>
#include <utility>

// Maya binary scenes identify a node by this number, so changing it would cut saved scenes off
// from their nodes.
const MTypeId FluidParticle::id(0x1073B2);
const char* const FluidParticle::typeName = "FluidParticle";

// The attribute handles are shared by all nodes of the type and stay null until initialize has
// created them.
MObject FluidParticle::Time;
MObject FluidParticle::FluidShape;
MObject FluidParticle::ParticleData;
MObject FluidParticle::Density;
MObject FluidParticle::Heat;
MObject FluidParticle::Fuel;
MObject FluidParticle::FluidColorFlag;
MObject FluidParticle::FluidColor;

namespace {

bool created(const MStatus& status, const char* longName, const char* suffix = "")
{
    return !failed(status, attributeError("FluidParticle", longName) + suffix);
}

// Makes one keyable double with a default of 1. The soft limits shape the slider range from 0 to
// 1; larger or negative values can still be typed or connected.
bool amount(MObject& attribute, const char* longName, const char* brief)
{
    MStatus status;
    MFnNumericAttribute fn;
    attribute = fn.create(longName, brief, MFnNumericData::kDouble, 1.0, &status);
    if (!created(status, longName))
        return false;
    fn.setKeyable(true);
    fn.setSoftMin(0.0);
    fn.setSoftMax(1.0);
    return true;
}

} // namespace

void* FluidParticle::creator()
{
    return new FluidParticle;
}

MStatus FluidParticle::initialize()
{
    MStatus status;
    {
        MFnUnitAttribute fn;
        Time = fn.create("Time", "tim", MFnUnitAttribute::kTime, 0.0, &status);
        if (failed(status, "ERROR creating SolidBake data attribute (Time)"))
            return status;
        // Not saved with the scene, since the value comes from the time connection.
        fn.setStorable(false);
    }
    {
        MFnMessageAttribute fn;
        FluidShape = fn.create("FluidShape", "fs", &status);
        if (!created(status, "FluidShape"))
            return status;
    }
    {
        MFnTypedAttribute fn;
        ParticleData = fn.create("ParticleData", "pd", MFnData::kDynArrayAttrs, MObject::kNullObj, &status);
        if (!created(status, "ParticleData", " "))
            return status;
        // An array, so that several emitters can each feed an element of their own; not readable,
        // so it serves purely as a destination.
        fn.setArray(true);
        fn.setReadable(false);
    }
    // The helper keeps its status to itself, so a failure here is passed on as a plain kFailure.
    // The order of evaluation stops at the first one that fails.
    if (!amount(Density, "Density", "d") || !amount(Heat, "Heat", "h") || !amount(Fuel, "Fuel", "f"))
        return MS::kFailure;
    {
        MFnNumericAttribute fn;
        FluidColorFlag = fn.create("FluidColorFlag", "fcf", MFnNumericData::kBoolean, 0, &status);
        if (!created(status, "FluidColorFlag"))
            return status;
        fn.setKeyable(true);
        FluidColor = fn.create("FluidColor", "fc", MFnNumericData::k3Double, 0.0, &status);
        if (!created(status, "FluidColor"))
            return status;
        fn.setUsedAsColor(true);
        fn.setSoftMin(0.0);
        fn.setSoftMax(1.0);
    }
    // Each attribute is paired with the label given to failed, so a refused addAttribute can be
    // told from the others.
    const std::pair<const MObject*, const char*> added[] = {
        {&Time, "addAttribute1t"}, {&FluidShape, "addAttribute1"}, {&ParticleData, "addAttribute2"},
        {&Density, "addAttribute3"}, {&Heat, "addAttribute4"},      {&Fuel, "addAttribute5"},
        {&FluidColorFlag, "addAttribute6"}, {&FluidColor, "addAttribute7"}};
    for (const auto& a : added) {
        status = addAttribute(*a.first);
        if (failed(status, a.second))
            return status;
    }
    // Time affects itself so that a new incoming time dirties the plug that passes it on; whoever
    // reads that plug then triggers compute. Both ends of the relation must have been added before
    // this call.
    status = attributeAffects(Time, Time);
    if (failed(status, "FluidParticle - attributeAffects"))
        return status;
    return MS::kSuccess;
}

// Asks for connections in which FluidShape is the destination. A plug that only feeds others
// yields a null object, although isConnected in compute is true for it.
MObject FluidParticle::fluidSource() const
{
    MPlugArray sources;
    MPlug(thisMObject(), FluidShape).connectedTo(sources, true, false);
    return sources.length() > 0 ? sources[0].node() : MObject();
}

MStatus FluidParticle::compute(const MPlug& plug, MDataBlock& block)
{
    fn_.setObject(thisMObject());
    inputs_.setNode(thisMObject());
    MPlug fluidPlug(thisMObject(), FluidShape);
    // With nothing attached to FluidShape the plug is marked clean and no input is read.
    if (!fluidPlug.isConnected()) {
        block.setClean(plug);
        return MS::kSuccess;
    }
    time_ = inputs_.time(block, Time, MTime(0.0, MTime::kFilm), InputCheck::kFinite);
    // The time just read goes back out on the same attribute, for the plugs fed by it.
    block.outputValue(Time).set(time_);
    density_ = inputs_.real(block, Density);
    heat_ = inputs_.real(block, Heat);
    fuel_ = inputs_.real(block, Fuel);
    colorFlag_ = block.inputValue(FluidColorFlag).asBool();
    const MVector color = inputs_.triple(block, FluidColor);
    for (unsigned k = 0; k < 3; ++k)
        color_[k] = color[k];

    // The fluid is looked up at the first film frame as users expect, and also whenever none
    // is known or another fluid now feeds FluidShape, so that scenes at other rates or starting
    // elsewhere still find theirs.
    if (time_ == MTime(1.0, MTime::kFilm) || !known_ || fluidSource() != fluidNode_)
        findFluid();

    MArrayDataHandle elements = block.inputArrayValue(ParticleData);
    MPlug dataPlug(thisMObject(), ParticleData);
    // The loop counts physical positions, while plugs are addressed by logical index. With
    // elements 0 and 5 in use, visited runs over 0 and 1 and logical gives 0 and 5.
    for (unsigned visited = 0; visited < elements.elementCount(); ++visited) {
        if (elements.jumpToArrayElement(visited) != MS::kSuccess)
            break;
        const unsigned logical = elements.elementIndex();
        if (dataPlug.elementByLogicalIndex(logical).isConnected())
            injectParticles(elements.inputValue().data());
    }
    return MS::kSuccess;
}

// Refreshes everything remembered about the fluid. A source that has no DAG path or is not a fluid
// clears known_, which stops injection and makes the next compute look again.
MStatus FluidParticle::findFluid()
{
    const MObject shape = fluidSource();
    // A FluidShape that only feeds other plugs names no fluid: what was found before stands.
    if (shape.isNull())
        return MS::kFailure;
    MDagPath path;
    if (MDagPath::getAPathTo(shape, path) != MS::kSuccess || fluidFn_.setObject(path) != MS::kSuccess) {
        known_ = false;
        return MS::kFailure;
    }
    fluidPath_ = path;
    transformPath_ = path;
    // Dropping the last step of the path leads from the fluid shape to its parent transform, which
    // carries the placement.
    transformPath_.pop();
    transformFn_.setObject(transformPath_);
    // compute compares this with the current source, so that connecting another fluid leads to a
    // new look-up.
    fluidNode_ = shape;
    fluidName_ = MFnDependencyNode(shape).name();
    fluidFn_.getDimensions(grid_.dimensions[0], grid_.dimensions[1], grid_.dimensions[2]);
    fluidFn_.getResolution(grid_.resolution[0], grid_.resolution[1], grid_.resolution[2]);
    // Set last, once paths, name and grid all belong to the same fluid.
    known_ = true;
    saidOutsideGrid_ = false;
    std::printf("%u %u %u\n", grid_.resolution[0], grid_.resolution[1], grid_.resolution[2]);
    std::fflush(stdout);
    return MS::kSuccess;
}

// Ends a setFluidAttr line with the voxel and then the fluid's name. Voxel 3, 0, 7 of fluidShape1
// gives " -xi 3 -yi 0 -zi 7 fluidShape1"; the leading space lets it follow any flags.
void FluidParticle::appendVoxelAndName(MString& command, const unsigned index[3]) const
{
    command += " -xi ";
    command += static_cast<double>(index[0]);
    command += " -yi ";
    command += static_cast<double>(index[1]);
    command += " -zi ";
    command += static_cast<double>(index[2]);
    command += " ";
    command += fluidName_;
}

MStatus FluidParticle::injectParticles(const MObject& data)
{
    // Without a fluid, or with a box that has no size, no particle has a voxel; an empty name
    // would also let setFluidAttr act on whatever the user has selected.
    if (!known_ || fluidName_.length() == 0 || !grid_.usable())
        return MS::kSuccess;
    // The function sets are attached again from the stored paths before each element's particles
    // are handled.
    transformFn_.setObject(transformPath_);
    fluidFn_.setObject(fluidPath_);
    // The grid is the one found at the last look-up; the fluid may have been resized since. A
    // voxel outside the grid it has now is skipped, said once until the fluid is looked up again.
    unsigned now[3] = {0, 0, 0};
    fluidFn_.getResolution(now[0], now[1], now[2]);
    MFnArrayAttrsData arrays(data);
    MFnArrayAttrsData::Type type;
    // An element without a vector array called "position" has nothing to place and counts as
    // success, so the other elements still get their turn.
    if (data.isNull() || !arrays.checkArrayExist("position", type) || type != MFnArrayAttrsData::kVectorArray)
        return MS::kSuccess;
    const MVectorArray positions = arrays.getVectorData("position");
    for (unsigned i = 0; i < positions.length(); ++i) {
        // The fluid may move while particles go in, so its transform is read for each one.
        const MMatrix inverseRotation = transformFn_.transformation().asRotateMatrix().inverse();
        const MVector translation = transformFn_.getTranslation(MSpace::kObject);
        const MPoint local = FluidVoxel::toFluidFrame(MPoint(positions[i]), inverseRotation, translation);
        unsigned index[3];
        // A particle outside the fluid's box has no voxel and is passed over.
        if (!grid_.voxelOf(local, index))
            continue;
        // voxelOf works on the remembered grid, so its index may be too large for a fluid that has
        // shrunk: from 10 voxels down to 8, index 9 is skipped.
        if (index[0] >= now[0] || index[1] >= now[1] || index[2] >= now[2]) {
            if (!saidOutsideGrid_) {
                const std::string text = std::string("FluidParticle ") + fn_.name().asChar() + ": " +
                                         fluidName_.asChar() + " is now " + std::to_string(now[0]) + " x " +
                                         std::to_string(now[1]) + " x " + std::to_string(now[2]) +
                                         " voxels: particles in voxels outside it are skipped until it is looked "
                                         "up again";
                MGlobal::displayWarning(MString(text.c_str()));
                saidOutsideGrid_ = true;
            }
            continue;
        }
        // The -ad flag adds to what the voxel holds, so two particles in one voxel with a density
        // of 0.5 raise it by 1.0.
        const std::pair<const char*, double> amounts[] = {{" -at \"density\" -ad -fv ", density_},
                                                          {" -at \"temperature\"  -ad -fv ", heat_},
                                                          {" -at \"fuel\" -ad -fv ", fuel_}};
        for (const auto& a : amounts) {
            MString command("setFluidAttr");
            command += a.first;
            command += a.second;
            appendVoxelAndName(command, index);
            // The two false arguments keep the line from being echoed and from entering the undo
            // queue. The result is not looked at, so one refused command does not hold up the
            // next.
            MGlobal::executeCommand(command, false, false);
        }
        if (colorFlag_) {
            // Colour is set without -ad, so when several particles share a voxel the last one
            // decides. As all use the same FluidColor, their order makes no difference within one
            // call.
            MString command("setFluidAttr");
            command += " -at \"color\" -vectorValue ";
            command += color_[0];
            command += " ";
            command += color_[1];
            command += " ";
            command += color_[2];
            appendVoxelAndName(command, index);
            MGlobal::executeCommand(command, false, false);
        }
    }
    return MS::kSuccess;
}
