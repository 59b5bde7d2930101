#pragma once
#include <maya/MFnGeometryData.h>

// Function set on data holding a NURBS surface: create makes a new, empty data object.
class OPENMAYA_EXPORT MFnNurbsSurfaceData : public MFnGeometryData {
public:
    MFnNurbsSurfaceData() = default;
    MFnNurbsSurfaceData(const MObject& object, MStatus* status = nullptr);
    MFn::Type type() const override { return MFn::kNurbsSurfaceData; }
    MObject create(MStatus* status = nullptr);

protected:
    bool accepts(const MObject& object) const override;
};
