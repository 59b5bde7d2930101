#pragma once
#include <maya/MFnData.h>
#include <maya/MTypeId.h>

class MPxData;

// Function set on plug-in data objects.
class OPENMAYA_EXPORT MFnPluginData : public MFnData {
public:
    MFnPluginData() = default;
    MFnPluginData(const MObject& object, MStatus* status = nullptr);
    MFn::Type type() const override { return MFn::kPluginData; }

    // A new data object of a registered plug-in data type.
    MObject create(const MTypeId& id, MStatus* status = nullptr);
    MPxData* data(MStatus* status = nullptr);
    const MPxData* constData(MStatus* status = nullptr) const;
    MTypeId typeId(MStatus* status = nullptr) const;

protected:
    bool accepts(const MObject& object) const override;
};
