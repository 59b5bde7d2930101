#pragma once
#include <maya/MFnGeometryData.h>

// Function set on data holding a polygon mesh: create makes a new, empty data object.
class OPENMAYA_EXPORT MFnMeshData : public MFnGeometryData {
public:
    MFnMeshData() = default;
    MFnMeshData(const MObject& object, MStatus* status = nullptr);
    MFn::Type type() const override { return MFn::kMeshData; }
    MObject create(MStatus* status = nullptr);

protected:
    bool accepts(const MObject& object) const override;
};
