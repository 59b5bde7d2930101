// The unit attribute overloads that take MTime, MDistance and MAngle values (stored in
// internal units: seconds, centimetres, radians), and matrix attribute defaults.
#include <maya/MAngle.h>
#include <maya/MDistance.h>
#include <maya/MFloatMatrix.h>
#include <maya/MFnMatrixAttribute.h>
#include <maya/MFnUnitAttribute.h>
#include <maya/MTime.h>

#include "dg/Attribute.h"
#include "dg/Data.h"

using namespace kx::dg;

// Resolves to the overload taking a unit type and a plain double, so the default is held in
// seconds whatever unit the MTime carries: 48 frames at 24 per second become 2.0.
MObject MFnUnitAttribute::create(const MString& ln, const MString& sn, const MTime& def, MStatus* status)
{
    return create(ln, sn, kTime, def.as(MTime::kSeconds), status);
}

MObject MFnUnitAttribute::create(const MString& ln, const MString& sn, const MDistance& def, MStatus* status)
{
    return create(ln, sn, kDistance, def.as(MDistance::kCentimeters), status);
}

// The angle reaches the attribute in radians, so an MAngle of 180 degrees gives a default of about
// 3.14159.
MObject MFnUnitAttribute::create(const MString& ln, const MString& sn, const MAngle& def, MStatus* status)
{
    return create(ln, sn, kAngle, def.as(MAngle::kRadians), status);
}

// as() returns a double, which picks the plain number overload; passing v on unchanged would make
// the method call itself without end.
MStatus MFnUnitAttribute::setDefault(const MTime& v) { return setDefault(v.as(MTime::kSeconds)); }
MStatus MFnUnitAttribute::setDefault(const MDistance& v) { return setDefault(v.as(MDistance::kCentimeters)); }
MStatus MFnUnitAttribute::setDefault(const MAngle& v) { return setDefault(v.as(MAngle::kRadians)); }
MStatus MFnUnitAttribute::setMin(const MTime& v) { return setMin(v.as(MTime::kSeconds)); }
MStatus MFnUnitAttribute::setMax(const MTime& v) { return setMax(v.as(MTime::kSeconds)); }
MStatus MFnUnitAttribute::setSoftMin(const MTime& v) { return setSoftMin(v.as(MTime::kSeconds)); }
MStatus MFnUnitAttribute::setSoftMax(const MTime& v) { return setSoftMax(v.as(MTime::kSeconds)); }

MStatus MFnMatrixAttribute::setDefault(const MMatrix& value)
{
    Attribute* a = attributeOf(obj_);
    if (!a)
        return MS::kInvalidParameter;
    // A new MatrixData replaces the former default instead of being edited in place, so a data
    // object already handed out from defaultData keeps its matrix.
    a->defaultData = MObject(std::make_shared<MatrixData>(value));
    return MS::kSuccess;
}

MStatus MFnMatrixAttribute::setDefault(const MFloatMatrix& value)
{
    // Widens the sixteen floats one by one, then leaves the attribute check and its status to the
    // MMatrix overload.
    MMatrix m;
    for (unsigned r = 0; r < 4; ++r)
        for (unsigned c = 0; c < 4; ++c)
            m(r, c) = value(r, c);
    return setDefault(m);
}
