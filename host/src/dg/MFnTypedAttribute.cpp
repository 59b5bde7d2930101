/*
 * Creates attributes that hold a given kind of data, chosen by a built-in data type or by a
 * plug-in's type id, and gets or sets their default. The default is itself a data object, kept in
 * defaultData, and the attribute stays in obj_ for the later calls.
 */
#include <maya/MFnTypedAttribute.h>

#include "dg/AttrFn.h"
#include "dg/Data.h"
#include "dg/Messages.h"

using namespace kx::dg;

MFnTypedAttribute::MFnTypedAttribute(const MObject& attribute, MStatus* status)
{
    MStatus st = setObject(attribute);
    if (status)
        *status = st;
}

bool MFnTypedAttribute::accepts(const MObject& object) const
{
    const Attribute* a = attributeOf(object);
    return a && a->kind == AttrKind::Typed;
}

MObject MFnTypedAttribute::create(const MString& ln, const MString& sn, MFnData::Type t,
                                  const MObject& def, MStatus* status)
{
    // kInvalid itself passes this test; only values below it, or from kLast upwards, are refused.
    if (t < MFnData::kInvalid || t >= MFnData::kLast) {
        reportError(MString("invalid data type for attribute \"") + ln + "\"");
        if (status)
            *status = MS::kInvalidParameter;
        return MObject();
    }
    // newAttribute is given status, so the early return below does not set it. obj_ still holds
    // its previous object in that case.
    auto a = newAttribute(AttrKind::Typed, ln, sn, status);
    if (!a)
        return MObject();
    a->dataType = t;
    a->defaultData = def;
    obj_ = MObject(a);
    return obj_;
}

MObject MFnTypedAttribute::create(const MString& ln, const MString& sn, const MTypeId& id,
                                  const MObject& def, MStatus* status)
{
    auto a = newAttribute(AttrKind::Typed, ln, sn, status);
    if (!a)
        return MObject();
    // The data type only says that a plug-in defines the data; the id stored next to it says which
    // type. The id is not looked up in the Registry here.
    a->dataType = MFnData::kPlugin;
    a->pluginTypeId = id.id();
    a->defaultData = def;
    obj_ = MObject(a);
    return obj_;
}

MFnData::Type MFnTypedAttribute::attrType(MStatus* status) const
{
    const Attribute* a = attributeOf(obj_);
    if (status)
        *status = a ? MS::kSuccess : MS::kInvalidParameter;
    return a ? a->dataType : MFnData::kInvalid;
}

MStatus MFnTypedAttribute::setDefault(const MObject& data)
{
    Attribute* a = attributeOf(obj_);
    if (!a)
        return MS::kInvalidParameter;
    a->defaultData = data;
    return MS::kSuccess;
}

// Leaves data untouched when obj_ holds no attribute.
MStatus MFnTypedAttribute::getDefault(MObject& data) const
{
    const Attribute* a = attributeOf(obj_);
    if (!a)
        return MS::kInvalidParameter;
    data = a->defaultData;
    return MS::kSuccess;
}
