#pragma once
// The "fluidShape": a box of dimensionsW x H x D split into resolutionW x H x D voxels, each with
// density, temperature, fuel, colour and velocity. There is no solver: the grids hold what is
// written into them (setFluidAttr, MFnFluid) until the resolution changes, which clears them.
// Voxel (i, j, k) is element i + W * (j + H * k) of every grid.
#include "nodes/DagNode.h"

#include <vector>

namespace kx {
namespace dynamics {

class FluidShape : public nodes::DagNode {
public:
    static void* creator() { return new FluidShape(); }
    static MStatus initialize();
    MStatus compute(const MPlug& plug, MDataBlock& block) override;

    // Cells along each axis, at most.
    static constexpr int kMaxResolution = 256;

    struct Grids {
        unsigned w = 0, h = 0, d = 0;
        std::vector<float> density, temperature, fuel;
        std::vector<float> red, green, blue;
        std::vector<float> velocityX, velocityY, velocityZ;
        size_t size() const { return size_t(w) * h * d; }
    };
    // The grids at the node's current resolution.
    Grids& grids();
    void getResolution(unsigned& w, unsigned& h, unsigned& d) const;
    void getDimensions(double& w, double& h, double& d) const;
    // Index of voxel (i, j, k) in the grids; -1 outside the grid.
    long voxelIndex(int i, int j, int k) const;

    static FluidShape* fromObject(const MObject& node);

    static MObject dimensionsW, dimensionsH, dimensionsD, resolutionW, resolutionH, resolutionD;
    static MObject currentTime, outGrid;

private:
    Grids grids_;
};

} // namespace dynamics
} // namespace kx
