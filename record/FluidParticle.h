#pragma once
// "FluidParticle": pours the particles that the connected emitters emit in a step into a fluid
// container. For every particle inside the fluid's box it adds Density, Heat (as temperature)
// and Fuel to the voxel holding it and, with FluidColorFlag, sets that voxel's colour, through
// "setFluidAttr" lines. It sits on the fluid's time connection, so the particles go in before
// the fluid takes the new time.
#include "foundation/InputCheck.h"
#include "record/FluidVoxel.h"

#include <maya/MDagPath.h>
#include <maya/MDataBlock.h>
#include <maya/MFnDependencyNode.h>
#include <maya/MFnFluid.h>
#include <maya/MFnTransform.h>
#include <maya/MObject.h>
#include <maya/MPlug.h>
#include <maya/MPxNode.h>
#include <maya/MStatus.h>
#include <maya/MString.h>
#include <maya/MTime.h>
#include <maya/MTypeId.h>

class FluidParticle : public MPxNode {
public:
    static const MTypeId id;
    static const char* const typeName;

    ~FluidParticle() override = default;
    static void* creator();
    static MStatus initialize();
    MStatus compute(const MPlug& plug, MDataBlock& block) override;

    MStatus findFluid();
    MStatus injectParticles(const MObject& data);

    static MObject Time;
    static MObject FluidShape;
    static MObject ParticleData;
    static MObject Density;
    static MObject Heat;
    static MObject Fuel;
    static MObject FluidColorFlag;
    static MObject FluidColor;

    const FluidVoxel& grid() const { return grid_; }
    const MString& fluidName() const { return fluidName_; }

private:
    // The node feeding FluidShape, or a null object.
    MObject fluidSource() const;
    void appendVoxelAndName(MString& command, const unsigned index[3]) const;

    MFnDependencyNode fn_;
    // Every amount goes into a MEL line: one that is not a number would be an error per voxel.
    InputCheck inputs_;
    MFnFluid fluidFn_;
    MFnTransform transformFn_;
    MTime time_;
    MDagPath fluidPath_;
    MDagPath transformPath_;
    MObject fluidNode_; // the shape the look-up found; a different source asks for a new look-up
    MString fluidName_;
    FluidVoxel grid_;
    bool known_ = false;
    bool saidOutsideGrid_ = false;
    double density_ = 0.0;
    double heat_ = 0.0;
    double fuel_ = 0.0;
    bool colorFlag_ = false;
    double color_[3] = {0.0, 0.0, 0.0};
};
