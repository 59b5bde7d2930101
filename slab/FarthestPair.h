#pragma once
// The two outline samples farthest apart, as the slab measures them: the length of a pair is
// the float root of its float squared length, and where several pairs share the greatest
// length the first in (first, second) order, first < second, is taken. Without any pair (fewer
// than two samples, or lengths that are not numbers) both indices are 0.
#include <maya/MFloatArray.h>

void farthestSamplePair(const MFloatArray& us, const MFloatArray& vs, int& first, int& second);
