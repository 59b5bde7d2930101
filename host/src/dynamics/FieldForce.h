#pragma once
// The forces the host's field types exert on a set of points. Pure functions of the field's
// settings and the points' state, so the field nodes, the tests and the benchmark share them.
#include <maya/MVector.h>
#include <maya/MVectorArray.h>
#include <maya/MDoubleArray.h>

namespace kx {
namespace dynamics {

enum class FieldKind { Gravity, Uniform, Radial, Drag, Air, Turbulence };

struct FieldSettings {
    FieldKind kind = FieldKind::Gravity;
    double magnitude = 1.0;
    double attenuation = 0.0;  // strength falls off as 1 / (1 + distance)^attenuation
    bool useMaxDistance = false;
    double maxDistance = -1.0; // beyond it (when used) the field exerts nothing
    MVector direction{0.0, -1.0, 0.0};
    MVector position;          // the field's world position (distances are measured from it)
    double speed = 5.0;        // air: how fast points take on the air's velocity
    bool useDirection = false; // drag: resist only motion along the direction
    double frequency = 1.0;    // turbulence: spatial frequency of the noise
    MVector phase;             // turbulence: offset of the noise
};

// Force on each point. Masses shorter than the points count as 1 for the rest. `out` gets
// positions.length() entries.
void fieldForces(const FieldSettings& field, const MVectorArray& positions, const MVectorArray& velocities,
                 const MDoubleArray& masses, MVectorArray& out);

// Force on one point (the loop body of fieldForces).
MVector fieldForce(const FieldSettings& field, const MVector& position, const MVector& velocity, double mass);

// Smooth deterministic vector noise, each component in [-1, 1]: the same point gives the same
// value in every run.
MVector noiseVector(const MVector& p);

} // namespace dynamics
} // namespace kx
