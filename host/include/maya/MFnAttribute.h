#pragma once
#include <maya/MFnBase.h>
#include <maya/MString.h>

// Function set on an attribute: its names and flags.
class OPENMAYA_EXPORT MFnAttribute : public MFnBase {
public:
    enum DisconnectBehavior { kDelete, kReset, kNothing };

    MFnAttribute() = default;
    MFnAttribute(const MObject& attribute, MStatus* status = nullptr);
    MFn::Type type() const override { return MFn::kAttribute; }

    MString name() const;
    MString shortName() const;

    bool isReadable() const;
    bool isWritable() const;
    bool isConnectable() const;
    bool isStorable() const;
    bool isCached() const;
    bool isArray() const;
    bool indexMatters() const;
    bool isKeyable() const;
    bool isHidden() const;
    bool isUsedAsColor() const;
    bool isDynamic() const;
    bool usesArrayDataBuilder() const;
    DisconnectBehavior disconnectBehavior() const;
    MObject parent(MStatus* status = nullptr) const;

    MStatus setReadable(bool state);
    MStatus setWritable(bool state);
    MStatus setConnectable(bool state);
    MStatus setStorable(bool state);
    MStatus setCached(bool state);
    MStatus setArray(bool state);
    MStatus setIndexMatters(bool state);
    MStatus setKeyable(bool state);
    MStatus setHidden(bool state);
    MStatus setUsedAsColor(bool state);
    MStatus setUsesArrayDataBuilder(bool state);
    MStatus setDisconnectBehavior(DisconnectBehavior behavior);

protected:
    bool accepts(const MObject& object) const override;
};
