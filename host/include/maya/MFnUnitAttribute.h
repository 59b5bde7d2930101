#pragma once
#include <maya/MFnAttribute.h>

class MTime;
class MDistance;
class MAngle;

// Attributes with a unit: time (seconds), distance (centimetres) or angle (radians), stored
// in those internal units.
class OPENMAYA_EXPORT MFnUnitAttribute : public MFnAttribute {
public:
    enum Type { kInvalid, kAngle, kDistance, kTime, kLast };

    MFnUnitAttribute() = default;
    MFnUnitAttribute(const MObject& attribute, MStatus* status = nullptr);
    MFn::Type type() const override { return MFn::kUnitAttribute; }

    MObject create(const MString& longName, const MString& shortName, Type unitType,
                   double defaultValue = 0.0, MStatus* status = nullptr);
    MObject create(const MString& longName, const MString& shortName, const MTime& defaultValue,
                   MStatus* status = nullptr);
    MObject create(const MString& longName, const MString& shortName, const MDistance& defaultValue,
                   MStatus* status = nullptr);
    MObject create(const MString& longName, const MString& shortName, const MAngle& defaultValue,
                   MStatus* status = nullptr);

    Type unitType(MStatus* status = nullptr) const;
    MStatus setDefault(double value);
    MStatus setDefault(const MTime& value);
    MStatus setDefault(const MDistance& value);
    MStatus setDefault(const MAngle& value);
    MStatus getDefault(double& value) const;
    MStatus setMin(double value);
    MStatus setMax(double value);
    MStatus setSoftMin(double value);
    MStatus setSoftMax(double value);
    MStatus setMin(const MTime& value);
    MStatus setMax(const MTime& value);
    MStatus setSoftMin(const MTime& value);
    MStatus setSoftMax(const MTime& value);
    bool hasMin() const;
    bool hasMax() const;
    bool hasSoftMin() const;
    bool hasSoftMax() const;
    MStatus getMin(double& value) const;
    MStatus getMax(double& value) const;

protected:
    bool accepts(const MObject& object) const override;
};
