/*
 * Gives a plug-in's MPxData one host object as owner, and supplies default MPxData file methods
 * that answer not implemented.
 */
#include "dg/Data.h"

#include <maya/MPxData.h>

namespace kx::dg {

PluginData::PluginData(MPxData* data) : data_(data)
{
    // This back pointer is how wrap finds the existing owner when the same data is passed again.
    if (data_)
        data_->owner_ = this;
}

PluginData::~PluginData()
{
    // The data lives exactly as long as this owner.
    delete data_;
}

unsigned PluginData::pluginTypeId() const
{
    return data_ ? data_->typeId().id() : 0u;
}

MObject PluginData::wrap(MPxData* data)
{
    if (!data)
        return MObject();
    if (data->owner_) {
        // Already owned: share the owner, so the object is never owned twice.
        if (auto shared = data->owner_->weak_from_this().lock())
            return MObject(shared);
    }
    return MObject(std::make_shared<PluginData>(data));
}

} // namespace kx::dg

MPxData::MPxData() = default;

MPxData::~MPxData() = default;

MStatus MPxData::readASCII(const MArgList&, unsigned&)
{
    return MS::kNotImplemented;
}

MStatus MPxData::readBinary(std::istream&, unsigned)
{
    return MS::kNotImplemented;
}

MStatus MPxData::writeASCII(std::ostream&)
{
    return MS::kNotImplemented;
}

MStatus MPxData::writeBinary(std::ostream&)
{
    return MS::kNotImplemented;
}
