#pragma once
// The particles of one particle shape, held as parallel per-particle arrays in particle order.
// Particles are only ever appended (and all dropped at a reset): index i is the same particle
// from the step it appears until the next reset.
#include <maya/MDoubleArray.h>
#include <maya/MVectorArray.h>

#include <map>
#include <string>
#include <vector>

namespace kx {
namespace dynamics {

// A per-particle value that is not one of the built-in arrays: a dynamic attribute of the
// shape (doubleArray or vectorArray), or the collision count "event".
struct ParticleChannel {
    bool isVector = false;
    MDoubleArray doubles;
    MVectorArray vectors;

    unsigned length() const { return isVector ? vectors.length() : doubles.length(); }
    void setLength(unsigned n)
    {
        if (isVector)
            vectors.setLength(n);
        else
            doubles.setLength(n);
    }
};

// Particles to add: positions and any named per-particle arrays of the same length. Names are
// "velocity", "mass" or a channel of the shape.
struct ParticleBatch {
    MVectorArray positions;
    std::vector<std::pair<std::string, ParticleChannel>> arrays;
    double time = 0.0; // scene time (seconds) when the batch was asked for

    const ParticleChannel* find(const std::string& name) const
    {
        for (const auto& a : arrays)
            if (a.first == name)
                return &a.second;
        return nullptr;
    }
};

class ParticleState {
public:
    unsigned count() const { return position.length(); }
    // Drops every particle (channels keep their kinds).
    void clear();
    // Appends the batch's particles with fresh ids, age 0 and no collisions. Values a batch
    // does not carry start at 0 (mass at 1). Returns how many were added.
    unsigned append(const ParticleBatch& batch, unsigned limit);

    MVectorArray position, velocity;
    MDoubleArray mass, particleId, age;
    std::map<std::string, ParticleChannel> channels; // includes "event"
    double nextId = 0.0;
};

} // namespace dynamics
} // namespace kx
