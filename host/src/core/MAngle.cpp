/*
 * Converts angles between units by way of radians and holds the process-wide UI unit. The UI unit
 * can only be set to one that passes valid(), so uiToInternal and internalToUI index the table and
 * divide without a check.
 */
#include <maya/MAngle.h>

#include <cmath>

namespace {
MAngle::Unit g_uiUnit = MAngle::kDegrees;

constexpr double kPi = 3.14159265358979323846;

// Radians per unit, indexed by MAngle::Unit.
constexpr double kRadiansPer[MAngle::kLast] = {
    0.0,                     // kInvalid
    1.0,                     // kRadians
    kPi / 180.0,             // kDegrees
    kPi / (180.0 * 60.0),    // kAngMinutes
    kPi / (180.0 * 3600.0),  // kAngSeconds
};

// Keeps kInvalid out, whose 0.0 entry would otherwise become a divisor.
bool valid(MAngle::Unit unit) { return unit > MAngle::kInvalid && unit < MAngle::kLast; }
} // namespace

double MAngle::radiansPerUnit(Unit unit) { return valid(unit) ? kRadiansPer[unit] : 0.0; }

double MAngle::as(Unit unit) const
{
    if (!valid(unit) || !valid(unit_)) return 0.0;
    if (unit == unit_) return value_;
    // For example, 90 degrees become pi / 2 radians and then 5400 minutes.
    return value_ * kRadiansPer[unit_] / kRadiansPer[unit];
}

MStatus MAngle::setUnit(Unit unit)
{
    if (!valid(unit)) return MS::kInvalidParameter;
    unit_ = unit;
    return MS::kSuccess;
}

MAngle::Unit MAngle::uiUnit() { return g_uiUnit; }

MStatus MAngle::setUIUnit(Unit unit)
{
    if (!valid(unit)) return MS::kInvalidParameter;
    g_uiUnit = unit;
    return MS::kSuccess;
}

double MAngle::uiToInternal(double value) { return value * kRadiansPer[g_uiUnit]; }
double MAngle::internalToUI(double value) { return value / kRadiansPer[g_uiUnit]; }
