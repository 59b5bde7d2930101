/*
 * Holds a fluid's voxel grids and ties them to the scene's time without simulating anything. The
 * grids are plain members outside the data block, and grids() rebuilds them lazily when the
 * resolution plugs no longer match the stored size. The outGrid attribute carries no voxel data:
 * pulling it pulls currentTime, which lets upstream writers run first. Other code finds the shape
 * through fromObject and then works on the grids directly.
 */
#include "dynamics/FluidShape.h"

#include "dag/Hierarchy.h"
#include "dg/Registry.h"

#include <maya/MDataBlock.h>
#include <maya/MDataHandle.h>
#include <maya/MFnNumericAttribute.h>
#include <maya/MFnUnitAttribute.h>
#include <maya/MPlug.h>
#include <maya/MTime.h>

#include <algorithm>

namespace kx {
namespace dynamics {

MObject FluidShape::dimensionsW, FluidShape::dimensionsH, FluidShape::dimensionsD;
MObject FluidShape::resolutionW, FluidShape::resolutionH, FluidShape::resolutionD;
MObject FluidShape::currentTime, FluidShape::outGrid;

MStatus FluidShape::initialize()
{
    MFnNumericAttribute fn;
    // Each lambda configures the attribute that the shared fn has just created, so the limits must
    // be set before the next create call.
    auto dimension = [&](const char* longName, const char* shortName) {
        MObject a = fn.create(longName, shortName, MFnNumericData::kDouble, 10.0);
        fn.setMin(0.0);
        fn.setKeyable(true);
        return a;
    };
    auto resolution = [&](const char* longName, const char* shortName) {
        MObject a = fn.create(longName, shortName, MFnNumericData::kInt, 10.0);
        fn.setMin(1.0);
        fn.setMax(kMaxResolution); // 256 cubed cells of nine grids: about 600 MB
        return a;
    };
    dimensionsW = dimension("dimensionsW", "dw");
    dimensionsH = dimension("dimensionsH", "dh");
    dimensionsD = dimension("dimensionsD", "dd");
    resolutionW = resolution("resolutionW", "rw");
    resolutionH = resolution("resolutionH", "rh");
    resolutionD = resolution("resolutionD", "rd");
    MFnUnitAttribute unit;
    currentTime = unit.create("currentTime", "cti", MFnUnitAttribute::kTime, 0.0);
    // What a redraw pulls: evaluating it for a new time pulls currentTime first, so whatever
    // writes into the grids for that time (through the time chain) has run.
    outGrid = unit.create("outGrid", "ogr", MFnUnitAttribute::kTime, 0.0);
    unit.setWritable(false);
    unit.setStorable(false);
    for (const MObject& a : {dimensionsW, dimensionsH, dimensionsD, resolutionW, resolutionH, resolutionD, currentTime,
                             outGrid}) {
        MStatus st = addAttribute(a);
        if (!st)
            return st;
    }
    // The dimensions are left out, so resizing the box does not dirty outGrid.
    for (const MObject& in : {currentTime, resolutionW, resolutionH, resolutionD})
        attributeAffects(in, outGrid);
    // Registers the pull of outGrid as this type's per-frame evaluation. The time it returns is
    // dropped; only the upstream evaluation matters.
    if (dg::NodeType* t = dg::Registry::instance().initializing())
        t->evaluateFrame = [](const MObject& node) { MPlug(node, outGrid).asMTime(); };
    return MS::kSuccess;
}

MStatus FluidShape::compute(const MPlug& plug, MDataBlock& block)
{
    if (plug != outGrid)
        return DagNode::compute(plug, block);
    // Reading currentTime is the real work here, as it makes the block evaluate whatever drives
    // the time. The value is passed through unchanged.
    block.outputValue(outGrid).set(block.inputValue(currentTime).asTime());
    block.setClean(outGrid);
    return MS::kSuccess;
}

// Clamps whatever the plugs hold to 1..kMaxResolution, so a grid has at least one voxel and its
// size stays bounded.
void FluidShape::getResolution(unsigned& w, unsigned& h, unsigned& d) const
{
    const MObject self = thisMObject();
    w = static_cast<unsigned>(std::clamp(MPlug(self, resolutionW).asInt(), 1, kMaxResolution));
    h = static_cast<unsigned>(std::clamp(MPlug(self, resolutionH).asInt(), 1, kMaxResolution));
    d = static_cast<unsigned>(std::clamp(MPlug(self, resolutionD).asInt(), 1, kMaxResolution));
}

void FluidShape::getDimensions(double& w, double& h, double& d) const
{
    const MObject self = thisMObject();
    w = MPlug(self, dimensionsW).asDouble();
    h = MPlug(self, dimensionsH).asDouble();
    d = MPlug(self, dimensionsD).asDouble();
}

// The sizes start at 0 and the resolution is at least 1, so the first call always allocates. Later
// calls keep the contents until an axis changes, and then every grid is zeroed, with no
// resampling. Vector pointers and iterators taken earlier are invalid after such a change.
FluidShape::Grids& FluidShape::grids()
{
    unsigned w, h, d;
    getResolution(w, h, d);
    if (w != grids_.w || h != grids_.h || d != grids_.d) {
        grids_ = Grids();
        grids_.w = w;
        grids_.h = h;
        grids_.d = d;
        for (std::vector<float>* g : {&grids_.density, &grids_.temperature, &grids_.fuel, &grids_.red, &grids_.green,
                                      &grids_.blue, &grids_.velocityX, &grids_.velocityY, &grids_.velocityZ})
            g->assign(grids_.size(), 0.0f);
    }
    return grids_;
}

// Uses the current plugs and not the stored grids, so call grids() before indexing with the
// result. At 10 x 10 x 10, voxel (3, 2, 1) gives 3 + 10 * (2 + 10 * 1) = 123.
long FluidShape::voxelIndex(int i, int j, int k) const
{
    unsigned w, h, d;
    getResolution(w, h, d);
    // The negative tests come first because a negative int cast to unsigned would turn into a huge
    // value.
    if (i < 0 || j < 0 || k < 0 || unsigned(i) >= w || unsigned(j) >= h || unsigned(k) >= d)
        return -1;
    return long(i) + long(w) * (long(j) + long(h) * long(k));
}

// Accepts the shape itself or its transform. Only direct children are searched, the first fluid
// found wins, and null means there is none.
FluidShape* FluidShape::fromObject(const MObject& node)
{
    const dg::Node* n = dg::nodeOf(node);
    if (!n)
        return nullptr;
    if (auto* f = dynamic_cast<FluidShape*>(n->px))
        return f;
    for (const MObject& child : dag::Hierarchy::instance().children(node)) {
        const dg::Node* c = dg::nodeOf(child);
        if (auto* f = c ? dynamic_cast<FluidShape*>(c->px) : nullptr)
            return f;
    }
    return nullptr;
}

namespace {
dg::NodeTypeRegistrar fluidType({"fluidShape", 0x58464c44, &FluidShape::creator, &FluidShape::initialize, "shape",
                                 MFn::kFluid, MPxNode::kDependNode});
} // namespace

} // namespace dynamics
} // namespace kx
