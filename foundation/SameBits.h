#pragma once
// Exact comparison of floating-point values, bit for bit. What is kept from one evaluation for
// the next holds only while its inputs are the same to the bit: a tolerance would hand back a
// neighbour's result, and even -0 against 0 can change what an evaluation gives.
#include <maya/MDoubleArray.h>

#include <cstdint>
#include <cstring>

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
