/*
 * Runs MEL for plug-ins and keeps the active selection. The executeCommand() overloads go through
 * run(), which hands the text to MelHost, and then turn the MelValue into the caller's type; a
 * failed command returns before result is touched. The selection is one list for the whole
 * process, held by activeList(), and selectCommand() is where the adjustment modes are applied.
 * Messages go to the interpreter.
 */
#include <maya/MGlobal.h>

#include <maya/MDoubleArray.h>
#include <maya/MIntArray.h>
#include <maya/MSelectionList.h>
#include <maya/MStringArray.h>

#include "mel/MelHost.h"

#include <cmath>

using kx::mel::MelHost;
using kx::mel::MelType;
using kx::mel::MelValue;

namespace {

MSelectionList& activeList()
{
    static MSelectionList list;
    return list;
}

MStatus run(const MString& command, bool undo, MelValue* result)
{
    kx::mel::MelRunResult r = MelHost::instance().run(command.str(), undo);
    // The value is handed over even when the command failed, so callers test the status first.
    if (result) *result = std::move(r.value);
    return r.ok ? MS::kSuccess : MS::kFailure;
}

bool numeric(const MelValue& v, double& out)
{
    switch (v.type()) {
    case MelType::Int:
    case MelType::Float: out = v.asFloat(); return true;
    case MelType::String: {
        const char* p = v.s().c_str();
        char* end = nullptr;
        out = std::strtod(p, &end);
        // The whole text must be a number: "1.5" passes, "" and "1.5cm" do not. strtod also takes
        // "nan" and "inf", which the integer callers filter out.
        return *p && *end == '\0';
    }
    default:
        // A one-item array counts as its item, so a command that returns {5} can fill an int;
        // empty or longer arrays fail.
        if (v.isArray() && v.arraySize() == 1) return numeric(v.element(0), out);
        return false;
    }
}

} // namespace

MStatus MGlobal::executeCommand(const MString& command, bool, bool undoEnabled)
{
    return run(command, undoEnabled, nullptr);
}

MStatus MGlobal::executeCommand(const MString& command, int& result, bool, bool undoEnabled)
{
    MelValue v;
    MStatus st = run(command, undoEnabled, &v);
    double d;
    if (!st) return st;
    // numeric() has to succeed before d is read. NaN needs its own test because it compares false
    // against the limit. The cast then drops a fraction: 2.9 becomes 2.
    if (!numeric(v, d) || std::isnan(d) || std::fabs(d) > 2147483647.0) return MS::kFailure;
    result = static_cast<int>(d);
    return MS::kSuccess;
}

MStatus MGlobal::executeCommand(const MString& command, double& result, bool, bool undoEnabled)
{
    MelValue v;
    MStatus st = run(command, undoEnabled, &v);
    double d;
    if (!st) return st;
    if (!numeric(v, d)) return MS::kFailure;
    result = d;
    return MS::kSuccess;
}

MStatus MGlobal::executeCommand(const MString& command, MString& result, bool, bool undoEnabled)
{
    MelValue v;
    MStatus st = run(command, undoEnabled, &v);
    if (!st) return st;
    if (v.isArray()) {
        // A list result reads as its items separated by blanks.
        std::string text;
        for (const auto& s : v.asStringArray())
            text += (text.empty() ? "" : " ") + s;
        result = MString(text);
    } else {
        result = MString(v.asString());
    }
    return MS::kSuccess;
}

MStatus MGlobal::executeCommand(const MString& command, MStringArray& result, bool, bool undoEnabled)
{
    MelValue v;
    MStatus st = run(command, undoEnabled, &v);
    if (!st) return st;
    result.clear();
    for (auto& s : v.asStringArray())
        result.append(MString(std::move(s)));
    return MS::kSuccess;
}

MStatus MGlobal::executeCommand(const MString& command, MIntArray& result, bool, bool undoEnabled)
{
    MelValue v;
    MStatus st = run(command, undoEnabled, &v);
    if (!st) return st;
    result.clear();
    // A command without a result gives an empty array, and a single value gives an array of one.
    if (v.isVoid()) return MS::kSuccess;
    const size_t n = v.isArray() ? v.arraySize() : 1;
    for (size_t k = 0; k < n; ++k) {
        double d;
        // One item that does not convert fails the whole call, with the items before it already in
        // result.
        if (!numeric(v.isArray() ? v.element(k) : v, d) || std::isnan(d) || std::fabs(d) > 2147483647.0)
            return MS::kFailure;
        result.append(static_cast<int>(d));
    }
    return MS::kSuccess;
}

MStatus MGlobal::executeCommand(const MString& command, MDoubleArray& result, bool, bool undoEnabled)
{
    MelValue v;
    MStatus st = run(command, undoEnabled, &v);
    if (!st) return st;
    result.clear();
    if (v.isVoid()) return MS::kSuccess;
    const size_t n = v.isArray() ? v.arraySize() : 1;
    for (size_t k = 0; k < n; ++k) {
        double d;
        if (!numeric(v.isArray() ? v.element(k) : v, d)) return MS::kFailure;
        result.append(d);
    }
    return MS::kSuccess;
}

MStatus MGlobal::sourceFile(const MString& fileName)
{
    // Turns a MelError into a reported message and a failed status, so that it does not escape
    // into the caller.
    try {
        MelHost::instance().interp().sourceScript(fileName.str());
    } catch (const kx::mel::MelError& err) {
        MelHost::instance().interp().error(err.what());
        return MS::kFailure;
    }
    return MS::kSuccess;
}

void MGlobal::displayInfo(const MString& text) { MelHost::instance().interp().info(text.str()); }
void MGlobal::displayWarning(const MString& text) { MelHost::instance().interp().warning(text.str()); }
void MGlobal::displayError(const MString& text) { MelHost::instance().interp().error(text.str()); }

MStatus MGlobal::getActiveSelectionList(MSelectionList& dest, bool)
{
    // Nodes may have been deleted since they were selected, so they are dropped before the list is
    // handed out.
    activeList().dropDeleted();
    dest = activeList();
    return MS::kSuccess;
}

MStatus MGlobal::setActiveSelectionList(const MSelectionList& src, ListAdjustment mode)
{
    return selectCommand(src, mode);
}

MStatus MGlobal::selectCommand(const MSelectionList& src, ListAdjustment mode)
{
    MSelectionList& list = activeList();
    list.dropDeleted();
    switch (mode) {
    case kReplaceList: list = src; break;
    case kAddToList: list.merge(src); break;
    case kXORWithList: list.merge(src, MSelectionList::kXORWithList); break;
    case kRemoveFromList: list.merge(src, MSelectionList::kRemoveFromList); break;
    // Builds the new order in a copy: with a b active and b c given, head starts as b c, gains a,
    // and the selection becomes b c a.
    case kAddToHeadOfList: {
        MSelectionList head = src;
        head.merge(list);
        list = head;
        break;
    }
    }
    // src can itself hold deleted nodes, so the list is pruned again after the change.
    list.dropDeleted();
    return MS::kSuccess;
}

MStatus MGlobal::selectByName(const MString& name, ListAdjustment mode)
{
    MSelectionList src;
    MStatus st = src.add(name);
    // A name that matches nothing returns here and leaves the active selection as it was, even
    // with kReplaceList.
    if (!st) return st;
    return selectCommand(src, mode);
}

MStatus MGlobal::clearSelectionList()
{
    activeList().clear();
    return MS::kSuccess;
}

MGlobal::MMayaState MGlobal::mayaState(MStatus* status)
{
    if (status) *status = MS::kSuccess;
    return kBatch;
}

MString MGlobal::mayaVersion() { return MString("2011"); }

int MGlobal::apiVersion() { return MAYA_API_VERSION; }
