#pragma once
// Bit-for-bit comparisons of what the sweep keeps results by: a kept result stands in only where
// working it out again would give the same bits. An array keeps its elements side by side, so
// each array compares as one block.
#include <maya/MDoubleArray.h>
#include <maya/MFloatArray.h>
#include <maya/MFloatVectorArray.h>
#include <maya/MIntArray.h>
#include <maya/MMatrix.h>
#include <maya/MPointArray.h>

#include <cstring>
#include <vector>

namespace samebits {

template <class Array>
bool sameArray(const Array& a, const Array& b)
{
    const unsigned n = a.length();
    return n == b.length() && (n == 0 || std::memcmp(&a[0], &b[0], n * sizeof(a[0])) == 0);
}

inline bool same(const MIntArray& a, const MIntArray& b) { return sameArray(a, b); }
inline bool same(const MDoubleArray& a, const MDoubleArray& b) { return sameArray(a, b); }
inline bool same(const MFloatArray& a, const MFloatArray& b) { return sameArray(a, b); }
inline bool same(const MPointArray& a, const MPointArray& b) { return sameArray(a, b); }
inline bool same(const MFloatVectorArray& a, const MFloatVectorArray& b) { return sameArray(a, b); }

inline bool same(double a, double b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

inline bool same(const std::vector<MMatrix>& a, const std::vector<MMatrix>& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::memcmp(a[i].matrix, b[i].matrix, sizeof a[i].matrix) != 0)
            return false;
    return true;
}

} // namespace samebits
