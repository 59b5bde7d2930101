#pragma once
#include <maya/MFnGeometryData.h>

// Function set on data holding a NURBS curve: create makes a new, empty data object.
class OPENMAYA_EXPORT MFnNurbsCurveData : public MFnGeometryData {
public:
    MFnNurbsCurveData() = default;
    MFnNurbsCurveData(const MObject& object, MStatus* status = nullptr);
    MFn::Type type() const override { return MFn::kNurbsCurveData; }
    MObject create(MStatus* status = nullptr);

protected:
    bool accepts(const MObject& object) const override;
};
