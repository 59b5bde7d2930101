#pragma once
// Exact comparison of floating-point values, bit for bit. What is kept from one evaluation for
// the next holds only while its inputs are the same to the bit: a tolerance would hand back a
// neighbour's result, and even -0 against 0 can change what an evaluation gives.
#include "BuildConfig.h"

#include <maya/MDoubleArray.h>

#include <cstdint>
#include <cstring>

// Whether the element loops read and compare four lanes at once through GCC's vector extensions.
// Without them they run as plain loops, which give the same bits.
#if defined(__GNUC__) && !KOLVEX_SCALAR_PATHS
#define KOLVEX_VECTOR_LANES 1
#else
#define KOLVEX_VECTOR_LANES 0
#endif

inline std::uint64_t bitsOf(double d)
{
    std::uint64_t b;
    std::memcpy(&b, &d, sizeof b);
    return b;
}

inline std::uint32_t bitsOf(float f)
{
    std::uint32_t b;
    std::memcpy(&b, &f, sizeof b);
    return b;
}

inline bool sameBits(const double* a, const double* b, unsigned n)
{
    return std::memcmp(a, b, n * sizeof(double)) == 0;
}

inline bool sameBits(const MDoubleArray& a, const MDoubleArray& b)
{
    if (a.length() != b.length())
        return false;
    for (unsigned i = 0; i < a.length(); ++i)
        if (bitsOf(a[i]) != bitsOf(b[i]))
            return false;
    return true;
}

// Whether the first n elements of `in` (n no more than it holds) hold the bits `kept` holds. The
// elements are read four at a time, which the compiler may join into one read where the array's
// storage allows, and compared without a branch: such checks run over many arrays every frame.
template <typename T, typename Array>
bool sameElementBits(const Array& in, unsigned n, const T* kept)
{
    static_assert(sizeof(T) == 4, "4-byte numbers");
    std::uint32_t diff = 0;
    unsigned k = 0;
#if KOLVEX_VECTOR_LANES
    typedef std::uint32_t Bits4 __attribute__((vector_size(16)));
    Bits4 diffs = {0, 0, 0, 0};
    for (; n - k >= 4; k += 4) {
        const T four[4] = {in[k], in[k + 1], in[k + 2], in[k + 3]};
        Bits4 now, was;
        std::memcpy(&now, four, sizeof now);
        std::memcpy(&was, kept + k, sizeof was);
        diffs |= now ^ was;
    }
    diff = diffs[0] | diffs[1] | diffs[2] | diffs[3];
#endif
    for (; k < n; ++k) {
        const T value = in[k];
        std::uint32_t now, was;
        std::memcpy(&now, &value, 4);
        std::memcpy(&was, kept + k, 4);
        diff |= now ^ was;
    }
    return diff == 0;
}
