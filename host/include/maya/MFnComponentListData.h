#pragma once
#include <maya/MFnData.h>

// Function set on component list data: a list of component objects.
class OPENMAYA_EXPORT MFnComponentListData : public MFnData {
public:
    MFnComponentListData() = default;
    MFnComponentListData(const MObject& object, MStatus* status = nullptr);
    MFn::Type type() const override { return MFn::kComponentListData; }

    MObject create(MStatus* status = nullptr);
    unsigned int length(MStatus* status = nullptr) const;
    MObject operator[](unsigned int index) const;
    MStatus add(MObject& component);
    MStatus add(const MObject& component);
    bool has(const MObject& component) const;
    MStatus remove(unsigned int index);
    MStatus clear();

protected:
    bool accepts(const MObject& object) const override;
};
