/*
 * Converts between internal values (seconds, centimetres, radians) and UI units. The factors are
 * asked for on each call, so a changed UI unit takes effect with the next conversion.
 */
#include "dg/Units.h"

#include <maya/MAngle.h>
#include <maya/MDistance.h>
#include <maya/MTime.h>

namespace kx::dg {

double uiFramesPerSecond()
{
    return MTime(1.0, MTime::kSeconds).as(MTime::uiUnit());
}

double uiCentimetresPerUnit()
{
    return MDistance::uiToInternal(1.0);
}

double uiRadiansPerUnit()
{
    return MAngle::uiToInternal(1.0);
}

static double toUi(UnitKind u, double v)
{
    switch (u) {
    case UnitKind::Time: return v * uiFramesPerSecond();
    case UnitKind::Distance: return v / uiCentimetresPerUnit();
    case UnitKind::Angle: return v / uiRadiansPerUnit();
    case UnitKind::None: break;
    }
    return v;
}

static double fromUi(UnitKind u, double v)
{
    switch (u) {
    case UnitKind::Time: return v / uiFramesPerSecond();
    case UnitKind::Distance: return v * uiCentimetresPerUnit();
    case UnitKind::Angle: return v * uiRadiansPerUnit();
    case UnitKind::None: break;
    }
    return v;
}

// At 24 frames per second, a unitless 48 going into a time attribute becomes 48 / 24 = 2 seconds,
// and 2 seconds going into a unitless one become 48.
double convertUnits(UnitKind from, UnitKind to, double v)
{
    if (from == to)
        return v;
    if (from != UnitKind::None && to != UnitKind::None)
        return v; // time into distance and the like: no meaningful conversion, pass as is
    return from == UnitKind::None ? fromUi(to, v) : toUi(from, v);
}

} // namespace kx::dg
