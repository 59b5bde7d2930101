#pragma once
#include <maya/MFnAttribute.h>
#include <maya/MFnData.h>
#include <maya/MTypeId.h>

// Attributes carrying a data object: strings, arrays, geometry, plug-in data.
class OPENMAYA_EXPORT MFnTypedAttribute : public MFnAttribute {
public:
    MFnTypedAttribute() = default;
    MFnTypedAttribute(const MObject& attribute, MStatus* status = nullptr);
    MFn::Type type() const override { return MFn::kTypedAttribute; }

    MObject create(const MString& longName, const MString& shortName, MFnData::Type type,
                   const MObject& defaultValue = MObject::kNullObj, MStatus* status = nullptr);
    MObject create(const MString& longName, const MString& shortName, const MTypeId& id,
                   const MObject& defaultValue = MObject::kNullObj, MStatus* status = nullptr);
    MObject create(const MString& longName, const MString& shortName, MFnData::Type type,
                   MStatus* status)
    {
        return create(longName, shortName, type, MObject::kNullObj, status);
    }
    MObject create(const MString& longName, const MString& shortName, const MTypeId& id, MStatus* status)
    {
        return create(longName, shortName, id, MObject::kNullObj, status);
    }

    MFnData::Type attrType(MStatus* status = nullptr) const;
    MStatus setDefault(const MObject& data);
    MStatus getDefault(MObject& data) const;

protected:
    bool accepts(const MObject& object) const override;
};
