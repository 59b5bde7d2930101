/*
 * Creates and recognises message attributes. They get no data type or default here, so creation is
 * just a new attribute of kind Message stored in obj_.
 */
#include <maya/MFnMessageAttribute.h>

#include "dg/AttrFn.h"

using namespace kx::dg;

MFnMessageAttribute::MFnMessageAttribute(const MObject& attribute, MStatus* status)
{
    MStatus st = setObject(attribute);
    if (status)
        *status = st;
}

bool MFnMessageAttribute::accepts(const MObject& object) const
{
    const Attribute* a = attributeOf(object);
    return a && a->kind == AttrKind::Message;
}

MObject MFnMessageAttribute::create(const MString& ln, const MString& sn, MStatus* status)
{
    auto a = newAttribute(AttrKind::Message, ln, sn, status);
    if (!a)
        return MObject();
    obj_ = MObject(a);
    return obj_;
}

