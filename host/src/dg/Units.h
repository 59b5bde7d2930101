#pragma once
// Unit conversion where a connection joins attributes of different unit kinds: a unitless
// value stands for UI units (frames, UI distance, UI angle), as the host's conversion does.
#include "dg/Attribute.h"

namespace kx::dg {

// Frames per second of the UI time unit, UI distance unit in centimetres, UI angle in radians.
double uiFramesPerSecond();
double uiCentimetresPerUnit();
double uiRadiansPerUnit();

// Converts v from the units of one attribute to those of another.
double convertUnits(UnitKind from, UnitKind to, double v);

} // namespace kx::dg
