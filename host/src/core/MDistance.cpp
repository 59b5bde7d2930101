/*
 * Converts lengths between units by way of centimetres, the internal unit, and holds the
 * process-wide UI unit. setUIUnit refuses units without a usable factor, so the two UI conversions
 * need no check of their own.
 */
#include <maya/MDistance.h>

namespace {
MDistance::Unit g_uiUnit = MDistance::kCentimeters;

// Centimetres per unit, indexed by MDistance::Unit.
constexpr double kCentimetres[MDistance::kLast] = {
    0.0,          // kInvalid
    2.54,         // kInches
    30.48,        // kFeet
    91.44,        // kYards
    160934.4,     // kMiles
    0.1,          // kMillimeters
    1.0,          // kCentimeters
    100000.0,     // kKilometers
    100.0,        // kMeters
};

bool valid(MDistance::Unit unit) { return unit > MDistance::kInvalid && unit < MDistance::kLast; }
} // namespace

// Gives 0.0 for a unit outside the table, so test the result before dividing by it.
double MDistance::centimetersPerUnit(Unit unit) { return valid(unit) ? kCentimetres[unit] : 0.0; }

double MDistance::as(Unit unit) const
{
    if (!valid(unit) || !valid(unit_)) return 0.0;
    if (unit == unit_) return value_;
    // For example, 2 feet are 60.96 centimetres, which make 24 inches.
    return value_ * kCentimetres[unit_] / kCentimetres[unit];
}

MStatus MDistance::setUnit(Unit unit)
{
    if (!valid(unit)) return MS::kInvalidParameter;
    unit_ = unit;
    return MS::kSuccess;
}

MDistance::Unit MDistance::uiUnit() { return g_uiUnit; }

MStatus MDistance::setUIUnit(Unit unit)
{
    if (!valid(unit)) return MS::kInvalidParameter;
    g_uiUnit = unit;
    return MS::kSuccess;
}

double MDistance::uiToInternal(double value)
{
    // The factor for centimetres is 1.0, so the shortcut changes no result.
    return g_uiUnit == kCentimeters ? value : value * kCentimetres[g_uiUnit];
}

double MDistance::internalToUI(double value)
{
    return g_uiUnit == kCentimeters ? value : value / kCentimetres[g_uiUnit];
}
