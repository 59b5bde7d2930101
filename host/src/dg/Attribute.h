#pragma once
// The host's attribute: what an attribute function set creates and configures.
#include "dg/Object.h"

#include <maya/MFnAttribute.h>
#include <maya/MFnData.h>
#include <maya/MFnNumericData.h>

#include <string>
#include <utility>
#include <vector>

namespace kx::dg {

enum class AttrKind { Numeric, Typed, Enum, Unit, Compound, Matrix, Message, Generic };

// Unit kinds mirror MFnUnitAttribute::Type.
enum class UnitKind { None, Angle, Distance, Time };

class Attribute : public kx::Object {
public:
    Attribute(AttrKind kind, std::string longName, std::string shortName);

    MFn::Type apiType() const override;
    bool hasFn(MFn::Type type) const override;

    AttrKind kind;
    std::string longName;
    std::string shortName;

    // Numeric, enum and unit values: up to three components.
    MFnNumericData::Type numericType = MFnNumericData::kInvalid;
    int components = 1;
    UnitKind unit = UnitKind::None;
    double defaults[3] = {0.0, 0.0, 0.0};
    bool hasMin = false, hasMax = false, hasSoftMin = false, hasSoftMax = false;
    double minValue[3] = {0, 0, 0}, maxValue[3] = {0, 0, 0};
    double softMinValue[3] = {0, 0, 0}, softMaxValue[3] = {0, 0, 0};
    std::vector<std::pair<std::string, short>> fields; // enum fields in the order added

    // Typed and generic data.
    MFnData::Type dataType = MFnData::kInvalid;
    unsigned pluginTypeId = 0;            // plug-in data type, when dataType is kPlugin
    MObject defaultData;                  // default data object, may be null
    std::vector<MFnData::Type> accepts;   // generic attribute
    std::vector<unsigned> acceptsPlugin;  // generic attribute: plug-in data ids
    std::vector<MFnNumericData::Type> acceptsNumeric;
    bool matrixIsFloat = false;

    // Compound structure.
    std::vector<std::shared_ptr<Attribute>> children;
    Attribute* parent = nullptr;

    // Flags (defaults as a new attribute gets them).
    bool readable = true, writable = true, connectable = true, storable = true, cached = true;
    bool array = false, indexMatters = true, keyable = false, hidden = false, usedAsColor = false;
    bool usesArrayDataBuilder = false, dynamic = false;
    MFnAttribute::DisconnectBehavior disconnectBehavior = MFnAttribute::kNothing;

    // Slot the attribute took in the first node type it was added to; a hint for the
    // fast lookup (types share base attributes at the same slots).
    int slotHint = -1;

    bool isNumericLike() const
    {
        return kind == AttrKind::Numeric || kind == AttrKind::Enum || kind == AttrKind::Unit;
    }
    bool holdsData() const
    {
        return kind == AttrKind::Typed || kind == AttrKind::Generic || kind == AttrKind::Matrix;
    }
    // The chain from the top-level attribute down to this one.
    std::vector<const Attribute*> chain() const;
    int childIndex(const Attribute* child) const;
    // Clamps v (component c) to the hard range.
    double clamp(int c, double v) const;
};

inline Attribute* attributeOf(const MObject& o)
{
    kx::Object* p = o.get();
    return p && p->objectKind == Object::Kind::Attribute ? static_cast<Attribute*>(p) : nullptr;
}

} // namespace kx::dg
