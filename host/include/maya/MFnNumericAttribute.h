#pragma once
#include <maya/MFnAttribute.h>
#include <maya/MFnNumericData.h>

// Numeric attributes: one value, or a compound of two or three numeric children.
class OPENMAYA_EXPORT MFnNumericAttribute : public MFnAttribute {
public:
    MFnNumericAttribute() = default;
    MFnNumericAttribute(const MObject& attribute, MStatus* status = nullptr);
    MFn::Type type() const override { return MFn::kNumericAttribute; }

    MObject create(const MString& longName, const MString& shortName, MFnNumericData::Type type,
                   double defaultValue = 0.0, MStatus* status = nullptr);
    // A compound of existing numeric children.
    MObject create(const MString& longName, const MString& shortName, const MObject& child1,
                   const MObject& child2, const MObject& child3 = MObject::kNullObj, MStatus* status = nullptr);
    MObject createColor(const MString& longName, const MString& shortName, MStatus* status = nullptr);
    MObject createPoint(const MString& longName, const MString& shortName, MStatus* status = nullptr);

    MFnNumericData::Type unitType(MStatus* status = nullptr) const;

    MStatus setDefault(bool value);
    MStatus setDefault(char value);
    MStatus setDefault(short value);
    MStatus setDefault(int value);
    MStatus setDefault(float value);
    MStatus setDefault(double value);
    MStatus setDefault(int x, int y, int z);
    MStatus setDefault(float x, float y);
    MStatus setDefault(float x, float y, float z);
    MStatus setDefault(double x, double y);
    MStatus setDefault(double x, double y, double z);
    MStatus getDefault(double& value) const;
    MStatus getDefault(double& x, double& y, double& z) const;

    MStatus setMin(double value);
    MStatus setMin(double x, double y, double z);
    MStatus setMax(double value);
    MStatus setMax(double x, double y, double z);
    MStatus setSoftMin(double value);
    MStatus setSoftMax(double value);
    bool hasMin() const;
    bool hasMax() const;
    bool hasSoftMin() const;
    bool hasSoftMax() const;
    MStatus getMin(double& value) const;
    MStatus getMax(double& value) const;
    MStatus getSoftMin(double& value) const;
    MStatus getSoftMax(double& value) const;

protected:
    bool accepts(const MObject& object) const override;
};
