#include "damage/PackedTriples.h"

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#endif

template <> void PackedPoints::copyTo(MFloatPointArray& out) const
{
    const unsigned n = length();
    out.setLength(n);
    const float* xyz = xyz_.data();
    unsigned i = 0;
#if defined(__SSE2__) || defined(_M_X64)
    // Each point is loaded whole with the next point's x, which the mask drops for w = 1; the last
    // point has no successor to load with and is set on its own below.
    const __m128 keepXyz = _mm_castsi128_ps(_mm_set_epi32(0, -1, -1, -1));
    const __m128 wOne = _mm_set_ps(1.0f, 0.0f, 0.0f, 0.0f);
    for (; i + 1 < n; ++i, xyz += 3) {
        float p[4];
        _mm_storeu_ps(p, _mm_or_ps(_mm_and_ps(_mm_loadu_ps(xyz), keepXyz), wOne));
        out[i] = MFloatPoint(p);
    }
#endif
    for (; i < n; ++i, xyz += 3)
        out[i] = MFloatPoint(xyz[0], xyz[1], xyz[2], 1.0f);
}
