#include <maya/MFnComponentListData.h>
#include <maya/MFnSingleIndexedComponent.h>
#include <maya/MIntArray.h>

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

MObject MFnComponentListData::operator[](unsigned int index) const
{
    auto* d = kx::objectAs<ComponentListData>(obj_);
    return d && index < d->components.size() ? d->components[index] : MObject();
}

MStatus MFnComponentListData::add(MObject& component)
{
    return add(static_cast<const MObject&>(component));
}

MStatus MFnComponentListData::add(const MObject& component)
{
    auto* d = kx::objectAs<ComponentListData>(obj_);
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

// ------------------------------------------------------------------ components

bool MFnComponent::accepts(const MObject& object) const
{
    return kx::objectAs<Component>(object) != nullptr;
}

int MFnComponent::elementCount(MStatus* status) const
{
    auto* c = kx::objectAs<Component>(obj_);
    if (status)
        *status = c ? MS::kSuccess : MS::kFailure;
    return c ? static_cast<int>(c->elements.size()) : 0;
}

MFn::Type MFnComponent::componentType(MStatus* status) const
{
    auto* c = kx::objectAs<Component>(obj_);
    if (status)
        *status = c ? MS::kSuccess : MS::kFailure;
    return c ? c->type : MFn::kInvalid;
}

MFnSingleIndexedComponent::MFnSingleIndexedComponent(const MObject& component, MStatus* status)
{
    MStatus st = setObject(component);
    if (status)
        *status = st;
}

MObject MFnSingleIndexedComponent::create(MFn::Type componentType, MStatus* status)
{
    bool ok = componentType == MFn::kMeshVertComponent || componentType == MFn::kMeshEdgeComponent ||
              componentType == MFn::kMeshPolygonComponent;
    if (status)
        *status = ok ? MS::kSuccess : MS::kInvalidParameter;
    obj_ = ok ? MObject(std::make_shared<Component>(componentType)) : MObject();
    return obj_;
}

MStatus MFnSingleIndexedComponent::addElement(int element)
{
    auto* c = kx::objectAs<Component>(obj_);
    if (!c || element < 0)
        return MS::kInvalidParameter;
    c->elements.push_back(element);
    return MS::kSuccess;
}

MStatus MFnSingleIndexedComponent::addElements(MIntArray& elements)
{
    for (unsigned i = 0; i < elements.length(); ++i) {
        MStatus st = addElement(elements[i]);
        if (!st)
            return st;
    }
    return MS::kSuccess;
}

int MFnSingleIndexedComponent::element(int index, MStatus* status) const
{
    auto* c = kx::objectAs<Component>(obj_);
    bool ok = c && index >= 0 && static_cast<size_t>(index) < c->elements.size();
    if (status)
        *status = ok ? MS::kSuccess : MS::kInvalidParameter;
    return ok ? c->elements[static_cast<size_t>(index)] : -1;
}

MStatus MFnSingleIndexedComponent::getElements(MIntArray& elements) const
{
    elements.clear();
    auto* c = kx::objectAs<Component>(obj_);
    if (!c)
        return MS::kFailure;
    for (int e : c->elements)
        elements.append(e);
    return MS::kSuccess;
}
