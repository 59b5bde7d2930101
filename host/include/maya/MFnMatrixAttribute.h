#pragma once
#include <maya/MFnAttribute.h>

class MMatrix;
class MFloatMatrix;

// Matrix attributes (identity by default).
class OPENMAYA_EXPORT MFnMatrixAttribute : public MFnAttribute {
public:
    enum Type { kFloat, kDouble };

    MFnMatrixAttribute() = default;
    MFnMatrixAttribute(const MObject& attribute, MStatus* status = nullptr);
    MFn::Type type() const override { return MFn::kMatrixAttribute; }

    MObject create(const MString& longName, const MString& shortName, Type type = kDouble,
                   MStatus* status = nullptr);
    MStatus setDefault(const MMatrix& value);
    MStatus setDefault(const MFloatMatrix& value);

protected:
    bool accepts(const MObject& object) const override;
};
