// Host commands on attributes and connections: setAttr, getAttr, addAttr, connectAttr,
// disconnectAttr and listConnections. Values in MEL are in UI units, as in Maya.
#include "dg/AddedElements.h"
#include "dg/Attribute.h"
#include "dg/Graph.h"
#include "dg/Units.h"
#include "dg/Values.h"
#include "mel/MelCommandArgs.h"
#include "mel/MelInterpreter.h"
#include "mel/MelNames.h"
#include "mel/MelUndo.h"

#include <maya/MDoubleArray.h>
#include <maya/MFnDependencyNode.h>
#include <maya/MFnDoubleArrayData.h>
#include <maya/MFnEnumAttribute.h>
#include <maya/MFnIntArrayData.h>
#include <maya/MFnMatrixData.h>
#include <maya/MFnMessageAttribute.h>
#include <maya/MFnNumericAttribute.h>
#include <maya/MFnPointArrayData.h>
#include <maya/MFnStringArrayData.h>
#include <maya/MFnStringData.h>
#include <maya/MFnTypedAttribute.h>
#include <maya/MFnUnitAttribute.h>
#include <maya/MFnVectorArrayData.h>
#include <maya/MGlobal.h>
#include <maya/MSelectionList.h>
#include <maya/MIntArray.h>
#include <maya/MMatrix.h>
#include <maya/MPlugArray.h>
#include <maya/MPointArray.h>
#include <maya/MStringArray.h>
#include <maya/MVectorArray.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace kx::mel {

namespace {

using kx::dg::Attribute;
using kx::dg::AttrKind;
using kx::dg::Graph;
using kx::dg::UnitKind;

// Turns a "node.attr" path into a plug or throws a MelError, so callers can use the result without
// a null test. A path with '|' in it goes through melFindPlug and any other straight to the graph.
MPlug plugByName(const std::string& path)
{
    if (path.find('.') == std::string::npos) throw MelError("No attribute given in \"" + path + "\"");
    MStatus st;
    MPlug p = path.find('|') == std::string::npos ? Graph::instance().findPlug(MString(path), &st) : melFindPlug(path, &st);
    if (!st || p.isNull()) {
        // The lookup has already failed here; the node part is matched alone only to choose the
        // message. For "ball.foo", finding no node "ball" blames the object, otherwise the
        // attribute is blamed.
        if (melMatchNodes(path.substr(0, path.find('.'))).empty()) throw MelError("No object matches name: " + path);
        throw MelError("No attribute matches \"" + path + "\"");
    }
    return p;
}

// The result may be null, so callers test it before reading the kind or unit, unless numericLeaves
// has already vouched for the plug.
const Attribute* attrOf(const MPlug& p) { return kx::dg::attributeOf(p.attribute()); }

// Tells whether values are handed to MEL as int rather than float. Enum is answered first, without
// looking at numericType. The attribute must not be null.
bool isIntegral(const Attribute* a)
{
    if (a->kind == AttrKind::Enum) return true;
    switch (a->numericType) {
    case MFnNumericData::kBoolean:
    case MFnNumericData::kByte:
    case MFnNumericData::kChar:
    case MFnNumericData::kShort:
    case MFnNumericData::kLong: return true;
    default: return false;
    }
}

// UnitKind::None stands for the UI side, so this and toUi are the same conversion with its ends
// swapped. Values pass through here once on the way in and through toUi once on the way out.
double toInternal(const Attribute* a, double ui) { return kx::dg::convertUnits(UnitKind::None, a->unit, ui); }
double toUi(const Attribute* a, double internal) { return kx::dg::convertUnits(a->unit, UnitKind::None, internal); }

// The scalar leaves a numeric value goes to: the plug itself, or a numeric compound's children.
int numericLeaves(const MPlug& p, MPlug* out, int max)
{
    // Returns how many leaves were written to out, or -1 when the plug is not a flat set of
    // numbers. Each leaf handed back with a positive count has a non-null, numeric-like,
    // one-component attribute, and callers dereference it on that promise.
    const Attribute* a = attrOf(p);
    if (a && a->isNumericLike() && a->components == 1) {
        out[0] = p;
        return 1;
    }
    // A compound of numbers: a real compound, or a double3-style numeric with its children.
    const bool compound = a && (a->kind == AttrKind::Compound || (a->isNumericLike() && a->components > 1));
    // The array plug of a multi compound holds elements, not one value, so it is refused; one of
    // its elements is accepted.
    if (compound && !(a->array && !p.isElement())) {
        const int n = static_cast<int>(p.numChildren());
        // Checked before the first write, so a compound with more than max children cannot run
        // past the caller's array.
        if (n > max) return -1;
        for (int k = 0; k < n; ++k) {
            out[k] = p.child(static_cast<unsigned>(k));
            const Attribute* c = attrOf(out[k]);
            // Only one level is flattened. A compound of three doubles gives 3, but one holding a
            // double3 child gives -1, because that child has three components itself.
            if (!c || !c->isNumericLike() || c->components != 1) return -1;
        }
        return n;
    }
    return -1;
}

// getAttr -type's word for a numeric type of several values.
const char* numericTypeName(MFnNumericData::Type t)
{
    switch (t) {
    case MFnNumericData::k2Short: return "short2";
    case MFnNumericData::k3Short: return "short3";
    case MFnNumericData::k2Long: return "long2";
    case MFnNumericData::k3Long: return "long3";
    case MFnNumericData::k2Float: return "float2";
    case MFnNumericData::k3Float: return "float3";
    case MFnNumericData::k2Double: return "double2";
    case MFnNumericData::k3Double: return "double3";
    case MFnNumericData::k4Double: return "double4";
    default: return "double";
    }
}

// Reads a MEL value as a boolean. Any number but zero is true, so 0.5 is true; text must match one
// of the listed words exactly, in lower case. On a false return, out has not been written and must
// not be read.
bool asBoolWord(const MelValue& v, bool& out)
{
    if (v.isNumber()) {
        out = v.asFloat() != 0.0;
        return true;
    }
    const std::string t = v.asString();
    if (t == "true" || t == "on" || t == "yes" || t == "1") out = true;
    else if (t == "false" || t == "off" || t == "no" || t == "0") out = false;
    else return false;
    return true;
}

// Takes a number as it is, or text that is a number from start to end. No unit conversion happens
// here; setValues does that for numeric leaves only.
double numberArg(const MelValue& v, const std::string& what)
{
    if (v.isNumber()) return v.asFloat();
    const std::string t = v.asString();
    char* end = nullptr;
    double d = std::strtod(t.c_str(), &end);
    // strtod stops at the first character it cannot use, so "1.5cm" leaves end at 'c' and is
    // refused. Empty text needs its own test, because there end already points at the terminator.
    // Text such as "nan" does parse, so callers must cope with NaN.
    if (t.empty() || *end) throw MelError("setAttr: \"" + t + "\" is not a number for " + what);
    return d;
}

// Throws unless the plug may be set by hand. The caller must have done any requested unlocking
// first, since a locked plug is the first thing refused.
void checkWritable(const MPlug& p, const std::string& path)
{
    if (p.isLocked()) throw MelError("setAttr: the attribute '" + path + "' is locked and cannot be modified.");
    MPlugArray sources;
    // The two booleans ask for incoming connections only; a plug that merely drives others can
    // still be set.
    if (p.connectedTo(sources, true, false))
        throw MelError("setAttr: the attribute '" + path + "' is connected and cannot be set.");
    const Attribute* a = attrOf(p);
    if (a && !a->writable) throw MelError("setAttr: the attribute '" + path + "' is not writable.");
}

// Sets a plug to a whole data object and records the undo step. The undo entry keeps its own
// copies of the plug and both data handles, since the caller's go away with the command.
void setData(MelInterpreter& interp, const MPlug& plug, const MObject& data, const std::string& path)
{
    // The old data has to be fetched before the set, as it is what undo puts back.
    MObject old;
    plug.getValue(old);
    MPlug p = plug;
    MObject value = data;
    // A refused set throws before anything is recorded, so a failed command leaves no undo entry
    // from here.
    if (!p.setValue(value)) throw MelError("setAttr: '" + path + "' does not take that type of data");
    if (interp.recordingUndo())
        interp.recordUndo(std::make_unique<MelLambdaUndo>([p, old]() mutable { p.setValue(old); },
                                                          [p, value]() mutable { p.setValue(value); }));
}

void setLock(MelInterpreter& interp, const MPlug& plug, bool on)
{
    const bool was = plug.isLocked();
    MPlug p = plug;
    p.setLocked(on);
    // Locking a plug that is already locked changes nothing and so adds no undo step.
    if (interp.recordingUndo() && was != on)
        interp.recordUndo(std::make_unique<MelLambdaUndo>([p, was]() mutable { p.setLocked(was); },
                                                          [p, on]() mutable { p.setLocked(on); }));
}

// Sets the plug from total values, fetched by index through value, a callable passed as a template
// parameter so that it needs no wrapper. The data words build one data object for setData; numeric
// words and an empty type go on to the leaves. The caller guarantees at least one value, which
// both value(0) and the unsigned total - 1 rely on.
template <class Value>
void setValues(MelInterpreter& interp, const MPlug& plug, const std::string& pathText, const std::string& type,
               size_t total, const Value& value)
{
    // The numeric words only choose the path. How many values are needed and how they convert
    // comes from the attribute, so -type double3 on a scalar plug is still refused for its count.
    if (!type.empty() && type != "double" && type != "float" && type != "long" && type != "short" && type != "bool" &&
        type != "double2" && type != "double3" && type != "float2" && type != "float3" && type != "long2" &&
        type != "long3" && type != "short2" && type != "short3") {
        if (type == "string") {
            if (total != 1) throw MelError("setAttr: -type string takes one value");
            MFnStringData fn;
            setData(interp, plug, fn.create(MString(value(0).asString())), pathText);
        } else if (type == "doubleArray" || type == "Int32Array" || type == "stringArray") {
            // The count comes first, then the elements.
            const double count = numberArg(value(0), pathText);
            // "3 1 2 3" gives total 4 and count 3, which agree; a lone 0 makes an empty array.
            // Comparing as doubles avoids casting an odd count to an integer, and writing the test
            // as a negated equality makes a NaN count fail too.
            if (!(count == static_cast<double>(total - 1)))
                throw MelError("setAttr: -type " + type + " needs the element count followed by that many values");
            MObject data;
            if (type == "doubleArray") {
                MDoubleArray a;
                for (size_t k = 1; k < total; ++k)
                    a.append(numberArg(value(k), pathText));
                data = MFnDoubleArrayData().create(a);
            } else if (type == "Int32Array") {
                MIntArray a;
                for (size_t k = 1; k < total; ++k) {
                    const double d = numberArg(value(k), pathText);
                    // NaN has no integer form, so it is stopped before wholeNumber. Nothing has
                    // been set yet, and the plug keeps its old array.
                    if (std::isnan(d)) throw MelError("setAttr: NaN is not a whole number for " + pathText);
                    a.append(dg::wholeNumber<int>(d));
                }
                data = MFnIntArrayData().create(a);
            } else {
                MStringArray a;
                for (size_t k = 1; k < total; ++k)
                    a.append(MString(value(k).asString()));
                data = MFnStringArrayData().create(a);
            }
            setData(interp, plug, data, pathText);
        } else if (type == "vectorArray" || type == "pointArray") {
            // The count, then three numbers for each vector or four for each point.
            const size_t width = type == "vectorArray" ? 3 : 4;
            const double count = numberArg(value(0), pathText);
            // For two vectors the call carries 7 values: the count 2 and then 6 numbers, and 2 * 3
            // equals 7 - 1. As above, the negated equality also turns away NaN.
            if (!(count * static_cast<double>(width) == static_cast<double>(total - 1)))
                throw MelError("setAttr: -type " + type + " needs the element count followed by " +
                               std::to_string(width) + " numbers for each element");
            // Finds component j of element e, with 1 added to step over the count. For vectors, e
            // = 1 and j = 2 gives 1 + 3 + 2 = 6, the last of the seven values.
            auto at = [&](size_t e, size_t j) { return numberArg(value(1 + e * width + j), pathText); };
            MObject data;
            if (width == 3) {
                MVectorArray a;
                for (size_t e = 0; e < static_cast<size_t>(count); ++e)
                    a.append(MVector(at(e, 0), at(e, 1), at(e, 2)));
                data = MFnVectorArrayData().create(a);
            } else {
                MPointArray a;
                for (size_t e = 0; e < static_cast<size_t>(count); ++e)
                    a.append(MPoint(at(e, 0), at(e, 1), at(e, 2), at(e, 3)));
                data = MFnPointArrayData().create(a);
            }
            setData(interp, plug, data, pathText);
        } else if (type == "matrix") {
            if (total != 16) throw MelError("setAttr: -type matrix takes 16 values");
            double m[4][4];
            for (size_t k = 0; k < 16; ++k)
                m[k / 4][k % 4] = numberArg(value(k), pathText);
            setData(interp, plug, MFnMatrixData().create(MMatrix(m)), pathText);
        } else {
            throw MelError("setAttr: data type \"" + type + "\" is not supported");
        }
        return;
    }

    MPlug leaves[16];
    // The limit of 16 matches leaves here and old and wanted below; raise all of them together.
    const int n = numericLeaves(plug, leaves, 16);
    if (n < 0) throw MelError("setAttr: '" + pathText + "' needs -type for its data");
    // Too few or too many values are both refused, so a double3 given two values reports that it
    // takes 3, not 2.
    if (static_cast<size_t>(n) != total)
        throw MelError("setAttr: '" + pathText + "' takes " + std::to_string(n) + " value" + (n == 1 ? "" : "s") +
                       ", not " + std::to_string(total));
    double old[16];
    double wanted[16];
    const bool undo = interp.recordingUndo();
    // Every value is read and checked before any is set: a refused one leaves the plug as it was.
    for (int k = 0; k < n; ++k) {
        const Attribute* a = attrOf(leaves[k]);
        const MelValue& v = value(static_cast<size_t>(k));
        double d;
        bool b;
        if (v.isNumber()) d = v.asFloat();
        else if (a->numericType == MFnNumericData::kBoolean && asBoolWord(v, b)) d = b ? 1.0 : 0.0;
        else d = numberArg(v, pathText);
        // The conversion uses each leaf's own unit, so the children of one compound may differ.
        // The check that follows looks at the internal value, which is what the plug will be
        // given.
        wanted[k] = toInternal(a, d);
        if (!dg::takesNumber(a, wanted[k]))
            throw MelError("setAttr: '" + std::string(leaves[k].name().asChar()) +
                           "' holds whole numbers: NaN is refused");
    }
    for (int k = 0; k < n; ++k) {
        // The old value is read in internal units and goes back without conversion on undo.
        if (undo) leaves[k].getValue(old[k]);
        if (!leaves[k].setValue(wanted[k])) throw MelError("setAttr: cannot set '" + pathText + "'");
    }
    if (undo) {
        std::vector<std::pair<MPlug, double>> before, after;
        for (int k = 0; k < n; ++k) {
            double now;
            // Redo uses the value read back from the plug instead of the wanted one, because an
            // attribute may store something other than what it was given, as a whole-number type
            // does with a fraction.
            leaves[k].getValue(now);
            before.emplace_back(leaves[k], old[k]);
            after.emplace_back(leaves[k], now);
        }
        // The list is taken by value because the captured lists are const inside the undo lambdas,
        // while setting a plug needs one that can be changed. Each undo or redo thus works on a
        // fresh copy.
        auto apply = [](std::vector<std::pair<MPlug, double>> vals) {
            for (auto& pv : vals)
                pv.first.setValue(pv.second);
        };
        interp.recordUndo(std::make_unique<MelLambdaUndo>([apply, before] { apply(before); },
                                                          [apply, after] { apply(after); }));
    }
}

// Flags may stand anywhere among the words; the first word that is neither a flag nor a flag's
// argument is the attribute path, and the rest are values in order.
MelValue setAttrCommand(MelCall& c)
{
    // The hot path of scripts that key thousands of values: no syntax object, no allocation
    // for the plain "setAttr node.attr v [v v]" form.
    const MelArgList& args = c.args;
    const MelValue* lock = nullptr;
    std::string type;
    const MelArg* path = nullptr;
    // These point into the call's own arguments and are good only while the command runs. Sixteen
    // slots are enough for a full matrix without touching the vector.
    const MelValue* values[16];
    size_t nValues = 0;
    std::vector<const MelValue*> more; // values past the sixteenth (data arrays)
    for (size_t k = 0; k < args.size(); ++k) {
        const MelArg& a = args[k];
        if (a.flag) {
            const std::string& f = a.value.s();
            // A flag with an argument has to swallow the next word here. Otherwise in "-k true
            // node.tx 5" the word true would be taken for the path.
            const bool takesArg = f == "-l" || f == "-lock" || f == "-type" || f == "-typ" || f == "-k" ||
                                  f == "-keyable" || f == "-cb" || f == "-channelBox";
            if (!takesArg && f != "-clamp") throw MelError("setAttr: invalid flag " + f);
            if (!takesArg) continue;
            if (k + 1 >= args.size()) throw MelError("setAttr: flag " + f + " needs an argument");
            // Moving k on makes the loop skip the argument on its next turn.
            const MelValue& v = args[++k].value;
            if (f == "-l" || f == "-lock") lock = &v;
            else if (f == "-type" || f == "-typ") type = v.asString();
            continue;
        }
        if (!path) {
            path = &a;
            continue;
        }
        if (nValues < 16) values[nValues++] = &a.value;
        else more.push_back(&a.value);
    }
    if (!path) throw MelError("setAttr: no attribute given");
    const std::string& pathText = path->value.type() == MelType::String ? path->value.s() : path->value.asString();
    MPlug plug = plugByName(pathText);
    const size_t total = nValues + more.size();
    // Joins the two stores into one index range: 0 to 15 come from values, and 16 is more[0].
    auto value = [&](size_t k) -> const MelValue& { return k < nValues ? *values[k] : *more[k - nValues]; };

    // With values as well, -l false unlocks before they are set and -l true locks after.
    bool lockOn = false;
    if (lock) {
        if (!asBoolWord(*lock, lockOn)) throw MelError("setAttr: -l needs true or false");
        // With no values, the lock change is the whole command, in either direction. With values,
        // only an unlock is done now; a lock waits, or checkWritable would refuse the very values
        // that came with it.
        if (total == 0 || !lockOn) {
            setLock(c.interp, plug, lockOn);
            if (total == 0) return MelValue();
        }
    }
    if (total == 0) throw MelError("setAttr: no value given for " + pathText);
    // Must follow the unlock above. A plug that was locked beforehand is still refused when the
    // call says -l true with values, since nothing has unlocked it.
    checkWritable(plug, pathText);
    setValues(c.interp, plug, pathText, type, total, value);
    // Reached only if the values went in; a throw from setValues leaves the plug unlocked. When
    // the lock state changes, this is an undo step of its own, recorded after the one for the
    // values.
    if (lock && lockOn) setLock(c.interp, plug, true);
    return MelValue();
}

// Answers one question about one plug. The lock and size queries return before the evaluation and
// so never start a compute; -type and plain reads both come after it.
MelValue getAttrCommand(MelCall& c)
{
    MSyntax syntax;
    syntax.addFlag("-l", "-lock");
    syntax.addFlag("-typ", "-type");
    syntax.addFlag("-s", "-size");
    syntax.setObjectType(MSyntax::kStringObjects, 1, 1);
    MelCommandArgs args(c, syntax);
    MPlug plug = plugByName(args.object(0));
    if (args.has("-l")) return MelValue(plug.isLocked() ? 1 : 0);
    if (args.has("-s")) return MelValue(static_cast<int>(plug.numElements()));
    // Reading brings the plug up to date: this is how scripts force a compute. A compute on the
    // way that fails makes the read fail, so that catch sees it.
    const uint64_t failuresBefore = Graph::instance().computeFailures();
    Graph::instance().evaluate(plug);
    if (Graph::instance().computeFailures() != failuresBefore)
        throw MelError("getAttr: computing '" + args.object(0) + "' failed");
    const Attribute* a = attrOf(plug);
    if (args.has("-typ")) {
        // A plug without a known attribute gives an empty type word, whereas reading its value is
        // an error further down.
        if (!a) return MelValue(std::string());
        if (a->kind == AttrKind::Typed) {
            // These seven words are the ones setAttr -type and addAttr -dt take, so a script can
            // pass the answer on. Other data is reported simply as "data".
            switch (a->dataType) {
            case MFnData::kString: return MelValue("string");
            case MFnData::kDoubleArray: return MelValue("doubleArray");
            case MFnData::kIntArray: return MelValue("Int32Array");
            case MFnData::kStringArray: return MelValue("stringArray");
            case MFnData::kMatrix: return MelValue("matrix");
            case MFnData::kVectorArray: return MelValue("vectorArray");
            case MFnData::kPointArray: return MelValue("pointArray");
            default: return MelValue("data");
            }
        }
        if (a->kind == AttrKind::Message) return MelValue("message");
        if (a->kind == AttrKind::Compound) return MelValue("compound");
        if (a->kind == AttrKind::Numeric && a->components > 1) return MelValue(numericTypeName(a->numericType));
        if (a->kind == AttrKind::Enum) return MelValue("enum");
        if (a->kind == AttrKind::Unit) return MelValue(a->unit == UnitKind::Distance ? "doubleLinear" : a->unit == UnitKind::Angle ? "doubleAngle" : "time");
        // A single numeric is reported by family, not by exact width: short and byte come back as
        // "long" and float as "double". Only bool keeps its own word.
        return MelValue(isIntegral(a) ? (a->numericType == MFnNumericData::kBoolean ? "bool" : "long") : "double");
    }
    if (!a) throw MelError("getAttr: '" + args.object(0) + "' has no value");
    // A read that fails is the command's failure, so that catch sees it.
    auto readOk = [&](MStatus status) {
        if (!status) throw MelError("getAttr: cannot read '" + args.object(0) + "'");
    };
    MPlug leaves[16];
    const int n = numericLeaves(plug, leaves, 16);
    // Comparing with the plug itself tells a scalar from a compound that has just one child. The
    // scalar returns a plain number, the compound an array of one.
    if (n == 1 && leaves[0] == plug) {
        double v = 0.0;
        readOk(plug.getValue(v));
        // Whole numbers and enums skip the unit conversion and come back as int, so that MEL sees
        // them as integers.
        if (isIntegral(a)) return MelValue(dg::wholeNumber<int>(v));
        return MelValue(toUi(a, v));
    }
    if (n > 0) {
        // Several leaves come back as floats even when they are whole numbers, because a MEL array
        // holds one type. Each leaf is converted with its own unit.
        MelValue::FloatArray out;
        for (int k = 0; k < n; ++k) {
            double v = 0.0;
            readOk(leaves[k].getValue(v));
            out.push_back(toUi(attrOf(leaves[k]), v));
        }
        return MelValue(std::move(out));
    }
    if (a->kind == AttrKind::Typed || a->kind == AttrKind::Matrix || a->kind == AttrKind::Generic) {
        MObject data;
        readOk(plug.getValue(data));
        // No data stored is not a failure: the command returns an empty value, and catch sees
        // nothing.
        if (data.isNull()) return MelValue();
        // From here the form is chosen by what the data object is, not by what the attribute
        // declares, so generic attributes are handled by the same tests.
        if (data.hasFn(MFn::kStringData)) return MelValue(MFnStringData(data).string().str());
        if (data.hasFn(MFn::kDoubleArrayData)) {
            MDoubleArray arr = MFnDoubleArrayData(data).array();
            MelValue::FloatArray out;
            for (unsigned k = 0; k < arr.length(); ++k)
                out.push_back(arr[k]);
            return MelValue(std::move(out));
        }
        if (data.hasFn(MFn::kIntArrayData)) {
            MIntArray arr = MFnIntArrayData(data).array();
            MelValue::IntArray out;
            for (unsigned k = 0; k < arr.length(); ++k)
                out.push_back(arr[k]);
            return MelValue(std::move(out));
        }
        if (data.hasFn(MFn::kStringArrayData)) {
            MStringArray arr = MFnStringArrayData(data).array();
            MelValue::StringArray out;
            for (unsigned k = 0; k < arr.length(); ++k)
                out.push_back(arr[k].str());
            return MelValue(std::move(out));
        }
        if (data.hasFn(MFn::kVectorArrayData)) {
            MVectorArray arr = MFnVectorArrayData(data).array();
            MelValue::FloatArray out;
            // Vectors are flattened: two of them give six floats with no count in front. setAttr
            // -type vectorArray wants the count first, so a script has to add it when writing the
            // result back.
            for (unsigned k = 0; k < arr.length(); ++k)
                out.insert(out.end(), {arr[k].x, arr[k].y, arr[k].z});
            return MelValue(std::move(out));
        }
        if (data.hasFn(MFn::kPointArrayData)) {
            MPointArray arr = MFnPointArrayData(data).array();
            MelValue::FloatArray out;
            for (unsigned k = 0; k < arr.length(); ++k)
                out.insert(out.end(), {arr[k].x, arr[k].y, arr[k].z, arr[k].w});
            return MelValue(std::move(out));
        }
        if (data.hasFn(MFn::kMatrixData)) {
            const MMatrix& m = MFnMatrixData(data).matrix();
            MelValue::FloatArray out;
            // Row by row, the order in which setAttr -type matrix takes its sixteen values.
            for (int r = 0; r < 4; ++r)
                for (int k = 0; k < 4; ++k)
                    out.push_back(m(r, k));
            return MelValue(std::move(out));
        }
        // Plug-in data and geometry have no MEL form; the read still brought them up to date.
        return MelValue();
    }
    // Reached by plugs with no value to show, such as message attributes and compounds that do not
    // flatten to numbers. The evaluation above has still been done for them.
    return MelValue();
}

// Adds a dynamic attribute to the named node, or to the first selected one. Names and node are
// checked before anything is created, so those errors leave the node untouched.
MelValue addAttrCommand(MelCall& c)
{
    MSyntax syntax;
    syntax.addFlag("-ln", "-longName", MSyntax::kString);
    syntax.addFlag("-sn", "-shortName", MSyntax::kString);
    syntax.addFlag("-at", "-attributeType", MSyntax::kString);
    syntax.addFlag("-dt", "-dataType", MSyntax::kString);
    syntax.addFlag("-dv", "-defaultValue", MSyntax::kDouble);
    syntax.addFlag("-min", "-minValue", MSyntax::kDouble);
    syntax.addFlag("-max", "-maxValue", MSyntax::kDouble);
    syntax.addFlag("-k", "-keyable", MSyntax::kBoolean);
    syntax.addFlag("-m", "-multi");
    syntax.setObjectType(MSyntax::kStringObjects, 0, 1);
    MelCommandArgs args(c, syntax);
    if (!args.has("-ln")) throw MelError("addAttr: -ln (the long name) is needed");
    const std::string ln = args.text("-ln");
    // Without -sn the short name equals the long one, and both go through the same checks.
    const std::string sn = args.has("-sn") ? args.text("-sn") : ln;
    if (!Graph::validName(ln) || !Graph::validName(sn)) throw MelError("addAttr: \"" + ln + "\" is not a valid attribute name");
    MObject node;
    if (args.objectCount()) {
        node = melNodeByName(args.object(0));
    } else {
        MSelectionList sel;
        MGlobal::getActiveSelectionList(sel);
        if (sel.isEmpty()) throw MelError("addAttr: no object given and nothing selected");
        sel.getDependNode(0, node);
    }
    MFnDependencyNode fn(node);
    // Either name may clash with an existing attribute, so both are looked up.
    if (fn.hasAttribute(MString(ln)) || fn.hasAttribute(MString(sn)))
        throw MelError("addAttr: " + melNodeName(node) + " already has an attribute named " + ln);
    MStatus st;
    MObject attr;
    // -dt wins when -at is given as well; with neither, the attribute is a double.
    if (args.has("-dt")) {
        const std::string dt = args.text("-dt");
        MFnData::Type t;
        if (dt == "doubleArray") t = MFnData::kDoubleArray;
        else if (dt == "Int32Array") t = MFnData::kIntArray;
        else if (dt == "string") t = MFnData::kString;
        else if (dt == "stringArray") t = MFnData::kStringArray;
        else if (dt == "vectorArray") t = MFnData::kVectorArray;
        else if (dt == "pointArray") t = MFnData::kPointArray;
        else if (dt == "matrix") t = MFnData::kMatrix;
        else if (dt == "mesh") t = MFnData::kMesh;
        else if (dt == "componentList") t = MFnData::kComponentList;
        else throw MelError("addAttr: data type \"" + dt + "\" is not supported");
        MFnTypedAttribute ta;
        attr = ta.create(MString(ln), MString(sn), t, &st);
    } else {
        const std::string at = args.has("-at") ? args.text("-at") : "double";
        if (at == "message") {
            MFnMessageAttribute ma;
            attr = ma.create(MString(ln), MString(sn), &st);
        } else if (at == "doubleLinear" || at == "doubleAngle" || at == "time") {
            MFnUnitAttribute ua;
            attr = ua.create(MString(ln), MString(sn),
                             at == "doubleLinear" ? MFnUnitAttribute::kDistance
                             : at == "doubleAngle" ? MFnUnitAttribute::kAngle : MFnUnitAttribute::kTime,
                             0.0, &st);
        } else if (at == "enum") {
            MFnEnumAttribute ea;
            attr = ea.create(MString(ln), MString(sn), 0, &st);
        } else {
            MFnNumericData::Type t;
            if (at == "double") t = MFnNumericData::kDouble;
            else if (at == "float") t = MFnNumericData::kFloat;
            else if (at == "long") t = MFnNumericData::kLong;
            else if (at == "short") t = MFnNumericData::kShort;
            else if (at == "byte") t = MFnNumericData::kByte;
            else if (at == "bool") t = MFnNumericData::kBoolean;
            else throw MelError("addAttr: attribute type \"" + at + "\" is not supported");
            MFnNumericAttribute na;
            attr = na.create(MString(ln), MString(sn), t, args.has("-dv") ? args.number("-dv") : 0.0, &st);
            // Each of these settings is guarded by st, because after a failed create the function
            // set has no attribute to work on. The error itself is thrown once, below, for every
            // kind.
            if (st && args.has("-min")) na.setMin(args.number("-min"));
            if (st && args.has("-max")) na.setMax(args.number("-max"));
            if (st && args.has("-k")) na.setKeyable(args.boolean("-k"));
        }
    }
    if (!st || attr.isNull()) throw MelError("addAttr: cannot create the attribute " + ln);
    // Done before the attribute is added, so that the node receives it as an array from the start.
    if (args.has("-m")) MFnAttribute(attr).setArray(true);
    st = fn.addAttribute(attr);
    if (!st) throw MelError("addAttr: cannot add " + ln + " to " + melNodeName(node));
    if (c.interp.recordingUndo())
        c.interp.recordUndo(std::make_unique<MelLambdaUndo>(
            [node, attr] {
                // The node is looked up when undo runs, not when it is recorded, and a null result
                // is skipped. Redo adds the same attribute object again instead of making a new
                // one.
                kx::dg::Node* n = kx::dg::nodeOf(node);
                if (n) n->removeDynamicAttribute(kx::dg::attributeOf(attr));
            },
            [node, attr] { MFnDependencyNode(node).addAttribute(attr); }));
    return MelValue();
}

// Connects two plugs, and with -f replaces whatever drove the destination. Every refusal comes
// before the graph is changed.
MelValue connectAttrCommand(MelCall& c)
{
    MSyntax syntax;
    syntax.addFlag("-f", "-force");
    syntax.addFlag("-na", "-nextAvailable");
    syntax.setObjectType(MSyntax::kStringObjects, 2, 2);
    MelCommandArgs args(c, syntax);
    MPlug src = plugByName(args.object(0));
    MPlug dst = plugByName(args.object(1));
    MPlug previous;
    MPlugArray in;
    // Stays null when nothing drives the destination. It is kept for the two tests below and for
    // undo, which has to put a replaced connection back.
    if (dst.connectedTo(in, true, false) && in.length()) previous = in[0];
    // Tested before -f is looked at, so repeating an existing connection is an error even when
    // forced.
    if (!previous.isNull() && previous == src)
        throw MelError("connectAttr: " + args.object(0) + " is already connected to " + args.object(1));
    if (!previous.isNull() && !args.has("-f"))
        throw MelError("connectAttr: " + args.object(1) + " already has an incoming connection (from " +
                       previous.name().str() + "); use -f to replace it");
    if (dst.isLocked()) throw MelError("connectAttr: " + args.object(1) + " is locked");
    // Has to be asked before connecting: afterwards an array element that the connection created
    // would look like one that had been there all along, and undo would leave it behind.
    const MPlug addedSrc = kx::dg::missingElement(src);
    const MPlug addedDst = kx::dg::missingElement(dst);
    MStatus st = Graph::instance().connect(src, dst, args.has("-f"));
    if (!st) throw MelError("connectAttr: cannot connect " + args.object(0) + " to " + args.object(1));
    if (c.interp.recordingUndo())
        c.interp.recordUndo(std::make_unique<MelLambdaUndo>(
            [src, dst, previous, addedSrc, addedDst] {
                // The order matters: the new connection goes first to free the destination, then
                // the old source returns, and only then are added elements dropped, when this
                // connection no longer uses them.
                Graph::instance().disconnect(src, dst);
                if (!previous.isNull()) Graph::instance().connect(previous, dst);
                // Array elements the connection added go with it.
                kx::dg::dropAddedElement(addedDst);
                kx::dg::dropAddedElement(addedSrc);
            },
            [src, dst] { Graph::instance().connect(src, dst, true); }));
    return MelValue(src.name().str() + " " + dst.name().str());
}

// No test is made beforehand: the graph's own status tells whether the two plugs were connected,
// and undo is recorded only after a real disconnection.
MelValue disconnectAttrCommand(MelCall& c)
{
    MSyntax syntax;
    syntax.setObjectType(MSyntax::kStringObjects, 2, 2);
    MelCommandArgs args(c, syntax);
    MPlug src = plugByName(args.object(0));
    MPlug dst = plugByName(args.object(1));
    MStatus st = Graph::instance().disconnect(src, dst);
    if (!st) throw MelError("disconnectAttr: " + args.object(0) + " is not connected to " + args.object(1));
    if (c.interp.recordingUndo())
        c.interp.recordUndo(
            std::make_unique<MelLambdaUndo>([src, dst] { Graph::instance().restoreConnection(src, dst); },
                                            [src, dst] { Graph::instance().disconnect(src, dst); }));
    return MelValue();
}

// Lists what is connected to each given plug or node, as node names by default or plug names with
// -p. All objects add to one result list, in the order given.
MelValue listConnectionsCommand(MelCall& c)
{
    MSyntax syntax;
    syntax.addFlag("-s", "-source", MSyntax::kBoolean);
    syntax.addFlag("-d", "-destination", MSyntax::kBoolean);
    syntax.addFlag("-p", "-plugs", MSyntax::kBoolean);
    syntax.addFlag("-c", "-connections", MSyntax::kBoolean);
    syntax.addFlag("-t", "-type", MSyntax::kString);
    syntax.setObjectType(MSyntax::kStringObjects, 1);
    MelCommandArgs args(c, syntax);
    // Both directions are on unless switched off, so -s false leaves destinations only and -d
    // false leaves sources only.
    const bool wantSrc = args.has("-s") ? args.boolean("-s") : true;
    const bool wantDst = args.has("-d") ? args.boolean("-d") : true;
    const bool plugs = args.has("-p") && args.boolean("-p");
    const bool pairs = args.has("-c") && args.boolean("-c");
    const std::string type = args.has("-t") ? args.text("-t") : std::string();
    MelValue::StringArray out;
    // Filters one connection and adds it to the result. own is the end on the object asked about
    // and other the far end; the type filter looks at the far node only.
    auto accept = [&](const MPlug& own, const MPlug& other) {
        const kx::dg::Node* n = kx::dg::nodeOf(other.node());
        if (!type.empty()) {
            bool ok = false;
            // Walks up the parent types, so -t with a base type also accepts nodes of types
            // derived from it. A far end without a node fails any type filter.
            for (const kx::dg::NodeType* t = n ? n->type : nullptr; t; t = t->parent)
                ok = ok || t->name == type;
            if (!ok) return;
        }
        std::string otherName = plugs ? other.name().str() : (n ? n->name : std::string());
        // Pairs are never thinned out, so the list keeps alternating own plug and far end. Two
        // connections to the same node give four entries here.
        if (pairs) {
            out.push_back(own.name().str());
            out.push_back(otherName);
        } else if (plugs || std::find(out.begin(), out.end(), otherName) == out.end()) {
            out.push_back(otherName);
        }
    };
    for (size_t k = 0; k < args.objectCount(); ++k) {
        const std::string name = args.object(k);
        if (name.find('.') != std::string::npos) {
            MPlug p = plugByName(name);
            MPlugArray others;
            // Sources are listed before destinations for a single plug; for a whole node the order
            // is that of the graph's connection list.
            if (wantSrc && p.connectedTo(others, true, false))
                for (unsigned j = 0; j < others.length(); ++j)
                    accept(p, others[j]);
            if (wantDst && p.connectedTo(others, false, true))
                for (unsigned j = 0; j < others.length(); ++j)
                    accept(p, others[j]);
            continue;
        }
        MObject node = melNodeByName(name);
        for (const auto& pp : Graph::instance().connections(node)) {
            // Two separate tests, not an else: a connection from a node to itself matches both and
            // is handed to accept once from each side.
            if (wantSrc && pp.dst.node() == node) accept(pp.dst, pp.src);
            if (wantDst && pp.src.node() == node) accept(pp.src, pp.dst);
        }
    }
    return MelValue(std::move(out));
}

// Constructing these objects at program start registers the commands, so no function here has to
// be called for it. A new command needs its own entry in this table.
const MelCommandRegistration registrations[] = {
    MelCommandRegistration(hostCommand("setAttr", setAttrCommand)),
    MelCommandRegistration(hostCommand("getAttr", getAttrCommand)),
    MelCommandRegistration(hostCommand("addAttr", addAttrCommand)),
    MelCommandRegistration(hostCommand("connectAttr", connectAttrCommand)),
    MelCommandRegistration(hostCommand("disconnectAttr", disconnectAttrCommand)),
    MelCommandRegistration(hostCommand("listConnections", listConnectionsCommand)),
};

} // namespace

} // namespace kx::mel
