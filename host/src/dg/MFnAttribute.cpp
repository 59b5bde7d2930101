/*
 * Reads and changes the settings of the Attribute record behind obj_, in place. Getters and
 * setters are thin wrappers over two macros that look the record up on each call, so an unattached
 * function set yields fallback values from getters and kInvalidParameter from setters. Only
 * setArray also depends on whether the attribute has already been placed on a node type.
 */
#include <maya/MFnAttribute.h>

#include "dg/AttrFn.h"
#include "dg/Messages.h"

using kx::dg::Attribute;
using kx::dg::attributeOf;

MFnAttribute::MFnAttribute(const MObject& attribute, MStatus* status)
{
    MStatus st = setObject(attribute);
    if (status)
        *status = st;
}

bool MFnAttribute::accepts(const MObject& object) const
{
    return attributeOf(object) != nullptr;
}

// Forms a whole function body, as it declares a local and returns. The expression refers to that
// local by the name a and is evaluated only when the lookup succeeded, so it may dereference it
// freely. These getters have no status, so a fallback of false looks the same as a flag that is
// off.
#define KX_ATTR_GET(expr, fallback)              \
    const Attribute* a = attributeOf(obj_);      \
    return a ? (expr) : (fallback)

// The statement runs after the null check, with the record available as a. A new setter needs only
// its assignment.
#define KX_ATTR_SET(stmt)                        \
    Attribute* a = attributeOf(obj_);            \
    if (!a)                                      \
        return MS::kInvalidParameter;            \
    stmt;                                        \
    return MS::kSuccess

MString MFnAttribute::name() const { KX_ATTR_GET(MString(a->longName), MString()); }
MString MFnAttribute::shortName() const { KX_ATTR_GET(MString(a->shortName), MString()); }
bool MFnAttribute::isReadable() const { KX_ATTR_GET(a->readable, false); }
bool MFnAttribute::isWritable() const { KX_ATTR_GET(a->writable, false); }
bool MFnAttribute::isConnectable() const { KX_ATTR_GET(a->connectable, false); }
bool MFnAttribute::isStorable() const { KX_ATTR_GET(a->storable, false); }
bool MFnAttribute::isCached() const { KX_ATTR_GET(a->cached, false); }
bool MFnAttribute::isArray() const { KX_ATTR_GET(a->array, false); }
bool MFnAttribute::indexMatters() const { KX_ATTR_GET(a->indexMatters, false); }
bool MFnAttribute::isKeyable() const { KX_ATTR_GET(a->keyable, false); }
bool MFnAttribute::isHidden() const { KX_ATTR_GET(a->hidden, false); }
bool MFnAttribute::isUsedAsColor() const { KX_ATTR_GET(a->usedAsColor, false); }
bool MFnAttribute::isDynamic() const { KX_ATTR_GET(a->dynamic, false); }
bool MFnAttribute::usesArrayDataBuilder() const { KX_ATTR_GET(a->usesArrayDataBuilder, false); }
MFnAttribute::DisconnectBehavior MFnAttribute::disconnectBehavior() const
{
    // kNothing is also a legitimate setting, so this result alone does not show that an attribute
    // is attached.
    KX_ATTR_GET(a->disconnectBehavior, kNothing);
}

// A top-level attribute gives kFailure and a null object, exactly as an unattached function set
// does, so a failure here need not be an error.
MObject MFnAttribute::parent(MStatus* status) const
{
    const Attribute* a = attributeOf(obj_);
    if (status)
        *status = a && a->parent ? MS::kSuccess : MS::kFailure;
    return a && a->parent ? a->parent->asMObjectConst() : MObject();
}

MStatus MFnAttribute::setReadable(bool s) { KX_ATTR_SET(a->readable = s); }
MStatus MFnAttribute::setWritable(bool s) { KX_ATTR_SET(a->writable = s); }
MStatus MFnAttribute::setConnectable(bool s) { KX_ATTR_SET(a->connectable = s); }
MStatus MFnAttribute::setStorable(bool s) { KX_ATTR_SET(a->storable = s); }
MStatus MFnAttribute::setCached(bool s) { KX_ATTR_SET(a->cached = s); }
MStatus MFnAttribute::setIndexMatters(bool s) { KX_ATTR_SET(a->indexMatters = s); }
MStatus MFnAttribute::setKeyable(bool s) { KX_ATTR_SET(a->keyable = s); }
MStatus MFnAttribute::setHidden(bool s) { KX_ATTR_SET(a->hidden = s); }
MStatus MFnAttribute::setUsedAsColor(bool s) { KX_ATTR_SET(a->usedAsColor = s); }
MStatus MFnAttribute::setUsesArrayDataBuilder(bool s) { KX_ATTR_SET(a->usesArrayDataBuilder = s); }
MStatus MFnAttribute::setDisconnectBehavior(DisconnectBehavior b) { KX_ATTR_SET(a->disconnectBehavior = b); }

MStatus MFnAttribute::setArray(bool s)
{
    Attribute* a = attributeOf(obj_);
    if (!a)
        return MS::kInvalidParameter;
    // A slotHint of zero or more marks an attribute that is already on a node type, and slot 0
    // counts. The call is then refused even if it would not change the flag, so choose array or
    // single before the attribute is added.
    if (a->slotHint >= 0) {
        kx::dg::reportError(MString("setArray: attribute \"") + a->longName.c_str() +
                            "\" is already on a node type");
        return MS::kFailure;
    }
    a->array = s;
    return MS::kSuccess;
}
