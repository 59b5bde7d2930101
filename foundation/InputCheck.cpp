#include "foundation/InputCheck.h"

#include "foundation/SameBits.h"

#include <maya/MDataHandle.h>
#include <maya/MDistance.h>
#include <maya/MFnAttribute.h>
#include <maya/MFnNumericAttribute.h>
#include <maya/MGlobal.h>
#include <maya/MPlug.h>
#include <maya/MPlugArray.h>
#include <maya/MStatus.h>

#include <cfloat>
#include <cmath>
#include <cstdio>

const InputCheck::Range InputCheck::kFloat{-FLT_MAX, FLT_MAX};
const InputCheck::Range InputCheck::kHalfFloat{-FLT_MAX / 2, FLT_MAX / 2};
const InputCheck::Range InputCheck::kFinite{-DBL_MAX, DBL_MAX};
const InputCheck::Range InputCheck::kAnyNumber{-HUGE_VAL, HUGE_VAL};

namespace {

std::string number(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.10g", value);
    return text;
}

std::string attributeName(const MObject& attribute)
{
    return MFnAttribute(attribute).name().asChar();
}

double defaultOf(const MObject& attribute)
{
    double value = 0.0;
    MFnNumericAttribute(attribute).getDefault(value);
    return value;
}

} // namespace

template <typename Name, typename Fallback>
double InputCheck::settle(const Key& key, double value, const Range& range, Name name, Fallback fallback)
{
    Entry& entry = entries_[key];
    // NaN fails both comparisons, and so is refused with the infinities.
    if (value >= range.low && value <= range.high) {
        entry.haveGood = true;
        entry.good = value;
        entry.said = false;
        return value;
    }
    if (!entry.haveGood) {
        entry.haveGood = true;
        entry.good = fallback();
    }
    if (!entry.said || entry.saidBits != bitsOf(value)) {
        std::string why = std::isfinite(value) ? "outside " + number(range.low) + " to " + number(range.high)
                                               : std::string("not a finite number");
        say(name() + " " + number(value) + " refused (" + why + "); using " + number(entry.good));
        entry.said = true;
        entry.saidBits = bitsOf(value);
    }
    return entry.good;
}

double InputCheck::real(MDataBlock& block, const MObject& attribute, const Range& range)
{
    const double value = block.inputValue(attribute).asDouble();
    return settle(Key(&attribute, 0), value, range, [&] { return attributeName(attribute); },
                  [&] { return defaultOf(attribute); });
}

float InputCheck::single(MDataBlock& block, const MObject& attribute, const Range& range)
{
    const double value = block.inputValue(attribute).asFloat();
    return static_cast<float>(settle(Key(&attribute, 0), value, range, [&] { return attributeName(attribute); },
                                     [&] { return defaultOf(attribute); }));
}

double InputCheck::length(MDataBlock& block, const MObject& attribute, const Range& range)
{
    const double value = MDistance::uiToInternal(block.inputValue(attribute).asDouble());
    return settle(Key(&attribute, 0), value, range, [&] { return attributeName(attribute); },
                  [&] { return MDistance::uiToInternal(defaultOf(attribute)); });
}

MVector InputCheck::triple(MDataBlock& block, const MObject& attribute, const Range& range)
{
    const double3& read = block.inputValue(attribute).asDouble3();
    const MPlug parent(node_, attribute);
    MVector v;
    for (unsigned k = 0; k < 3; ++k) {
        // A component names its own child attribute, the one the user set.
        const auto child = [&] { return parent.child(k).attribute(); };
        v[k] = settle(Key(&attribute, static_cast<int>(k)), read[k], range, [&] { return attributeName(child()); },
                      [&] { return defaultOf(child()); });
    }
    return v;
}

double InputCheck::value(const MObject& attribute, double value, double fallback, const Range& range)
{
    return settle(Key(&attribute, 0), value, range, [&] { return attributeName(attribute); },
                  [&] { return fallback; });
}

MTime InputCheck::time(MDataBlock& block, const MObject& attribute, const MTime& fallback, const Range& range)
{
    const MTime read = block.inputValue(attribute).asTime();
    const MTime::Unit unit = read.unit();
    const double value = settle(Key(&attribute, 0), read.value(), range, [&] { return attributeName(attribute); },
                                [&] { return fallback.as(unit); });
    return MTime(value, unit);
}

MMatrix InputCheck::matrix(MDataBlock& block, const MObject& attribute, const Range& range)
{
    return matrixValue(attribute, attributeName(attribute), block.inputValue(attribute).asMatrix(), range);
}

MMatrix InputCheck::matrixValue(const MObject& attribute, const std::string& what, const MMatrix& read,
                                const Range& range)
{
    MatrixEntry& entry = matrices_[&attribute];
    int bad = -1;
    for (int k = 0; k < 16 && bad < 0; ++k) {
        const double v = read(k / 4, k % 4);
        if (!(v >= range.low && v <= range.high))
            bad = k;
    }
    if (bad < 0) {
        entry.good = read;
        entry.said = false;
        return read;
    }
    const double value = read(bad / 4, bad % 4);
    if (!entry.said || entry.saidAt != bad || entry.saidBits != bitsOf(value)) {
        const std::string why = std::isfinite(value) ? "outside " + number(range.low) + " to " + number(range.high)
                                                     : std::string("not a finite number");
        say(what + "[" + std::to_string(bad / 4) + "][" + std::to_string(bad % 4) + "] " +
            number(value) + " refused (" + why + "); using the last good matrix");
        entry.said = true;
        entry.saidAt = bad;
        entry.saidBits = bitsOf(value);
    }
    return entry.good;
}

double InputCheck::element(const MObject& attribute, unsigned index, double value, double fallback,
                           const Range& range)
{
    return settle(Key(&attribute, 0, static_cast<long>(index)), value, range,
                  [&] { return attributeName(attribute) + "[" + std::to_string(index) + "]"; },
                  [&] { return fallback; });
}

double InputCheck::named(const char* name, double value, double fallback, const Range& range)
{
    return settle(Key(name, 0), value, range, [&] { return std::string(name); }, [&] { return fallback; });
}

MVector InputCheck::namedTriple(const MFnDependencyNode& node, const char* name, const MVector& value,
                                const MVector& fallback, const Range& range)
{
    MVector v;
    for (unsigned k = 0; k < 3; ++k) {
        // Named only when a refusal is said: the plug serves for its child's name, not its value.
        const auto child = [&] {
            MStatus status;
            const MPlug plug = node.findPlug(name, &status);
            return status && plug.numChildren() == 3 ? attributeName(plug.child(k).attribute())
                                                     : std::string(name);
        };
        v[k] = settle(Key(name, static_cast<int>(k)), value[k], range, child, [&] { return fallback[k]; });
    }
    return v;
}

void InputCheck::noteHeld(const MObject& attribute, double value, bool held, const std::string& how)
{
    const Key key(&attribute, 0);
    const auto said = heldSaid_.find(key);
    if (!held) {
        if (said != heldSaid_.end())
            heldSaid_.erase(said);
        return;
    }
    if (said != heldSaid_.end() && said->second == bitsOf(value))
        return;
    heldSaid_[key] = bitsOf(value);
    say(attributeName(attribute) + " " + number(value) + " " + how);
}

void InputCheck::noteBinding(const MObject& attribute, long element, bool bound, const std::string& words,
                             const std::string& needs, const std::string& held)
{
    const Key key(&attribute, 0, element);
    if (bound) {
        if (!unbound_.empty())
            unbound_.erase(key);
        return;
    }
    if (!unbound_.insert(key).second)
        return;
    MPlug plug(node_, attribute);
    std::string input = attributeName(attribute);
    if (element >= 0) {
        plug = plug.elementByLogicalIndex(static_cast<unsigned>(element));
        input += "[" + std::to_string(element) + "]";
    }
    std::string why;
    MPlugArray sources;
    if (!plug.connectedTo(sources, true, false) || sources.length() == 0) {
        why = "it is not connected";
    } else {
        why = std::string(sources[0].name().asChar()) + ", which feeds it, gives " +
              (held.empty() ? std::string("none") : held);
        MStatus found;
        const MPlug state = MFnDependencyNode(sources[0].node()).findPlug("nodeState", true, &found);
        // A blocking node keeps the output it had, which is none when it never evaluated.
        if (found && state.asInt() == 2)
            why += " (its node is blocking: nodeState 2)";
    }
    say(input + ": " + words + "; " + input + " needs " + needs + " and " + why);
}

void InputCheck::noteCopy(const MObject& attribute, long element, bool copied, const std::string& words,
                         const MObject& from)
{
    const Key key(&attribute, 0, element);
    if (copied) {
        if (!uncopied_.empty())
            uncopied_.erase(key);
        return;
    }
    // The input the copy comes from gives nothing, and has said so: no second message for it.
    if (unbound_.count(Key(&from, 0, -1)) != 0)
        return;
    if (!uncopied_.insert(key).second)
        return;
    std::string output = attributeName(attribute);
    if (element >= 0)
        output += "[" + std::to_string(element) + "]";
    say(output + ": " + words + "; " + output + " is made from " + attributeName(from) +
        "'s surface and keeps what it held");
}

void InputCheck::noteCondition(const void* tag, bool holds, const std::string& text)
{
    if (!holds) {
        if (!conditions_.empty())
            conditions_.erase(tag);
        return;
    }
    std::string& said = conditions_[tag];
    if (said == text)
        return;
    said = text;
    say(text);
}

std::string InputCheck::nodeText() const
{
    const MFnDependencyNode fn(node_);
    return std::string(fn.typeName().asChar()) + " " + fn.name().asChar();
}

void InputCheck::say(const std::string& text) const
{
    // A warning the user reads where Maya shows them, not on the console.
    MGlobal::displayWarning(MString((nodeText() + ": " + text).c_str()));
}
