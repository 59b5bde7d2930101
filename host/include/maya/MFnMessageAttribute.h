#pragma once
#include <maya/MFnAttribute.h>

// Message attributes carry no value; they relate nodes through connections.
class OPENMAYA_EXPORT MFnMessageAttribute : public MFnAttribute {
public:
    MFnMessageAttribute() = default;
    MFnMessageAttribute(const MObject& attribute, MStatus* status = nullptr);
    MFn::Type type() const override { return MFn::kMessageAttribute; }

    MObject create(const MString& longName, const MString& shortName, MStatus* status = nullptr);

protected:
    bool accepts(const MObject& object) const override;
};
