#pragma once
// A node's numeric inputs, checked where the node reads them. A value its arithmetic cannot use
// (not a finite number, or outside the range the read gives) is refused: the node says so once
// through MGlobal's warning display,
// naming itself and the attribute, and goes on with the last good value it read there (the
// attribute's default before any), so that nothing that is not a number reaches an output. The
// refusal is said again only when the value changes to another that cannot be used.
//
// Each node owns one check and names itself to it at the top of every compute. The attribute
// handles passed in are the node's static handles: their addresses tell the inputs apart.
#include <maya/MDataBlock.h>
#include <maya/MFnDependencyNode.h>
#include <maya/MMatrix.h>
#include <maya/MObject.h>
#include <maya/MString.h>
#include <maya/MTime.h>
#include <maya/MVector.h>

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <tuple>

class InputCheck {
public:
    // The values a read takes, both ends included; anything else, and every value that is not a
    // number, is refused.
    struct Range {
        double low, high;
    };
    // Every number a single-precision float holds: the default, since the outputs (mesh points,
    // UVs, pieces) keep their numbers in floats, and no setting means anything beyond them.
    static const Range kFloat;
    // Every number of which two added together stay within a float: for a node that adds two
    // of its settings, as a texture offset and length.
    static const Range kHalfFloat;
    // Every finite double.
    static const Range kFinite;
    // Every number but NaN: for a playback start or time stretch, whose reader shows the nearest
    // recorded frame for a time too far away to count frames from (an infinity included).
    static const Range kAnyNumber;

    // The node whose inputs are read; its name goes into the messages.
    void setNode(const MObject& node) { node_ = node; }

    // A double or float attribute read through the data block.
    double real(MDataBlock& block, const MObject& attribute, const Range& range = kFloat);
    float single(MDataBlock& block, const MObject& attribute, const Range& range = kFloat);
    // A length typed in the user's unit, in the internal unit; the range applies to the latter.
    double length(MDataBlock& block, const MObject& attribute, const Range& range = kFloat);
    // A three-component attribute of doubles, each component checked as its own child attribute.
    MVector triple(MDataBlock& block, const MObject& attribute, const Range& range = kFloat);

    // A time attribute, checked in its own unit; `fallback` stands for the default.
    MTime time(MDataBlock& block, const MObject& attribute, const MTime& fallback, const Range& range = kFloat);
    // A matrix attribute: one entry it cannot use refuses the whole matrix, which then stays the
    // last good one (the identity before any).
    MMatrix matrix(MDataBlock& block, const MObject& attribute, const Range& range = kFloat);
    // A matrix the node takes from an input some other way (the transform of a connected
    // surface), checked the same way; `what` names it in the message.
    MMatrix matrixValue(const MObject& attribute, const std::string& what, const MMatrix& value,
                        const Range& range = kFloat);

    // A value of the attribute read some other way.
    double value(const MObject& attribute, double value, double fallback, const Range& range = kFloat);
    // Element `index` of an array attribute: each element keeps its own last good value and is
    // named with its index in the message ("inheritFactor[1]").
    double element(const MObject& attribute, unsigned index, double value, double fallback,
                   const Range& range = kFloat);

    // An attribute the node finds by name (one its base class makes), its value read through the
    // data block by the caller; `fallback` stands for the default, and is what a node without
    // that attribute reads.
    double named(const char* name, double value, double fallback, const Range& range = kFloat);
    // The same for a three-component one; `node` names its child attributes in the messages.
    MVector namedTriple(const MFnDependencyNode& node, const char* name, const MVector& value,
                        const MVector& fallback, const Range& range = kFloat);

    // A value the node takes but holds to what it can do: while `held`, says once until the value
    // changes that `value` of the attribute is held and how (`how` completes the sentence).
    void noteHeld(const MObject& attribute, double value, bool held, const std::string& how);

    // A geometry input (element `element` of an array one, else -1) that the node's reader could
    // not bind: `words`, the reader's own report, is said once while the input stays unbound,
    // with what it `needs`, what it held (`held`, empty for nothing) and what feeds it. A read
    // that binds it (`bound`) lets its next failure be said again.
    void noteBinding(const MObject& attribute, long element, bool bound, const std::string& words,
                     const std::string& needs, const std::string& held);
    // The same for a surface a writer copies from the geometry input `from` (an output element
    // `element` of `attribute`, -1 for a plain one): a failed copy is said once while it lasts,
    // naming the output, unless `from` is being said unbound already, since that is the same
    // failure. A copy that succeeds lets its next failure be said again.
    void noteCopy(const MObject& attribute, long element, bool copied, const std::string& words,
                  const MObject& from);
    // A condition that keeps the node from working while it `holds`: `text` is said once while
    // it lasts (again only when the text changes), and its next start after it ends is said anew.
    // `tag` tells the node's conditions apart.
    void noteCondition(const void* tag, bool holds, const std::string& text);

private:
    // The attribute, the component of a three-component one, and the element of an array one
    // (-1 for an attribute that is not an array).
    struct Key {
        const void* attribute;
        int component;
        long element = -1;
        Key(const void* a, int c, long e = -1) : attribute(a), component(c), element(e) {}
        bool operator<(const Key& o) const
        {
            return std::tie(attribute, component, element) < std::tie(o.attribute, o.component, o.element);
        }
    };
    struct Entry {
        bool haveGood = false;
        double good = 0.0;
        bool said = false;
        std::uint64_t saidBits = 0;
    };

    // `value` when the range takes it (it becomes the last good value), else the last good value
    // or `fallback()`; `name()` names the attribute in the message.
    template <typename Name, typename Fallback>
    double settle(const Key& key, double value, const Range& range, Name name, Fallback fallback);
    void say(const std::string& text) const;
    std::string nodeText() const;

    struct MatrixEntry {
        MMatrix good;
        bool said = false;
        int saidAt = -1;
        std::uint64_t saidBits = 0;
    };

    MObject node_;
    std::map<Key, Entry> entries_;
    std::map<const void*, MatrixEntry> matrices_;
    std::map<Key, std::uint64_t> heldSaid_;
    std::set<Key> unbound_;
    std::set<Key> uncopied_;
    std::map<const void*, std::string> conditions_;
};
