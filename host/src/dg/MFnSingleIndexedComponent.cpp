/*
 * Builds and reads a list of element indices for a mesh component: vertices, edges or polygons.
 * create must succeed, or a component be attached, before elements can be added; they are kept in
 * the order added, duplicates included.
 */
#include <maya/MFnSingleIndexedComponent.h>
#include <maya/MIntArray.h>

#include "dg/ArrayData.h"

using namespace kx::dg;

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
    // An unsupported type also clears obj_, so a following addElement fails instead of changing an
    // earlier component.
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
        // Stops at the first element that is refused, and those before it stay added: 4, 7, -1, 9
        // leaves 4 and 7.
        if (!st)
            return st;
    }
    return MS::kSuccess;
}

int MFnSingleIndexedComponent::element(int index, MStatus* status) const
{
    auto* c = kx::objectAs<Component>(obj_);
    // The sign is tested before the cast, since a negative index would turn into a huge unsigned
    // one. The -1 returned on failure cannot be mistaken for an element added here, as addElement
    // refuses negatives.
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
