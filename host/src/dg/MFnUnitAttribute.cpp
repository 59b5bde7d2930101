/*
 * Creates angle, distance and time attributes and edits their defaults and limits. Values are
 * plain doubles in radians, centimetres or seconds. The overloads taking MAngle, MDistance or
 * MTime convert first and then call the double versions, which store the number as given. The
 * limit getters fail until the matching limit has been set.
 */
#include <maya/MAngle.h>
#include <maya/MDistance.h>
#include <maya/MFnUnitAttribute.h>
#include <maya/MTime.h>

#include "dg/AttrFn.h"
#include "dg/Messages.h"

using namespace kx::dg;

MFnUnitAttribute::MFnUnitAttribute(const MObject& attribute, MStatus* status)
{
    MStatus st = setObject(attribute);
    if (status)
        *status = st;
}

bool MFnUnitAttribute::accepts(const MObject& object) const
{
    const Attribute* a = attributeOf(object);
    return a && a->kind == AttrKind::Unit;
}

MObject MFnUnitAttribute::create(const MString& ln, const MString& sn, Type unitType, double def,
                                 MStatus* status)
{
    // Only these three units can be created, which lets the conditional below treat whatever is
    // neither angle nor distance as time.
    if (unitType != kAngle && unitType != kDistance && unitType != kTime) {
        reportError(MString("invalid unit type for attribute \"") + ln + "\"");
        if (status)
            *status = MS::kInvalidParameter;
        return MObject();
    }
    auto a = newAttribute(AttrKind::Unit, ln, sn, status);
    if (!a)
        return MObject();
    a->numericType = MFnNumericData::kDouble;
    a->unit = unitType == kAngle ? UnitKind::Angle : unitType == kDistance ? UnitKind::Distance : UnitKind::Time;
    // The number is stored without conversion, so callers of this overload pass internal units
    // themselves.
    a->defaults[0] = def;
    obj_ = MObject(a);
    return obj_;
}

MFnUnitAttribute::Type MFnUnitAttribute::unitType(MStatus* status) const
{
    const Attribute* a = attributeOf(obj_);
    if (status)
        *status = a ? MS::kSuccess : MS::kInvalidParameter;
    if (!a)
        return kInvalid;
    switch (a->unit) {
    case UnitKind::Angle: return kAngle;
    case UnitKind::Distance: return kDistance;
    case UnitKind::Time: return kTime;
    // An attribute without a unit reports kInvalid although status is kSuccess; status only says
    // whether an attribute was found.
    case UnitKind::None: break;
    }
    return kInvalid;
}

// Body of the double setters: finds the attribute, runs stmt on it as a, and returns. stmt may
// hold several statements separated by semicolons, but a comma outside parentheses would split it
// into two macro arguments.
#define KX_UNIT_SET(stmt)                 \
    Attribute* a = attributeOf(obj_);     \
    if (!a)                               \
        return MS::kInvalidParameter;     \
    stmt;                                 \
    return MS::kSuccess

MStatus MFnUnitAttribute::setDefault(double v) { KX_UNIT_SET(a->defaults[0] = v); }
// The flag is set along with the value, because getMin reads the value only when the flag is true.
MStatus MFnUnitAttribute::setMin(double v) { KX_UNIT_SET(a->hasMin = true; a->minValue[0] = v); }
MStatus MFnUnitAttribute::setMax(double v) { KX_UNIT_SET(a->hasMax = true; a->maxValue[0] = v); }
MStatus MFnUnitAttribute::setSoftMin(double v) { KX_UNIT_SET(a->hasSoftMin = true; a->softMinValue[0] = v); }
MStatus MFnUnitAttribute::setSoftMax(double v) { KX_UNIT_SET(a->hasSoftMax = true; a->softMaxValue[0] = v); }

MStatus MFnUnitAttribute::getDefault(double& v) const
{
    const Attribute* a = attributeOf(obj_);
    if (!a)
        return MS::kInvalidParameter;
    v = a->defaults[0];
    return MS::kSuccess;
}

// These tests return false both for an unset limit and for a missing attribute.
bool MFnUnitAttribute::hasMin() const { const Attribute* a = attributeOf(obj_); return a && a->hasMin; }
bool MFnUnitAttribute::hasMax() const { const Attribute* a = attributeOf(obj_); return a && a->hasMax; }
bool MFnUnitAttribute::hasSoftMin() const { const Attribute* a = attributeOf(obj_); return a && a->hasSoftMin; }
bool MFnUnitAttribute::hasSoftMax() const { const Attribute* a = attributeOf(obj_); return a && a->hasSoftMax; }

// v is written only if a minimum has been set; a missing attribute gives the same kFailure as an
// unset limit.
MStatus MFnUnitAttribute::getMin(double& v) const
{
    const Attribute* a = attributeOf(obj_);
    if (!a || !a->hasMin)
        return MS::kFailure;
    v = a->minValue[0];
    return MS::kSuccess;
}

MStatus MFnUnitAttribute::getMax(double& v) const
{
    const Attribute* a = attributeOf(obj_);
    if (!a || !a->hasMax)
        return MS::kFailure;
    v = a->maxValue[0];
    return MS::kSuccess;
}

// Values given as MTime, MDistance and MAngle are stored in internal units.
MObject MFnUnitAttribute::create(const MString& ln, const MString& sn, const MTime& def, MStatus* status)
{
    // A default of 48 frames at 24 frames per second is passed on as 2.0.
    return create(ln, sn, kTime, def.as(MTime::kSeconds), status);
}

MObject MFnUnitAttribute::create(const MString& ln, const MString& sn, const MDistance& def, MStatus* status)
{
    // A default of 1.5 metres is passed on as 150.0.
    return create(ln, sn, kDistance, def.as(MDistance::kCentimeters), status);
}

MObject MFnUnitAttribute::create(const MString& ln, const MString& sn, const MAngle& def, MStatus* status)
{
    // A default of 180 degrees is passed on as about 3.14159.
    return create(ln, sn, kAngle, def.as(MAngle::kRadians), status);
}

// The conversion yields a double, so the inner call picks the double overload and does not call
// itself again. The same holds for the setters below.
MStatus MFnUnitAttribute::setDefault(const MTime& v) { return setDefault(v.as(MTime::kSeconds)); }
MStatus MFnUnitAttribute::setDefault(const MDistance& v) { return setDefault(v.as(MDistance::kCentimeters)); }
MStatus MFnUnitAttribute::setDefault(const MAngle& v) { return setDefault(v.as(MAngle::kRadians)); }
MStatus MFnUnitAttribute::setMin(const MTime& v) { return setMin(v.as(MTime::kSeconds)); }
MStatus MFnUnitAttribute::setMax(const MTime& v) { return setMax(v.as(MTime::kSeconds)); }
MStatus MFnUnitAttribute::setSoftMin(const MTime& v) { return setSoftMin(v.as(MTime::kSeconds)); }
MStatus MFnUnitAttribute::setSoftMax(const MTime& v) { return setSoftMax(v.as(MTime::kSeconds)); }
