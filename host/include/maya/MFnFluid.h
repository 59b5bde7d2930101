#pragma once
#include <maya/MFnDagNode.h>

// Function set on a fluid shape: its size and its voxel grids. Grids are flat arrays of
// resolution W x H x D floats; voxel (i, j, k) is at index(i, j, k) = i + W * (j + H * k).
// The pointers stay valid until the resolution changes.
class OPENMAYA_EXPORT MFnFluid : public MFnDagNode {
public:
    MFnFluid() = default;
    MFnFluid(const MObject& node, MStatus* status = nullptr);
    MFnFluid(const MDagPath& path, MStatus* status = nullptr);
    MFn::Type type() const override { return MFn::kFluid; }

    MStatus getDimensions(double& xdim, double& ydim, double& zdim) const;
    MStatus getResolution(unsigned int& xres, unsigned int& yres, unsigned int& zres) const;
    unsigned int gridSize(MStatus* status = nullptr) const;
    // Index of a voxel in the grids; -1 (and kInvalidParameter) outside the grid.
    int index(int xi, int yi, int zi, MStatus* status = nullptr) const;

    float* density(MStatus* status = nullptr) const;
    float* temperature(MStatus* status = nullptr) const;
    float* fuel(MStatus* status = nullptr) const;
    MStatus getColors(float*& r, float*& g, float*& b) const;
    // Velocity per voxel, one grid per axis.
    MStatus getVelocity(float*& x, float*& y, float*& z) const;
    MStatus velocityGridSizes(int& xsize, int& ysize, int& zsize) const;

protected:
    bool accepts(const MObject& object) const override;
};
