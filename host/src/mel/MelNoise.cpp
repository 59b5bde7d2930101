#include "mel/MelNoise.h"

#include <cmath>
#include <cstdint>

namespace kx::mel {

namespace {

// Gradient in [-1, 1] of a lattice point.
double gradient(int64_t i)
{
    uint64_t h = static_cast<uint64_t>(i) * 0x9E3779B97F4A7C15ull;
    h ^= h >> 31;
    h *= 0xBF58476D1CE4E5B9ull;
    h ^= h >> 29;
    return static_cast<double>(h >> 11) / static_cast<double>(1ull << 52) - 1.0;
}

} // namespace

double melNoise(double x)
{
    if (!std::isfinite(x)) return 0.0;
    const double cell = std::floor(x);
    if (std::fabs(cell) > 9.0e15) return 0.0;
    const int64_t i = static_cast<int64_t>(cell);
    const double f = x - cell;
    const double fade = f * f * f * (f * (f * 6.0 - 15.0) + 10.0);
    const double a = gradient(i) * f;
    const double b = gradient(i + 1) * (f - 1.0);
    // 1-D gradient noise peaks at 0.5 in magnitude; scale it to fill [-1, 1].
    const double n = 2.0 * (a + (b - a) * fade);
    return n < -1.0 ? -1.0 : n > 1.0 ? 1.0 : n;
}

} // namespace kx::mel
