#pragma once
#include <maya/MFnData.h>
#include <maya/MStringArray.h>

// Function set on MStringArray data objects.
class OPENMAYA_EXPORT MFnStringArrayData : public MFnData {
public:
    MFnStringArrayData() = default;
    MFnStringArrayData(const MObject& object, MStatus* status = nullptr);
    MFn::Type type() const override { return MFn::kStringArrayData; }

    MObject create(MStatus* status = nullptr);
    MObject create(const MStringArray& values, MStatus* status = nullptr);
    MStringArray array(MStatus* status = nullptr) const;
    unsigned int length(MStatus* status = nullptr) const;
    MStatus set(const MStringArray& values);
    MStatus copyTo(MStringArray& values) const;

protected:
    bool accepts(const MObject& object) const override;
};
