#pragma once
#include <maya/MFnData.h>
#include <maya/MDoubleArray.h>

// Function set on MDoubleArray data objects.
class OPENMAYA_EXPORT MFnDoubleArrayData : public MFnData {
public:
    MFnDoubleArrayData() = default;
    MFnDoubleArrayData(const MObject& object, MStatus* status = nullptr);
    MFn::Type type() const override { return MFn::kDoubleArrayData; }

    MObject create(MStatus* status = nullptr);
    MObject create(const MDoubleArray& values, MStatus* status = nullptr);
    MDoubleArray array(MStatus* status = nullptr) const;
    unsigned int length(MStatus* status = nullptr) const;
    MStatus set(const MDoubleArray& values);
    MStatus copyTo(MDoubleArray& values) const;

protected:
    bool accepts(const MObject& object) const override;
};
