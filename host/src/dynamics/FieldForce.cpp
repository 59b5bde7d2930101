#include "dynamics/FieldForce.h"

#include <cmath>
#include <cstdint>

namespace kx {
namespace dynamics {

namespace {

// Hash of a lattice point, before it is split into channels.
uint64_t latticeHash(int64_t x, int64_t y, int64_t z)
{
    return static_cast<uint64_t>(x) * 0x9E3779B97F4A7C15ull ^ static_cast<uint64_t>(y) * 0xC2B2AE3D27D4EB4Full ^
           static_cast<uint64_t>(z) * 0x165667B19E3779F9ull;
}

// Mixes a lattice hash so that each of its three 21-bit fields is an independent value.
uint64_t mix(uint64_t h)
{
    h ^= h >> 33;
    h *= 0xFF51AFD7ED558CCDull;
    h ^= h >> 33;
    h *= 0xC4CEB9FE1A85EC53ull;
    h ^= h >> 33;
    return h;
}

// Field k (0..2) of a mixed hash as a value in [-1, 1].
double fieldValue(uint64_t h, int k)
{
    constexpr double scale = 2.0 / 2097151.0;
    return static_cast<double>(static_cast<int32_t>((h >> (21 * k)) & 0x1FFFFF)) * scale - 1.0;
}

double fade(double t) { return t * t * t * (t * (t * 6.0 - 15.0) + 10.0); }
double lerp(double a, double b, double t) { return a + (b - a) * t; }

} // namespace

MVector noiseVector(const MVector& p)
{
    if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z))
        return MVector();
    // Value noise on the integer lattice, smoothed with a quintic fade; three channels from one
    // walk over the cell's corners.
    const double fx = std::floor(p.x), fy = std::floor(p.y), fz = std::floor(p.z);
    const auto x = static_cast<int64_t>(fx), y = static_cast<int64_t>(fy), z = static_cast<int64_t>(fz);
    const double u = fade(p.x - fx), v = fade(p.y - fy), w = fade(p.z - fz);
    double c[3][8];
    for (int corner = 0; corner < 8; ++corner) {
        const uint64_t h = mix(latticeHash(x + (corner & 1), y + ((corner >> 1) & 1), z + (corner >> 2)));
        for (int ch = 0; ch < 3; ++ch)
            c[ch][corner] = fieldValue(h, ch);
    }
    double out[3];
    for (int ch = 0; ch < 3; ++ch) {
        const double* k = c[ch];
        const double y0 = lerp(lerp(k[0], k[1], u), lerp(k[2], k[3], u), v);
        const double y1 = lerp(lerp(k[4], k[5], u), lerp(k[6], k[7], u), v);
        out[ch] = lerp(y0, y1, w);
    }
    return MVector(out[0], out[1], out[2]);
}

MVector fieldForce(const FieldSettings& f, const MVector& p, const MVector& v, double mass)
{
    const MVector offset = p - f.position;
    const double distance = offset.length();
    if (f.useMaxDistance && f.maxDistance >= 0.0 && distance > f.maxDistance)
        return MVector();
    double strength = f.magnitude;
    if (f.attenuation > 0.0)
        strength /= std::pow(1.0 + distance, f.attenuation);

    switch (f.kind) {
    case FieldKind::Gravity: // an acceleration: every mass falls alike
        return f.direction.normal() * (strength * mass);
    case FieldKind::Uniform:
        return f.direction.normal() * strength;
    case FieldKind::Radial: // positive magnitudes push away from the field
        return distance > 0.0 ? offset * (strength / distance) : MVector();
    case FieldKind::Drag:
        if (f.useDirection) {
            const MVector d = f.direction.normal();
            return d * (-(v * d) * strength);
        }
        return v * -strength;
    case FieldKind::Air: // pulls velocities towards the air's own
        return (f.direction.normal() * strength - v) * f.speed;
    case FieldKind::Turbulence:
        return noiseVector(p * f.frequency + f.phase) * strength;
    }
    return MVector();
}

void fieldForces(const FieldSettings& field, const MVectorArray& positions, const MVectorArray& velocities,
                 const MDoubleArray& masses, MVectorArray& out)
{
    const unsigned n = positions.length();
    out.setLength(n);
    const unsigned nv = velocities.length(), nm = masses.length();
    for (unsigned i = 0; i < n; ++i)
        out[i] = fieldForce(field, positions[i], i < nv ? velocities[i] : MVector(), i < nm ? masses[i] : 1.0);
}

} // namespace dynamics
} // namespace kx
