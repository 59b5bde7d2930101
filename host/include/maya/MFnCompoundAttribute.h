#pragma once
#include <maya/MFnAttribute.h>

// Attributes grouping child attributes; children are added before the compound is added to
// a node.
class OPENMAYA_EXPORT MFnCompoundAttribute : public MFnAttribute {
public:
    MFnCompoundAttribute() = default;
    MFnCompoundAttribute(const MObject& attribute, MStatus* status = nullptr);
    MFn::Type type() const override { return MFn::kCompoundAttribute; }

    MObject create(const MString& longName, const MString& shortName, MStatus* status = nullptr);
    MStatus addChild(const MObject& child);
    MStatus removeChild(const MObject& child);
    unsigned int numChildren(MStatus* status = nullptr) const;
    MObject child(unsigned int index, MStatus* status = nullptr) const;

protected:
    bool accepts(const MObject& object) const override;
};
