#pragma once
#include <maya/MFnData.h>
#include <maya/MPointArray.h>

// Function set on MPointArray data objects.
class OPENMAYA_EXPORT MFnPointArrayData : public MFnData {
public:
    MFnPointArrayData() = default;
    MFnPointArrayData(const MObject& object, MStatus* status = nullptr);
    MFn::Type type() const override { return MFn::kPointArrayData; }

    MObject create(MStatus* status = nullptr);
    MObject create(const MPointArray& values, MStatus* status = nullptr);
    MPointArray array(MStatus* status = nullptr) const;
    unsigned int length(MStatus* status = nullptr) const;
    MStatus set(const MPointArray& values);
    MStatus copyTo(MPointArray& values) const;

protected:
    bool accepts(const MObject& object) const override;
};
