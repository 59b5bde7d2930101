/*
 * Decides how long each particle lives and removes those that have outlived it. born records a
 * lifespan for new particles, and expire compares it with their age and compacts every
 * per-particle array alike. lifespans_ runs parallel to the particle arrays, so index i must mean
 * the same particle in all of them.
 */
#include "dynamics/Lifespan.h"

#include <cstdint>
#include <limits>
#include <vector>

namespace kx {
namespace dynamics {

namespace {

constexpr double kForever = std::numeric_limits<double>::infinity();

// A value in [0, 1) fixed by the particle's id, so that a replay from the start gives every
// particle the same lifespan.
double unitHash(double id)
{
    std::uint64_t x = static_cast<std::uint64_t>(id) + 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    x ^= x >> 31;
    // Keeps the top 53 bits, which a double holds exactly, and divides by 2^53, so the result
    // stays below 1.
    return static_cast<double>(x >> 11) / 9007199254740992.0;
}

// Moves the survivors forward in their order; keep needs an entry for every element of a.
template <typename Array>
void compact(Array& a, const std::vector<bool>& keep)
{
    unsigned to = 0;
    const unsigned n = a.length();
    for (unsigned from = 0; from < n; ++from)
        if (keep[from])
            a[to++] = a[from];
    a.setLength(to);
}

} // namespace

void Lifespan::born(const ParticleState& state, unsigned first, const LifespanSettings& settings)
{
    const unsigned n = state.count();
    // Drops stale entries from first onwards and pads a short list with endless lives, so the
    // appends below line up with the particle indices.
    lifespans_.setLength(first < lifespans_.length() ? first : lifespans_.length());
    while (lifespans_.length() < first)
        lifespans_.append(kForever);
    for (unsigned i = first; i < n; ++i) {
        double life = kForever;
        if (settings.mode == 1)
            life = settings.lifespan;
        else if (settings.mode == 2)
            life = settings.lifespan + settings.random * (unitHash(state.particleId[i]) - 0.5);
        lifespans_.append(life);
    }
}

unsigned Lifespan::expire(ParticleState& state, const LifespanSettings& settings)
{
    const unsigned n = state.count();
    if (settings.mode == 0 || n == 0)
        return 0;
    const MDoubleArray* perParticle = nullptr;
    if (settings.mode == 3) {
        auto it = state.channels.find("lifespanPP");
        if (it == state.channels.end() || it->second.isVector)
            return 0;
        perParticle = &it->second.doubles;
    }
    std::vector<bool> keep(n, true);
    unsigned dead = 0;
    for (unsigned i = 0; i < n; ++i) {
        double life = kForever;
        if (perParticle)
            life = i < perParticle->length() ? (*perParticle)[i] : kForever;
        else if (i < lifespans_.length())
            life = lifespans_[i];
        // The comparison is strict, so a particle whose age equals its lifespan survives this
        // call.
        if (state.age[i] > life) {
            keep[i] = false;
            ++dead;
        }
    }
    if (dead == 0)
        return 0;
    compact(state.position, keep);
    compact(state.velocity, keep);
    compact(state.mass, keep);
    compact(state.particleId, keep);
    compact(state.age, keep);
    for (auto& entry : state.channels) {
        if (entry.second.isVector)
            compact(entry.second.vectors, keep);
        else
            compact(entry.second.doubles, keep);
    }
    // Brings the list to exactly n entries, matching keep, before it is compacted like the rest.
    while (lifespans_.length() < n)
        lifespans_.append(kForever);
    lifespans_.setLength(n);
    compact(lifespans_, keep);
    return dead;
}

} // namespace dynamics
} // namespace kx
