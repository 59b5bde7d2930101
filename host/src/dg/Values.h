#pragma once
// Reading and writing cell values with the attribute's rules (type checks, hard limits,
// integer and boolean storage).
#include "dg/Attribute.h"
#include "dg/Cell.h"

#include <maya/MString.h>

namespace kx::dg {

// Stores v as the attribute's numeric type stores it (booleans 0/1, integers truncated),
// clamped to the hard range.
double normalise(const Attribute* a, double v);
// Whether a data object may be carried by the attribute.
bool acceptsData(const Attribute* a, const MObject& data);

} // namespace kx::dg
