/*
 * Reports the size and type of the Component behind obj_, looked up on each call.
 */
#include <maya/MFnComponent.h>

#include "dg/ArrayData.h"

using namespace kx::dg;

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

// Without a component the type is kInvalid, so callers that pass no status can still detect the
// failure.
MFn::Type MFnComponent::componentType(MStatus* status) const
{
    auto* c = kx::objectAs<Component>(obj_);
    if (status)
        *status = c ? MS::kSuccess : MS::kFailure;
    return c ? c->type : MFn::kInvalid;
}
