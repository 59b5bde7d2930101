/*
 * Edits an ordered list of component objects held in a ComponentListData. The list is attached by
 * the constructor or setObject, or made empty by create, and the other methods then work on it
 * through obj_.
 */
#include <maya/MFnComponentListData.h>

#include "dg/ArrayData.h"

using namespace kx::dg;

MFnComponentListData::MFnComponentListData(const MObject& object, MStatus* status)
{
    MStatus st = setObject(object);
    if (status)
        *status = st;
}

bool MFnComponentListData::accepts(const MObject& object) const
{
    return kx::objectAs<ComponentListData>(object) != nullptr;
}

MObject MFnComponentListData::create(MStatus* status)
{
    obj_ = MObject(std::make_shared<ComponentListData>());
    if (status)
        *status = MS::kSuccess;
    return obj_;
}

unsigned int MFnComponentListData::length(MStatus* status) const
{
    auto* d = kx::objectAs<ComponentListData>(obj_);
    if (status)
        *status = d ? MS::kSuccess : MS::kFailure;
    return d ? static_cast<unsigned>(d->components.size()) : 0u;
}

// There is no status here: an index past the end and a missing list both give a null object.
MObject MFnComponentListData::operator[](unsigned int index) const
{
    auto* d = kx::objectAs<ComponentListData>(obj_);
    return d && index < d->components.size() ? d->components[index] : MObject();
}

MStatus MFnComponentListData::add(MObject& component)
{
    // The cast selects the const overload. Without it this overload would call itself endlessly.
    return add(static_cast<const MObject&>(component));
}

MStatus MFnComponentListData::add(const MObject& component)
{
    auto* d = kx::objectAs<ComponentListData>(obj_);
    // Only objects that support kComponent enter the list. Duplicates are allowed, as has is not
    // consulted.
    if (!d || !component.hasFn(MFn::kComponent))
        return MS::kInvalidParameter;
    d->components.push_back(component);
    return MS::kSuccess;
}

bool MFnComponentListData::has(const MObject& component) const
{
    auto* d = kx::objectAs<ComponentListData>(obj_);
    if (!d)
        return false;
    for (const MObject& c : d->components)
        if (c == component)
            return true;
    return false;
}

// Later elements move down by one: removing index 1 from A, B, C leaves C at index 1. Remove
// several from the highest index downwards.
MStatus MFnComponentListData::remove(unsigned int index)
{
    auto* d = kx::objectAs<ComponentListData>(obj_);
    if (!d || index >= d->components.size())
        return MS::kInvalidParameter;
    d->components.erase(d->components.begin() + index);
    return MS::kSuccess;
}

MStatus MFnComponentListData::clear()
{
    auto* d = kx::objectAs<ComponentListData>(obj_);
    if (!d)
        return MS::kFailure;
    d->components.clear();
    return MS::kSuccess;
}
