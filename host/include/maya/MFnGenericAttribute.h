#pragma once
#include <maya/MFnAttribute.h>
#include <maya/MFnData.h>
#include <maya/MFnNumericData.h>
#include <maya/MTypeId.h>

// Attributes accepting data of several kinds (listed with addAccept).
class OPENMAYA_EXPORT MFnGenericAttribute : public MFnAttribute {
public:
    MFnGenericAttribute() = default;
    MFnGenericAttribute(const MObject& attribute, MStatus* status = nullptr);
    MFn::Type type() const override { return MFn::kGenericAttribute; }

    MObject create(const MString& longName, const MString& shortName, MStatus* status = nullptr);
    MStatus addAccept(MFnData::Type type);
    MStatus addAccept(MFnNumericData::Type type);
    MStatus addAccept(const MTypeId& id);
    MStatus removeAccept(MFnData::Type type);

protected:
    bool accepts(const MObject& object) const override;
};
