#pragma once
#include <maya/MFnData.h>
#include <maya/MMatrix.h>

// Function set on matrix data objects.
class OPENMAYA_EXPORT MFnMatrixData : public MFnData {
public:
    MFnMatrixData() = default;
    MFnMatrixData(const MObject& object, MStatus* status = nullptr);
    MFn::Type type() const override { return MFn::kMatrixData; }

    MObject create(MStatus* status = nullptr);
    MObject create(const MMatrix& value, MStatus* status = nullptr);
    const MMatrix& matrix(MStatus* status = nullptr) const;
    MStatus set(const MMatrix& value);

protected:
    bool accepts(const MObject& object) const override;
};
