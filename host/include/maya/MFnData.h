#pragma once
#include <maya/MFnBase.h>

// Base of the data function sets. Data objects are values carried by plugs; copies of an
// MObject share the data.
class OPENMAYA_EXPORT MFnData : public MFnBase {
public:
    enum Type {
        kInvalid,
        kNumeric,
        kPlugin,
        kPluginGeometry,
        kString,
        kMatrix,
        kStringArray,
        kDoubleArray,
        kIntArray,
        kPointArray,
        kVectorArray,
        kComponentList,
        kMesh,
        kLattice,
        kNurbsCurve,
        kNurbsSurface,
        kSphere,
        kDynArrayAttrs,
        kDynSweptGeometry,
        kSubdSurface,
        kLast
    };
    MFnData() = default;
    MFnData(const MObject& object, MStatus* status = nullptr);
    MFn::Type type() const override { return MFn::kData; }

protected:
    bool accepts(const MObject& object) const override;
};
