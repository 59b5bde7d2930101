#pragma once
#include <maya/MFnAttribute.h>

// Enumerated attributes: a short value with named fields. Values that are not fields are
// accepted and kept.
class OPENMAYA_EXPORT MFnEnumAttribute : public MFnAttribute {
public:
    MFnEnumAttribute() = default;
    MFnEnumAttribute(const MObject& attribute, MStatus* status = nullptr);
    MFn::Type type() const override { return MFn::kEnumAttribute; }

    MObject create(const MString& longName, const MString& shortName, short defaultValue = 0,
                   MStatus* status = nullptr);
    MStatus addField(const MString& name, short value);
    MString fieldName(short value, MStatus* status = nullptr) const;
    short fieldIndex(const MString& name, MStatus* status = nullptr) const;
    MStatus getMin(short& value) const;
    MStatus getMax(short& value) const;
    MStatus setDefault(short value);
    MStatus getDefault(short& value) const;

protected:
    bool accepts(const MObject& object) const override;
};
