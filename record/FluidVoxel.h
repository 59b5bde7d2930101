#pragma once
// Where a particle falls in a fluid container: the position brought into the fluid's frame
// (rotation undone first, then the translation subtracted, no scale) and the voxel that holds it.
#include <maya/MMatrix.h>
#include <maya/MPoint.h>
#include <maya/MVector.h>

struct FluidVoxel {
    double dimensions[3] = {0.0, 0.0, 0.0}; // width, height, depth
    unsigned resolution[3] = {0, 0, 0};     // voxels along x, y, z

    // True when the box has a size and voxels along every axis.
    bool usable() const;

    // p * R^-1 - T: the position in the fluid's frame.
    static MPoint toFluidFrame(const MPoint& p, const MMatrix& inverseRotation, const MVector& translation);

    // The voxel holding a position in the fluid's frame. False for a position outside the box
    // (the faces themselves are inside) or not finite; a position on an upper face goes into
    // the last voxel along that axis.
    bool voxelOf(const MPoint& local, unsigned index[3]) const;
};
