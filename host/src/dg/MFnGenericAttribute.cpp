/*
 * Records which kinds of data a generic attribute accepts. The addAccept overloads fill three
 * separate lists, for data types, numeric types and plugin type ids, so the argument type decides
 * where an entry goes. Each call changes the attached attribute directly.
 */
#include <maya/MFnGenericAttribute.h>

#include "dg/AttrFn.h"

#include <algorithm>

using namespace kx::dg;

MFnGenericAttribute::MFnGenericAttribute(const MObject& attribute, MStatus* status)
{
    MStatus st = setObject(attribute);
    if (status)
        *status = st;
}

bool MFnGenericAttribute::accepts(const MObject& object) const
{
    const Attribute* a = attributeOf(object);
    return a && a->kind == AttrKind::Generic;
}

MObject MFnGenericAttribute::create(const MString& ln, const MString& sn, MStatus* status)
{
    auto a = newAttribute(AttrKind::Generic, ln, sn, status);
    if (!a)
        return MObject();
    obj_ = MObject(a);
    return obj_;
}

MStatus MFnGenericAttribute::addAccept(MFnData::Type t)
{
    Attribute* a = attributeOf(obj_);
    // Both bounds are exclusive, as kInvalid and kLast are range markers and not types to accept.
    if (!a || t <= MFnData::kInvalid || t >= MFnData::kLast)
        return MS::kInvalidParameter;
    // Adding a type twice succeeds but stores it once.
    if (std::find(a->accepts.begin(), a->accepts.end(), t) == a->accepts.end())
        a->accepts.push_back(t);
    return MS::kSuccess;
}

MStatus MFnGenericAttribute::addAccept(MFnNumericData::Type t)
{
    Attribute* a = attributeOf(obj_);
    if (!a)
        return MS::kInvalidParameter;
    a->acceptsNumeric.push_back(t);
    return MS::kSuccess;
}

MStatus MFnGenericAttribute::addAccept(const MTypeId& id)
{
    Attribute* a = attributeOf(obj_);
    if (!a)
        return MS::kInvalidParameter;
    // Only the numeric id is kept, not the MTypeId object.
    a->acceptsPlugin.push_back(id.id());
    return MS::kSuccess;
}

MStatus MFnGenericAttribute::removeAccept(MFnData::Type t)
{
    Attribute* a = attributeOf(obj_);
    if (!a)
        return MS::kInvalidParameter;
    // std::remove moves the kept entries forward and erase cuts off the rest. A type that was not
    // listed changes nothing and still gives kSuccess.
    a->accepts.erase(std::remove(a->accepts.begin(), a->accepts.end(), t), a->accepts.end());
    return MS::kSuccess;
}

