/*
 * Creates and reads data objects whose type is defined by a plug-in. create finds the type in the
 * Registry by id, calls its creator and wraps the result in a PluginData held by obj_, from which
 * the accessors then read.
 */
#include <maya/MFnPluginData.h>
#include <maya/MPxData.h>

#include "dg/Data.h"
#include "dg/Messages.h"
#include "dg/Registry.h"

using namespace kx::dg;

MFnPluginData::MFnPluginData(const MObject& object, MStatus* status)
{
    MStatus st = setObject(object);
    if (status)
        *status = st;
}

bool MFnPluginData::accepts(const MObject& object) const
{
    return kx::objectAs<PluginData>(object) != nullptr;
}

MObject MFnPluginData::create(const MTypeId& id, MStatus* status)
{
    const DataType* t = Registry::instance().findData(id.id());
    // The creator returns an untyped pointer, so it must be the address of an MPxData for this
    // cast to be valid.
    auto* px = t ? static_cast<MPxData*>(t->creator()) : nullptr;
    if (!px) {
        char hex[32];
        std::snprintf(hex, sizeof hex, "0x%x", id.id());
        reportError(MString("cannot create plug-in data of type id ") + hex);
        // An unknown id gives kInvalidParameter; a known type whose creator returned null gives
        // kInsufficientMemory.
        if (status)
            *status = t ? MS::kInsufficientMemory : MS::kInvalidParameter;
        // Drops the earlier object, so the accessors cannot return old data after a failed create.
        obj_ = MObject();
        return obj_;
    }
    obj_ = PluginData::wrap(px);
    if (status)
        *status = MS::kSuccess;
    return obj_;
}

MPxData* MFnPluginData::data(MStatus* status)
{
    const auto* p = kx::objectAs<PluginData>(obj_);
    if (status)
        *status = p ? MS::kSuccess : MS::kFailure;
    return p ? p->data() : nullptr;
}

const MPxData* MFnPluginData::constData(MStatus* status) const
{
    const auto* p = kx::objectAs<PluginData>(obj_);
    if (status)
        *status = p ? MS::kSuccess : MS::kFailure;
    return p ? p->data() : nullptr;
}

MTypeId MFnPluginData::typeId(MStatus* status) const
{
    const auto* p = kx::objectAs<PluginData>(obj_);
    if (status)
        *status = p ? MS::kSuccess : MS::kFailure;
    return p ? MTypeId(p->pluginTypeId()) : MTypeId();
}
