/*
 * Adds particles to a set of parallel arrays and empties them again. append() is the way in for
 * start, emitted and queued particles alike: it extends the built-in arrays and every named
 * channel by the same number, so an index means one particle everywhere.
 */
#include "dynamics/ParticleState.h"

#include <algorithm>

namespace kx {
namespace dynamics {

void ParticleState::clear()
{
    position.clear();
    velocity.clear();
    mass.clear();
    particleId.clear();
    age.clear();
    // The channels themselves stay, with their names and types; only their values go.
    for (auto& c : channels)
        c.second.setLength(0);
    nextId = 0.0;
}

unsigned ParticleState::append(const ParticleBatch& batch, unsigned limit)
{
    const unsigned n = std::min(batch.positions.length(), limit);
    if (n == 0)
        return 0;
    const unsigned first = count();
    const ParticleChannel* vel = batch.find("velocity");
    const ParticleChannel* mas = batch.find("mass");
    for (unsigned i = 0; i < n; ++i) {
        position.append(batch.positions[i]);
        // A missing array, or one of the wrong type, gives zero velocity or mass 1.
        velocity.append(vel && vel->isVector ? vel->vectors[i] : MVector());
        mass.append(mas && !mas->isVector ? mas->doubles[i] : 1.0);
        particleId.append(nextId);
        nextId += 1.0;
        age.append(0.0);
    }
    for (auto& [name, channel] : channels) {
        // Channels grow even when the batch has no values for them.
        channel.setLength(first + n);
        const ParticleChannel* given = batch.find(name);
        if (!given || given->isVector != channel.isVector)
            continue;
        for (unsigned i = 0; i < n; ++i) {
            if (channel.isVector)
                channel.vectors[first + i] = given->vectors[i];
            else
                channel.doubles[first + i] = given->doubles[i];
        }
    }
    return n;
}

} // namespace dynamics
} // namespace kx
