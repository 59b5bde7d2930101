/*
 * Answers type questions about an attribute and places it in its compound tree, going up by parent
 * and down by children. Together, chain and childIndex give the route from a top-level cell to a
 * nested one.
 */
#include "dg/Attribute.h"

#include <algorithm>

namespace kx::dg {

Attribute::Attribute(AttrKind k, std::string ln, std::string sn)
    : Object(Kind::Attribute), kind(k), longName(std::move(ln)), shortName(std::move(sn))
{
    if (shortName.empty())
        shortName = longName;
}

MFn::Type Attribute::apiType() const
{
    switch (kind) {
    case AttrKind::Numeric: return MFn::kNumericAttribute;
    case AttrKind::Typed: return MFn::kTypedAttribute;
    case AttrKind::Enum: return MFn::kEnumAttribute;
    case AttrKind::Unit: return MFn::kUnitAttribute;
    case AttrKind::Compound: return MFn::kCompoundAttribute;
    case AttrKind::Matrix: return MFn::kMatrixAttribute;
    case AttrKind::Message: return MFn::kMessageAttribute;
    case AttrKind::Generic: return MFn::kGenericAttribute;
    }
    return MFn::kAttribute;
}

bool Attribute::hasFn(MFn::Type type) const
{
    if (type == MFn::kBase || type == MFn::kAttribute || type == apiType())
        return true;
    // A numeric compound of three children is also a compound.
    return type == MFn::kCompoundAttribute && !children.empty();
}

std::vector<const Attribute*> Attribute::chain() const
{
    std::vector<const Attribute*> c;
    for (const Attribute* a = this; a; a = a->parent)
        c.push_back(a);
    // Collected from this attribute upward, so c, b, a for a.b.c; reversed to start at the top.
    std::reverse(c.begin(), c.end());
    return c;
}

int Attribute::childIndex(const Attribute* child) const
{
    for (size_t i = 0; i < children.size(); ++i)
        if (children[i].get() == child)
            return static_cast<int>(i);
    return -1;
}

double Attribute::clamp(int c, double v) const
{
    // The component c must be 0 to 2, the size of the limit arrays. A NaN fails both comparisons
    // and comes back unchanged.
    if (hasMin && v < minValue[c])
        v = minValue[c];
    if (hasMax && v > maxValue[c])
        v = maxValue[c];
    return v;
}

} // namespace kx::dg
