#include <maya/MTime.h>

#include <ostream>

namespace {
MTime::Unit g_uiUnit = MTime::kFilm;

// Ticks of 1/6000 s per unit, indexed by MTime::Unit.
constexpr double kTicks[MTime::kLast] = {
    0.0,                                          // kInvalid
    6000.0 * 3600.0, 6000.0 * 60.0, 6000.0, 6.0,  // hours, minutes, seconds, milliseconds
    400.0, 250.0, 240.0, 200.0, 125.0, 120.0, 100.0,  // games, film, PAL, NTSC, show scan, PAL field, NTSC field
    3000.0, 2000.0, 1500.0, 1200.0, 1000.0, 750.0, 600.0, 500.0, 375.0, 300.0,  // 2 .. 20 fps
    150.0, 80.0, 75.0, 60.0, 50.0, 48.0, 40.0, 30.0, 25.0, 24.0,                // 40 .. 250 fps
    20.0, 16.0, 15.0, 12.0, 10.0, 8.0, 5.0, 4.0, 3.0, 2.0, 1.0,                 // 300 .. 6000 fps
};

bool valid(MTime::Unit unit) { return unit > MTime::kInvalid && unit < MTime::kLast; }
} // namespace

MTime::MTime(double value, Unit unit) : value_(value), unit_(valid(unit) ? unit : g_uiUnit) {}

double MTime::ticksPerUnit(Unit unit) { return valid(unit) ? kTicks[unit] : 0.0; }

double MTime::as(Unit unit) const
{
    if (!valid(unit)) return 0.0;
    if (unit == unit_) return value_;
    return value_ * kTicks[unit_] / kTicks[unit];
}

MStatus MTime::setUnit(Unit unit)
{
    if (!valid(unit)) return MS::kInvalidParameter;
    unit_ = unit;
    return MS::kSuccess;
}

MTime::Unit MTime::uiUnit() { return g_uiUnit; }

MStatus MTime::setUIUnit(Unit unit)
{
    if (!valid(unit)) return MS::kInvalidParameter;
    g_uiUnit = unit;
    return MS::kSuccess;
}

std::ostream& operator<<(std::ostream& os, const MTime& t) { return os << t.value() << " (unit " << t.unit() << ")"; }
