/*
 * Keeps one call's globals in step with its modifiers. keepGlobal notes a global before the call
 * touches it, finish() reads it again or rolls the call back through undoIt(), and undo and redo
 * write those values once the steps have run.
 */
#include "commands/UndoableCommand.h"

#include "commands/SceneLookup.h"

#include <maya/MGlobal.h>

namespace kx::commands {

MString UndoableCommand::readGlobal(const MString& name)
{
    MString text;
    MGlobal::executeCommand("global string " + name + "; " + name, text, false, false);
    return text;
}

void UndoableCommand::writeGlobal(const MString& name, const MString& value)
{
    MGlobal::executeCommand("global string " + name + "; " + name + " = " + melQuoted(value), false, false);
}

void UndoableCommand::keepGlobal(const char* name)
{
    const MString text = readGlobal(name);
    // A name kept twice keeps its first entry, so the value from before the call survives a second
    // keepGlobal.
    for (Global& kept : globals_)
        if (kept.name == name) return;
    globals_.push_back({MString(name), text, text});
}

MStatus UndoableCommand::finish()
{
    if (refusal.refused()) return refused();
    for (Global& kept : globals_) kept.after = readGlobal(kept.name);
    return MS::kSuccess;
}

MStatus UndoableCommand::refused()
{
    undoIt();
    clearResult();
    return MS::kFailure;
}

MStatus UndoableCommand::undoIt()
{
    steps.undoIt();
    for (const Global& kept : globals_) writeGlobal(kept.name, kept.before);
    return MS::kSuccess;
}

MStatus UndoableCommand::redoIt()
{
    steps.redoIt();
    for (const Global& kept : globals_) writeGlobal(kept.name, kept.after);
    redone();
    return MS::kSuccess;
}

} // namespace kx::commands
