#pragma once
// Reading and writing cell values with the attribute's rules (type checks, hard limits,
// integer and boolean storage).
#include "dg/Attribute.h"
#include "dg/Cell.h"

#include <maya/MString.h>

#include <cmath>
#include <limits>

namespace kx::dg {

// Whether the attribute stores whole numbers (booleans, integers, enums).
bool holdsWholeNumbers(const Attribute* a);
// Whether the attribute can store v at all: a NaN is no whole number, so an attribute of whole
// numbers refuses it (the plug keeps its value). Every other number can be stored.
bool takesNumber(const Attribute* a, double v);
// Stores v as the attribute's numeric type stores it: clamped to the hard range, then booleans
// 0/1 and integers truncated toward zero and held to the type's range (an infinity or 1e30 into
// a short is 32767). Only for a value takesNumber accepts.
double normalise(const Attribute* a, double v);
// What a whole-number plug says when it refuses a NaN (from names where it came from, when known).
MString nanRefusal(const MString& plug, double kept, const MString& from = MString());
// Whether a data object may be carried by the attribute.
bool acceptsData(const Attribute* a, const MObject& data);

// A number read as a whole number of type T: truncated toward zero and held to T's range, NaN
// read as 0. Converting a double outside T's range is undefined, so every such read goes here.
template <class T>
T wholeNumber(double v)
{
    using L = std::numeric_limits<T>;
    if (std::isnan(v))
        return T(0);
    if (v <= static_cast<double>(L::min()))
        return L::min();
    if (v >= static_cast<double>(L::max()))
        return L::max();
    return static_cast<T>(v);
}

} // namespace kx::dg
