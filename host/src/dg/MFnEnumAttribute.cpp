/*
 * Defines enum attributes as a list of name and value pairs plus a default. Fields are added one
 * by one after create or after attaching an existing attribute, and lookups in both directions
 * scan that list. The smallest and largest values are computed from the fields on demand, so no
 * stored range has to be kept in step.
 */
#include <maya/MFnEnumAttribute.h>

#include "dg/AttrFn.h"

using namespace kx::dg;

MFnEnumAttribute::MFnEnumAttribute(const MObject& attribute, MStatus* status)
{
    MStatus st = setObject(attribute);
    if (status)
        *status = st;
}

bool MFnEnumAttribute::accepts(const MObject& object) const
{
    const Attribute* a = attributeOf(object);
    return a && a->kind == AttrKind::Enum;
}

MObject MFnEnumAttribute::create(const MString& ln, const MString& sn, short def, MStatus* status)
{
    auto a = newAttribute(AttrKind::Enum, ln, sn, status);
    if (!a)
        return MObject();
    // The value is typed as a short, matching the short used for field values and the default.
    a->numericType = MFnNumericData::kShort;
    a->defaults[0] = def;
    obj_ = MObject(a);
    return obj_;
}

MStatus MFnEnumAttribute::addField(const MString& name, short value)
{
    Attribute* a = attributeOf(obj_);
    if (!a || name.length() == 0)
        return MS::kInvalidParameter;
    // Names and values must both be unique, so that each lookup has one answer. With red = 0
    // present, both red = 1 and blue = 0 are refused.
    for (const auto& f : a->fields)
        if (f.first == name.asChar() || f.second == value)
            return MS::kFailure;
    a->fields.emplace_back(name.asChar(), value);
    return MS::kSuccess;
}

MString MFnEnumAttribute::fieldName(short value, MStatus* status) const
{
    const Attribute* a = attributeOf(obj_);
    if (a)
        for (const auto& f : a->fields)
            if (f.second == value) {
                if (status)
                    *status = MS::kSuccess;
                return MString(f.first);
            }
    if (status)
        *status = MS::kFailure;
    return MString();
}

// The failure value 0 may also belong to a real field, so only the status tells the two apart.
short MFnEnumAttribute::fieldIndex(const MString& name, MStatus* status) const
{
    const Attribute* a = attributeOf(obj_);
    if (a)
        for (const auto& f : a->fields)
            if (f.first == name.asChar()) {
                if (status)
                    *status = MS::kSuccess;
                return f.second;
            }
    if (status)
        *status = MS::kFailure;
    return 0;
}

MStatus MFnEnumAttribute::getMin(short& v) const
{
    const Attribute* a = attributeOf(obj_);
    if (!a || a->fields.empty())
        return MS::kFailure;
    // Starting from a real field avoids an artificial limit: values 3, -1, 7 start at 3 and end at
    // -1. With no fields v is left untouched.
    v = a->fields[0].second;
    for (const auto& f : a->fields)
        v = std::min(v, f.second);
    return MS::kSuccess;
}

MStatus MFnEnumAttribute::getMax(short& v) const
{
    const Attribute* a = attributeOf(obj_);
    if (!a || a->fields.empty())
        return MS::kFailure;
    // Same scheme as getMin: values 3, -1, 7 start at 3 and end at 7.
    v = a->fields[0].second;
    for (const auto& f : a->fields)
        v = std::max(v, f.second);
    return MS::kSuccess;
}

MStatus MFnEnumAttribute::setDefault(short v)
{
    Attribute* a = attributeOf(obj_);
    if (!a)
        return MS::kInvalidParameter;
    // The default is stored independently of the fields, so it can be set before they are added.
    a->defaults[0] = v;
    return MS::kSuccess;
}

MStatus MFnEnumAttribute::getDefault(short& v) const
{
    const Attribute* a = attributeOf(obj_);
    if (!a)
        return MS::kInvalidParameter;
    // Defaults written by create or setDefault began as a short, so narrowing back restores the
    // same value.
    v = static_cast<short>(a->defaults[0]);
    return MS::kSuccess;
}
