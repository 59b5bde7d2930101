/*
 * Lets a plug-in query a fluid node by finding the FluidShape behind the attached object and
 * reading its size and grids. Each query looks the shape up again and reports failure if there is
 * none, so nothing is cached here. The float pointers lead straight into the shape's own arrays:
 * writing through them changes the fluid, and they hold only while those arrays keep their
 * storage.
 */
#include <maya/MFnFluid.h>

#include "dynamics/FluidShape.h"

using kx::dynamics::FluidShape;

namespace {

FluidShape* shapeOf(const MObject& o) { return FluidShape::fromObject(o); }

// The status pointer is optional throughout; callers that pass null learn of a failure only from
// the return value (0, -1 or a null pointer).
void setStatus(MStatus* status, bool ok)
{
    if (status)
        *status = ok ? MS::kSuccess : MS::kInvalidParameter;
}

} // namespace

MFnFluid::MFnFluid(const MObject& node, MStatus* status)
{
    MStatus st = setObject(node);
    if (status)
        *status = st;
}

MFnFluid::MFnFluid(const MDagPath& path, MStatus* status)
{
    MStatus st = setObject(path);
    if (status)
        *status = st;
}

bool MFnFluid::accepts(const MObject& object) const
{
    return object.hasFn(MFn::kFluid);
}

MStatus MFnFluid::getDimensions(double& xdim, double& ydim, double& zdim) const
{
    FluidShape* f = shapeOf(obj_);
    if (!f)
        return MS::kInvalidParameter;
    f->getDimensions(xdim, ydim, zdim);
    return MS::kSuccess;
}

MStatus MFnFluid::getResolution(unsigned int& xres, unsigned int& yres, unsigned int& zres) const
{
    FluidShape* f = shapeOf(obj_);
    if (!f)
        return MS::kInvalidParameter;
    f->getResolution(xres, yres, zres);
    return MS::kSuccess;
}

unsigned int MFnFluid::gridSize(MStatus* status) const
{
    FluidShape* f = shapeOf(obj_);
    setStatus(status, f != nullptr);
    return f ? static_cast<unsigned>(f->grids().size()) : 0u;
}

// A missing fluid and a voxel that voxelIndex refuses end alike: a negative index and
// kInvalidParameter. Test for that before using the result as an offset into a grid.
int MFnFluid::index(int xi, int yi, int zi, MStatus* status) const
{
    FluidShape* f = shapeOf(obj_);
    const long i = f ? f->voxelIndex(xi, yi, zi) : -1;
    setStatus(status, i >= 0);
    return static_cast<int>(i);
}

float* MFnFluid::density(MStatus* status) const
{
    FluidShape* f = shapeOf(obj_);
    setStatus(status, f != nullptr);
    return f ? f->grids().density.data() : nullptr;
}

float* MFnFluid::temperature(MStatus* status) const
{
    FluidShape* f = shapeOf(obj_);
    setStatus(status, f != nullptr);
    return f ? f->grids().temperature.data() : nullptr;
}

float* MFnFluid::fuel(MStatus* status) const
{
    FluidShape* f = shapeOf(obj_);
    setStatus(status, f != nullptr);
    return f ? f->grids().fuel.data() : nullptr;
}

// Without a fluid the three pointers are left as the caller had them, so the status must be
// checked before they are used.
MStatus MFnFluid::getColors(float*& r, float*& g, float*& b) const
{
    FluidShape* f = shapeOf(obj_);
    if (!f)
        return MS::kInvalidParameter;
    FluidShape::Grids& grids = f->grids();
    r = grids.red.data();
    g = grids.green.data();
    b = grids.blue.data();
    return MS::kSuccess;
}

MStatus MFnFluid::getVelocity(float*& x, float*& y, float*& z) const
{
    FluidShape* f = shapeOf(obj_);
    if (!f)
        return MS::kInvalidParameter;
    FluidShape::Grids& grids = f->grids();
    x = grids.velocityX.data();
    y = grids.velocityY.data();
    z = grids.velocityZ.data();
    return MS::kSuccess;
}

MStatus MFnFluid::velocityGridSizes(int& xsize, int& ysize, int& zsize) const
{
    FluidShape* f = shapeOf(obj_);
    if (!f)
        return MS::kInvalidParameter;
    // All three sizes are the total that gridSize() returns, not a resolution along one axis: a
    // grid of 1000 values gives 1000, 1000, 1000.
    const int n = static_cast<int>(f->grids().size());
    xsize = ysize = zsize = n;
    return MS::kSuccess;
}
