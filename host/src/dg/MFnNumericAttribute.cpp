/*
 * Creates numeric attributes, scalar or compound, and edits their defaults and limits. A compound
 * has one child attribute per component, and the values live on the children, not on the parent.
 * Setters therefore go through eachComponent, which visits the children or, for a scalar, the
 * attribute itself. Getters of a single value read the first child, relying on the setters having
 * written to them all.
 */
#include <maya/MFnNumericAttribute.h>

#include "dg/AttrFn.h"
#include "dg/Messages.h"

using namespace kx::dg;

namespace {

// The scalar kind of each child of a multi-value numeric type, and how many children.
MFnNumericData::Type scalarOf(MFnNumericData::Type t, int& count)
{
    // Types not listed below are scalars: they keep this count of 1 and are returned unchanged.
    count = 1;
    switch (t) {
    case MFnNumericData::k2Short: count = 2; return MFnNumericData::kShort;
    case MFnNumericData::k3Short: count = 3; return MFnNumericData::kShort;
    case MFnNumericData::k2Long: count = 2; return MFnNumericData::kLong;
    case MFnNumericData::k3Long: count = 3; return MFnNumericData::kLong;
    case MFnNumericData::k2Float: count = 2; return MFnNumericData::kFloat;
    case MFnNumericData::k3Float: count = 3; return MFnNumericData::kFloat;
    case MFnNumericData::k2Double: count = 2; return MFnNumericData::kDouble;
    case MFnNumericData::k3Double: count = 3; return MFnNumericData::kDouble;
    case MFnNumericData::k4Double: count = 4; return MFnNumericData::kDouble;
    default: return t;
    }
}

// Builds the parent and its children, naming each child by adding a suffix to both names. With
// names "position" and "p", type k3Float and kXyzSuffixes, the children are positionX/pX,
// positionY/pY and positionZ/pZ. obj is assigned only at the end, so it keeps its old value if
// newAttribute fails.
MObject makeCompound(MObject& obj, const MString& ln, const MString& sn, MFnNumericData::Type t,
                     const char* const* suffixes, double def, MStatus* status)
{
    auto a = newAttribute(AttrKind::Numeric, ln, sn, status);
    if (!a)
        return MObject();
    int count = 1;
    MFnNumericData::Type scalar = scalarOf(t, count);
    a->numericType = t;
    a->components = count;
    for (int i = 0; i < count; ++i) {
        // Suffixes for long names sit at 0 to 3 and those for short names at 4 to 7, which is
        // enough for the largest count, 4 for k4Double.
        auto c = std::make_shared<Attribute>(AttrKind::Numeric, std::string(ln.asChar()) + suffixes[i],
                                             std::string(sn.asChar()) + suffixes[i + 4]);
        c->numericType = scalar;
        c->defaults[0] = def;
        // The parent owns its children through shared pointers, so the link back is a bare
        // pointer; an owning one would form a cycle that is never freed.
        c->parent = a.get();
        a->children.push_back(c);
    }
    obj = MObject(a);
    return obj;
}

// Each table holds four long-name suffixes followed by four short-name suffixes, in component
// order. makeCompound relies on that layout.
const char* const kIndexSuffixes[8] = {"0", "1", "2", "3", "0", "1", "2", "3"};
const char* const kXyzSuffixes[8] = {"X", "Y", "Z", "W", "X", "Y", "Z", "W"};
const char* const kRgbSuffixes[8] = {"R", "G", "B", "A", "R", "G", "B", "A"};

} // namespace

MFnNumericAttribute::MFnNumericAttribute(const MObject& attribute, MStatus* status)
{
    MStatus st = setObject(attribute);
    if (status)
        *status = st;
}

bool MFnNumericAttribute::accepts(const MObject& object) const
{
    const Attribute* a = attributeOf(object);
    return a && a->kind == AttrKind::Numeric;
}

MObject MFnNumericAttribute::create(const MString& ln, const MString& sn, MFnNumericData::Type t,
                                    double def, MStatus* status)
{
    // Both ends are excluded: kInvalid and kLast are sentinels, not usable types.
    if (t <= MFnNumericData::kInvalid || t >= MFnNumericData::kLast) {
        reportError(MString("invalid numeric type for attribute \"") + ln + "\"");
        if (status)
            *status = MS::kInvalidParameter;
        return MObject();
    }
    int count = 1;
    // Only the count matters here; makeCompound works out the scalar type again for the children.
    scalarOf(t, count);
    if (count > 1)
        return makeCompound(obj_, ln, sn, t, kIndexSuffixes, def, status);
    auto a = newAttribute(AttrKind::Numeric, ln, sn, status);
    if (!a)
        return MObject();
    a->numericType = t;
    a->defaults[0] = def;
    obj_ = MObject(a);
    return obj_;
}

// Groups two or three existing attributes under a new parent. All children are checked, and the
// parent is created, before any child is changed, so a failure leaves them as they were.
MObject MFnNumericAttribute::create(const MString& ln, const MString& sn, const MObject& c1,
                                    const MObject& c2, const MObject& c3, MStatus* status)
{
    std::shared_ptr<Attribute> kids[3] = {kx::sharedAs<Attribute>(c1), kx::sharedAs<Attribute>(c2),
                                          kx::sharedAs<Attribute>(c3)};
    // Without a third attribute the compound has two components.
    int count = kids[2] ? 3 : 2;
    for (int i = 0; i < count; ++i) {
        // A child must be numeric-like, must not belong to another parent and must not be a
        // compound itself. This keeps compounds one level deep, which eachComponent depends on.
        if (!kids[i] || kids[i]->parent || !kids[i]->isNumericLike() || !kids[i]->children.empty()) {
            reportError(MString("invalid child for numeric compound \"") + ln + "\"");
            if (status)
                *status = MS::kInvalidParameter;
            return MObject();
        }
    }
    auto a = newAttribute(AttrKind::Numeric, ln, sn, status);
    if (!a)
        return MObject();
    // The first child alone decides the compound's type. Three kFloat children give k3Float, two
    // kShort children give k2Long, and anything that is not float, long or short ends up as a
    // double type.
    MFnNumericData::Type scalar = kids[0]->numericType;
    // Unit attributes hold doubles, so an angle as first child of three gives k3Double.
    if (kids[0]->kind == AttrKind::Unit)
        scalar = MFnNumericData::kDouble;
    if (scalar == MFnNumericData::kFloat)
        a->numericType = count == 3 ? MFnNumericData::k3Float : MFnNumericData::k2Float;
    else if (scalar == MFnNumericData::kLong || scalar == MFnNumericData::kShort)
        a->numericType = count == 3 ? MFnNumericData::k3Long : MFnNumericData::k2Long;
    else
        a->numericType = count == 3 ? MFnNumericData::k3Double : MFnNumericData::k2Double;
    a->components = count;
    for (int i = 0; i < count; ++i) {
        kids[i]->parent = a.get();
        a->children.push_back(kids[i]);
    }
    obj_ = MObject(a);
    return obj_;
}

// Builds a k3Float compound with R, G and B children that default to 0. The colour flag goes on
// the parent, not on the children.
MObject MFnNumericAttribute::createColor(const MString& ln, const MString& sn, MStatus* status)
{
    makeCompound(obj_, ln, sn, MFnNumericData::k3Float, kRgbSuffixes, 0.0, status);
    if (Attribute* a = attributeOf(obj_))
        a->usedAsColor = true;
    return obj_;
}

MObject MFnNumericAttribute::createPoint(const MString& ln, const MString& sn, MStatus* status)
{
    return makeCompound(obj_, ln, sn, MFnNumericData::k3Float, kXyzSuffixes, 0.0, status);
}

// For a compound this is the whole type, such as k3Float, and not the type of its children.
MFnNumericData::Type MFnNumericAttribute::unitType(MStatus* status) const
{
    const Attribute* a = attributeOf(obj_);
    if (status)
        *status = a ? MS::kSuccess : MS::kInvalidParameter;
    return a ? a->numericType : MFnNumericData::kInvalid;
}

namespace {

// Applies f to each value slot: the attribute itself, or each child of a compound.
template <class F>
MStatus eachComponent(const MObject& obj, F f)
{
    Attribute* a = attributeOf(obj);
    if (!a)
        return MS::kInvalidParameter;
    // A scalar is its own single component, with index 0. For a compound f sees the children only,
    // never the parent.
    if (a->children.empty()) {
        f(*a, 0);
    } else {
        for (size_t i = 0; i < a->children.size(); ++i)
            f(*a->children[i], static_cast<int>(i));
    }
    return MS::kSuccess;
}

// Writes v to the components in order and repeats the last value when there are more components
// than values. One value of 0.5 fills all three children with 0.5; the values 1 and 2 give 1, 2,
// 2.
MStatus setDefaults(const MObject& obj, const double* v, int n)
{
    return eachComponent(obj, [&](Attribute& c, int i) { c.defaults[0] = v[i < n ? i : n - 1]; });
}

} // namespace

// setDefaults takes doubles, so each overload widens its value first; true is stored as 1.0 and
// false as 0.0.
MStatus MFnNumericAttribute::setDefault(bool v) { double d = v ? 1.0 : 0.0; return setDefaults(obj_, &d, 1); }
MStatus MFnNumericAttribute::setDefault(char v) { double d = v; return setDefaults(obj_, &d, 1); }
MStatus MFnNumericAttribute::setDefault(short v) { double d = v; return setDefaults(obj_, &d, 1); }
MStatus MFnNumericAttribute::setDefault(int v) { double d = v; return setDefaults(obj_, &d, 1); }
MStatus MFnNumericAttribute::setDefault(float v) { double d = v; return setDefaults(obj_, &d, 1); }
MStatus MFnNumericAttribute::setDefault(double v) { return setDefaults(obj_, &v, 1); }
// On a scalar attribute only x is used, because eachComponent passes index 0 and nothing else.
MStatus MFnNumericAttribute::setDefault(int x, int y, int z)
{
    double d[3] = {double(x), double(y), double(z)};
    return setDefaults(obj_, d, 3);
}
MStatus MFnNumericAttribute::setDefault(float x, float y)
{
    double d[2] = {double(x), double(y)};
    return setDefaults(obj_, d, 2);
}
MStatus MFnNumericAttribute::setDefault(float x, float y, float z)
{
    double d[3] = {double(x), double(y), double(z)};
    return setDefaults(obj_, d, 3);
}
MStatus MFnNumericAttribute::setDefault(double x, double y)
{
    double d[2] = {x, y};
    return setDefaults(obj_, d, 2);
}
MStatus MFnNumericAttribute::setDefault(double x, double y, double z)
{
    double d[3] = {x, y, z};
    return setDefaults(obj_, d, 3);
}

// A compound reports the default of its first child. v is not written on failure.
MStatus MFnNumericAttribute::getDefault(double& v) const
{
    const Attribute* a = attributeOf(obj_);
    if (!a)
        return MS::kInvalidParameter;
    v = a->children.empty() ? a->defaults[0] : a->children[0]->defaults[0];
    return MS::kSuccess;
}

// Needs at least three children, so scalars and two-component compounds fail without touching x, y
// or z. A fourth child is not reported.
MStatus MFnNumericAttribute::getDefault(double& x, double& y, double& z) const
{
    const Attribute* a = attributeOf(obj_);
    if (!a || a->children.size() < 3)
        return MS::kInvalidParameter;
    x = a->children[0]->defaults[0];
    y = a->children[1]->defaults[0];
    z = a->children[2]->defaults[0];
    return MS::kSuccess;
}

// The flag and the value are set together because getMin refuses to read the value while the flag
// is false. The other limit setters follow the same rule.
MStatus MFnNumericAttribute::setMin(double v)
{
    return eachComponent(obj_, [&](Attribute& c, int) { c.hasMin = true; c.minValue[0] = v; });
}
MStatus MFnNumericAttribute::setMax(double v)
{
    return eachComponent(obj_, [&](Attribute& c, int) { c.hasMax = true; c.maxValue[0] = v; });
}
MStatus MFnNumericAttribute::setMin(double x, double y, double z)
{
    double d[3] = {x, y, z};
    // The modulo keeps the index inside d when there are four children; the fourth then takes x.
    return eachComponent(obj_, [&](Attribute& c, int i) { c.hasMin = true; c.minValue[0] = d[i % 3]; });
}
MStatus MFnNumericAttribute::setMax(double x, double y, double z)
{
    double d[3] = {x, y, z};
    return eachComponent(obj_, [&](Attribute& c, int i) { c.hasMax = true; c.maxValue[0] = d[i % 3]; });
}
MStatus MFnNumericAttribute::setSoftMin(double v)
{
    return eachComponent(obj_, [&](Attribute& c, int) { c.hasSoftMin = true; c.softMinValue[0] = v; });
}
MStatus MFnNumericAttribute::setSoftMax(double v)
{
    return eachComponent(obj_, [&](Attribute& c, int) { c.hasSoftMax = true; c.softMaxValue[0] = v; });
}

namespace {
// Picks the attribute whose limits stand for the whole: the first child, or the attribute itself
// when it is scalar. A limit set separately on the second child alone is not seen through this.
const Attribute* firstComponent(const MObject& o)
{
    const Attribute* a = attributeOf(o);
    if (a && !a->children.empty())
        return a->children[0].get();
    return a;
}
} // namespace

bool MFnNumericAttribute::hasMin() const { auto a = firstComponent(obj_); return a && a->hasMin; }
bool MFnNumericAttribute::hasMax() const { auto a = firstComponent(obj_); return a && a->hasMax; }
bool MFnNumericAttribute::hasSoftMin() const { auto a = firstComponent(obj_); return a && a->hasSoftMin; }
bool MFnNumericAttribute::hasSoftMax() const { auto a = firstComponent(obj_); return a && a->hasSoftMax; }

// Body of the four limit getters. It expects an output parameter named v, which is written only
// when the limit is set, and leaves the final semicolon to the place of use. A missing attribute
// and an unset limit both give kFailure.
#define KX_GET_LIMIT(flag, field)                      \
    const Attribute* a = firstComponent(obj_);         \
    if (!a || !a->flag)                                \
        return MS::kFailure;                           \
    v = a->field[0];                                   \
    return MS::kSuccess

MStatus MFnNumericAttribute::getMin(double& v) const { KX_GET_LIMIT(hasMin, minValue); }
MStatus MFnNumericAttribute::getMax(double& v) const { KX_GET_LIMIT(hasMax, maxValue); }
MStatus MFnNumericAttribute::getSoftMin(double& v) const { KX_GET_LIMIT(hasSoftMin, softMinValue); }
MStatus MFnNumericAttribute::getSoftMax(double& v) const { KX_GET_LIMIT(hasSoftMax, softMaxValue); }
