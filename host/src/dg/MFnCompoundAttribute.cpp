/*
 * Builds and inspects the parent and child links between a compound attribute and its children.
 * The link is kept on both sides, in the children list and in the child's parent pointer, so
 * addChild and removeChild change them together. Children can be changed only until the compound
 * is placed on a node type.
 */
#include <maya/MFnCompoundAttribute.h>

#include "dg/AttrFn.h"
#include "dg/Messages.h"

#include <algorithm>

using namespace kx::dg;

MFnCompoundAttribute::MFnCompoundAttribute(const MObject& attribute, MStatus* status)
{
    MStatus st = setObject(attribute);
    if (status)
        *status = st;
}

bool MFnCompoundAttribute::accepts(const MObject& object) const
{
    const Attribute* a = attributeOf(object);
    // An attribute of another kind is accepted too if it has children, which is why addChild tests
    // the kind again.
    return a && (a->kind == AttrKind::Compound || !a->children.empty());
}

MObject MFnCompoundAttribute::create(const MString& ln, const MString& sn, MStatus* status)
{
    auto a = newAttribute(AttrKind::Compound, ln, sn, status);
    // On failure obj_ is left alone, so an attribute attached earlier stays attached.
    if (!a)
        return MObject();
    obj_ = MObject(a);
    return obj_;
}

MStatus MFnCompoundAttribute::addChild(const MObject& child)
{
    Attribute* a = attributeOf(obj_);
    auto c = kx::sharedAs<Attribute>(child);
    if (!a || !c || a->kind != AttrKind::Compound)
        return MS::kInvalidParameter;
    // A child can have one parent at most, must not be on a node type already and cannot be its
    // own parent.
    if (c->parent || c->slotHint >= 0 || c.get() == a) {
        reportError(MString("addChild: attribute \"") + c->longName.c_str() + "\" already belongs elsewhere");
        return MS::kFailure;
    }
    if (a->slotHint >= 0) {
        reportError(MString("addChild: compound \"") + a->longName.c_str() + "\" is already on a node type");
        return MS::kFailure;
    }
    // Either name is enough to clash: beside a child size/s, a new scale/s is refused. Only direct
    // children are compared, and this failure reports no message.
    for (const auto& e : a->children)
        if (e->longName == c->longName || e->shortName == c->shortName)
            return MS::kFailure;
    // The list shares ownership of the child, while the child keeps a plain pointer back, so the
    // link upwards does not keep the compound alive.
    c->parent = a;
    a->children.push_back(c);
    return MS::kSuccess;
}

MStatus MFnCompoundAttribute::removeChild(const MObject& child)
{
    Attribute* a = attributeOf(obj_);
    Attribute* c = attributeOf(child);
    if (!a || !c || c->parent != a || a->slotHint >= 0)
        return MS::kInvalidParameter;
    // The parent test above implies that the child is in the list, so the search result is erased
    // without comparing it to the end.
    auto it = std::find_if(a->children.begin(), a->children.end(),
                           [&](const std::shared_ptr<Attribute>& p) { return p.get() == c; });
    c->parent = nullptr;
    a->children.erase(it);
    return MS::kSuccess;
}

unsigned int MFnCompoundAttribute::numChildren(MStatus* status) const
{
    const Attribute* a = attributeOf(obj_);
    if (status)
        *status = a ? MS::kSuccess : MS::kInvalidParameter;
    return a ? static_cast<unsigned>(a->children.size()) : 0u;
}

MObject MFnCompoundAttribute::child(unsigned int index, MStatus* status) const
{
    const Attribute* a = attributeOf(obj_);
    bool ok = a && index < a->children.size();
    if (status)
        *status = ok ? MS::kSuccess : MS::kInvalidParameter;
    return ok ? MObject(a->children[index]) : MObject();
}
