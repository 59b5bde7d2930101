#pragma once
// How long a particle shape's particles live. lifespanMode chooses: 0 "Live forever" (the
// default), 1 "Constant" (every particle lives `lifespan` seconds), 2 "Random range" (each lives
// lifespan ± lifespanRandom / 2, drawn once when it is born), 3 "lifespanPP only" (each lives
// what its per-particle "lifespanPP" value says at the moment; none lives forever). A particle
// whose age exceeds its lifespan dies at the end of the step: it leaves every per-particle
// array and the particles after it move down one place, keeping their order.
#include "dynamics/ParticleState.h"

#include <maya/MDoubleArray.h>

namespace kx {
namespace dynamics {

struct LifespanSettings {
    int mode = 0;
    double lifespan = 1.0;
    double random = 0.0;
};

class Lifespan {
public:
    // Gives the particles from `first` on their lifespans (all particles after a reset).
    void born(const ParticleState& state, unsigned first, const LifespanSettings& settings);
    // Removes the particles older than their lifespans; returns how many died.
    unsigned expire(ParticleState& state, const LifespanSettings& settings);
    void clear() { lifespans_.clear(); }

private:
    MDoubleArray lifespans_; // parallel to the state's particles
};

} // namespace dynamics
} // namespace kx
