#pragma once
#include <maya/MDoubleArray.h>
#include <maya/MFnData.h>
#include <maya/MIntArray.h>
#include <maya/MStringArray.h>
#include <maya/MVectorArray.h>

// Function set on the named per-particle arrays an emitter hands to a particle shape.
// vectorArray/doubleArray/intArray make the array when it is missing and return the
// object's own array, to fill in place.
class OPENMAYA_EXPORT MFnArrayAttrsData : public MFnData {
public:
    enum Type { kInvalid, kVectorArray, kDoubleArray, kIntArray, kStringArray, kLast };

    MFnArrayAttrsData() = default;
    MFnArrayAttrsData(const MObject& object, MStatus* status = nullptr);
    MFn::Type type() const override { return MFn::kDynArrayAttrsData; }

    MObject create(MStatus* status = nullptr);
    MVectorArray& vectorArray(const MString& name, MStatus* status = nullptr);
    MDoubleArray& doubleArray(const MString& name, MStatus* status = nullptr);
    MIntArray& intArray(const MString& name, MStatus* status = nullptr);
    MStringArray& stringArray(const MString& name, MStatus* status = nullptr);
    bool checkArrayExist(const MString& name, Type& type, MStatus* status = nullptr);
    MVectorArray getVectorData(const MString& name, MStatus* status = nullptr);
    MDoubleArray getDoubleData(const MString& name, MStatus* status = nullptr);
    MIntArray getIntData(const MString& name, MStatus* status = nullptr);
    MStringArray getStringData(const MString& name, MStatus* status = nullptr);
    MStringArray list(MStatus* status = nullptr) const;
    unsigned int count() const;
    MStatus clear();

protected:
    bool accepts(const MObject& object) const override;
};
