#pragma once
#include <maya/MFnData.h>
#include <maya/MIntArray.h>

// Function set on MIntArray data objects.
class OPENMAYA_EXPORT MFnIntArrayData : public MFnData {
public:
    MFnIntArrayData() = default;
    MFnIntArrayData(const MObject& object, MStatus* status = nullptr);
    MFn::Type type() const override { return MFn::kIntArrayData; }

    MObject create(MStatus* status = nullptr);
    MObject create(const MIntArray& values, MStatus* status = nullptr);
    MIntArray array(MStatus* status = nullptr) const;
    unsigned int length(MStatus* status = nullptr) const;
    MStatus set(const MIntArray& values);
    MStatus copyTo(MIntArray& values) const;

protected:
    bool accepts(const MObject& object) const override;
};
