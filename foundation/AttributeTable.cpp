/*
 * Turns one table row describing an attribute into a Maya attribute and stores it through the
 * row's handle. create picks the function set that matches the row's kind, using three small
 * lookups for Maya's numeric, data and plug-in types, then applies limits, enum fields, compound
 * children and finally flags. It does not add the attribute to a node; that is left to the caller.
 */
#include "foundation/AttributeTable.h"

#include "foundation/AttributeError.h"
#include "foundation/BakeData.h"
#include "foundation/DebrisData.h"
#include "foundation/RecordData.h"

#include <maya/MFnAttribute.h>
#include <maya/MFnCompoundAttribute.h>
#include <maya/MFnData.h>
#include <maya/MFnEnumAttribute.h>
#include <maya/MFnMatrixAttribute.h>
#include <maya/MFnMessageAttribute.h>
#include <maya/MFnNumericAttribute.h>
#include <maya/MFnNumericData.h>
#include <maya/MFnTypedAttribute.h>
#include <maya/MFnUnitAttribute.h>
#include <maya/MTime.h>

#include <cmath>

namespace attributes {
namespace {

// Kinds without a case become kDouble. create passes on whatever its own switch leaves over, so a
// new non-numeric kind needs a case there or it silently turns into a number.
MFnNumericData::Type numericType(Kind kind)
{
    switch (kind) {
    case Kind::Bool: return MFnNumericData::kBoolean;
    case Kind::Short: return MFnNumericData::kShort;
    case Kind::Int: return MFnNumericData::kInt;
    case Kind::Float: return MFnNumericData::kFloat;
    case Kind::Double3: return MFnNumericData::k3Double;
    default: return MFnNumericData::kDouble;
    }
}

MFnData::Type dataType(Kind kind)
{
    switch (kind) {
    case Kind::Surface: return MFnData::kNurbsSurface;
    case Kind::Curve: return MFnData::kNurbsCurve;
    case Kind::Mesh: return MFnData::kMesh;
    case Kind::ComponentList: return MFnData::kComponentList;
    case Kind::IntArray: return MFnData::kIntArray;
    case Kind::DoubleArray: return MFnData::kDoubleArray;
    default: return MFnData::kString;
    }
}

MTypeId pluginDataId(Kind kind)
{
    // Record takes the default branch; create calls this only for Debris, Bake and Record.
    switch (kind) {
    case Kind::Debris: return DebrisData::id;
    case Kind::Bake: return BakeData::id;
    default: return RecordData::id;
    }
}

} // namespace

MStatus create(const Spec& s, const char* nodeClass, const Extras& extras)
{
    MStatus st;
    MFnNumericAttribute numeric;
    MFnEnumAttribute enumeration;
    MFnUnitAttribute unit;
    MFnTypedAttribute typed;
    MFnMatrixAttribute matrix;
    MFnMessageAttribute message;
    MFnCompoundAttribute compound;
    // Points to whichever function set does the create, seen through its base class, so that the
    // flags at the end are applied by the same code for every kind.
    MFnAttribute* fn = &numeric;
    switch (s.kind) {
    case Kind::Enum:
        *s.handle = enumeration.create(s.longName, s.shortName, static_cast<short>(s.value), &st);
        fn = &enumeration;
        break;
    // The value counts film frames at 24 per second, so 48 means two seconds whatever the scene's
    // time unit.
    case Kind::Time:
        *s.handle = unit.create(s.longName, s.shortName, MTime(s.value, MTime::kFilm), &st);
        fn = &unit;
        break;
    case Kind::Surface:
    case Kind::Curve:
    case Kind::Mesh:
    case Kind::ComponentList:
    case Kind::IntArray:
    case Kind::DoubleArray:
    case Kind::String:
        *s.handle = typed.create(s.longName, s.shortName, dataType(s.kind), MObject::kNullObj, &st);
        fn = &typed;
        break;
    case Kind::Debris:
    case Kind::Bake:
    case Kind::Record:
        *s.handle = typed.create(s.longName, s.shortName, pluginDataId(s.kind), MObject::kNullObj, &st);
        fn = &typed;
        break;
    case Kind::Matrix:
        *s.handle = matrix.create(s.longName, s.shortName, MFnMatrixAttribute::kDouble, &st);
        fn = &matrix;
        break;
    case Kind::Message:
        *s.handle = message.create(s.longName, s.shortName, &st);
        fn = &message;
        break;
    case Kind::Compound:
        *s.handle = compound.create(s.longName, s.shortName, &st);
        fn = &compound;
        break;
    default:
        *s.handle = numeric.create(s.longName, s.shortName, numericType(s.kind), s.value, &st);
        break;
    }
    if (failed(st, s.message ? MString(s.message) : attributeError(nodeClass, s.longName)))
        return st;

    // NaN marks a limit the row does not set. Time rows get soft limits only, and the other
    // non-numeric kinds get none.
    if (s.kind == Kind::Time) {
        if (!std::isnan(s.softMin)) unit.setSoftMin(s.softMin);
        if (!std::isnan(s.softMax)) unit.setSoftMax(s.softMax);
    } else if (fn == &numeric) {
        if (!std::isnan(s.min)) numeric.setMin(s.min);
        if (!std::isnan(s.max)) numeric.setMax(s.max);
        if (!std::isnan(s.softMin)) numeric.setSoftMin(s.softMin);
        if (!std::isnan(s.softMax)) numeric.setSoftMax(s.softMax);
    }
    // Extras are matched by the address of the row's handle, not by name.
    for (std::size_t i = 0; i < extras.enumCount; ++i)
        if (extras.enums[i].handle == s.handle)
            for (const auto& field : extras.enums[i].fields)
                enumeration.addField(field.first, field.second);
    // The children's objects are read through their pointers here, so the rows of the children
    // must have been created before the row of their compound.
    for (std::size_t i = 0; i < extras.compoundCount; ++i)
        if (extras.compounds[i].handle == s.handle)
            for (const MObject* child : extras.compounds[i].children)
                compound.addChild(*child);

    // Order matters for the writable flags: with both kNotWritable and kWritable set, the later
    // call wins and the attribute is writable.
    if (s.flags & kKeyable) fn->setKeyable(true);
    if (s.flags & kNotWritable) fn->setWritable(false);
    if (s.flags & kHidden) fn->setHidden(true);
    if (s.flags & kNotStorable) fn->setStorable(false);
    if (s.flags & kNotReadable) fn->setReadable(false);
    if (s.flags & kArray) fn->setArray(true);
    if (s.flags & kBuilder) fn->setUsesArrayDataBuilder(true);
    if (s.flags & kWritable) fn->setWritable(true);
    return MS::kSuccess;
}

} // namespace attributes
