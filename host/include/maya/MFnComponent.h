#pragma once
#include <maya/MFnBase.h>

// Base of the component function sets.
class OPENMAYA_EXPORT MFnComponent : public MFnBase {
public:
    MFnComponent() = default;
    MFn::Type type() const override { return MFn::kComponent; }
    int elementCount(MStatus* status = nullptr) const;
    MFn::Type componentType(MStatus* status = nullptr) const;
    bool isEmpty(MStatus* status = nullptr) const { return elementCount(status) == 0; }

protected:
    bool accepts(const MObject& object) const override;
};
