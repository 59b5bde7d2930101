#include "dynamics/FieldForce.h"

#include <cmath>
#include <cstdint>

namespace kx {
namespace dynamics {

namespace {

// Integer hash of a lattice point and a channel to [-1, 1].
double latticeValue(int64_t x, int64_t y, int64_t z, uint32_t channel)
{
    uint64_t h = static_cast<uint64_t>(x) * 0x9E3779B97F4A7C15ull;
    h ^= static_cast<uint64_t>(y) * 0xC2B2AE3D27D4EB4Full + (h << 6) + (h >> 2);
    h ^= static_cast<uint64_t>(z) * 0x165667B19E3779F9ull + (h << 6) + (h >> 2);
    h ^= static_cast<uint64_t>(channel) * 0x27D4EB2F165667C5ull;
    h ^= h >> 33;
    h *= 0xFF51AFD7ED558CCDull;
    h ^= h >> 33;
    h *= 0xC4CEB9FE1A85EC53ull;
    h ^= h >> 33;
    return static_cast<double>(h >> 11) * (2.0 / 9007199254740992.0) - 1.0;
}

double fade(double t) { return t * t * t * (t * (t * 6.0 - 15.0) + 10.0); }
double lerp(double a, double b, double t) { return a + (b - a) * t; }

double valueNoise(const MVector& p, uint32_t channel)
{
    const double fx = std::floor(p.x), fy = std::floor(p.y), fz = std::floor(p.z);
    const auto x = static_cast<int64_t>(fx), y = static_cast<int64_t>(fy), z = static_cast<int64_t>(fz);
    const double u = fade(p.x - fx), v = fade(p.y - fy), w = fade(p.z - fz);
    double c[2][2][2];
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j)
            for (int k = 0; k < 2; ++k)
                c[i][j][k] = latticeValue(x + i, y + j, z + k, channel);
    const double x00 = lerp(c[0][0][0], c[1][0][0], u), x10 = lerp(c[0][1][0], c[1][1][0], u);
    const double x01 = lerp(c[0][0][1], c[1][0][1], u), x11 = lerp(c[0][1][1], c[1][1][1], u);
    return lerp(lerp(x00, x10, v), lerp(x01, x11, v), w);
}

} // namespace

MVector noiseVector(const MVector& p)
{
    if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z))
        return MVector();
    return MVector(valueNoise(p, 1u), valueNoise(p, 2u), valueNoise(p, 3u));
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
