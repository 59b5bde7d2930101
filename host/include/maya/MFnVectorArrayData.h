#pragma once
#include <maya/MFnData.h>
#include <maya/MVectorArray.h>

// Function set on MVectorArray data objects.
class OPENMAYA_EXPORT MFnVectorArrayData : public MFnData {
public:
    MFnVectorArrayData() = default;
    MFnVectorArrayData(const MObject& object, MStatus* status = nullptr);
    MFn::Type type() const override { return MFn::kVectorArrayData; }

    MObject create(MStatus* status = nullptr);
    MObject create(const MVectorArray& values, MStatus* status = nullptr);
    MVectorArray array(MStatus* status = nullptr) const;
    unsigned int length(MStatus* status = nullptr) const;
    MStatus set(const MVectorArray& values);
    MStatus copyTo(MVectorArray& values) const;

protected:
    bool accepts(const MObject& object) const override;
};
