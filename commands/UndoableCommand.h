#pragma once
// What every command of the plug-in shares: the modifiers of one call, one per step in the order
// the steps ran; the refusal that says why a call could not do its job; and the MEL globals the
// command changes, as the call found and left them. Undo takes the steps back in the reverse of
// the order they ran and gives the globals their first values; redo runs the steps again in the
// same order and gives the globals the values the call left.
#include "commands/CommandRefusal.h"
#include "commands/ModifierSteps.h"

#include <maya/MPxCommand.h>
#include <maya/MStatus.h>
#include <maya/MString.h>

#include <vector>

namespace kx::commands {

class UndoableCommand : public MPxCommand {
public:
    explicit UndoableCommand(const char* commandName) : refusal(commandName) {}
    ~UndoableCommand() override = default;

    MStatus undoIt() final;
    MStatus redoIt() final;
    bool isUndoable() const override { return true; }

protected:
    // A global string the command may change ("$QK_CURRENTRIGIDSOLVER"): read at once, as the
    // call finds it.
    void keepGlobal(const char* name);
    // A global string's value now.
    static MString readGlobal(const MString& name);
    // The end of a call: a refused call takes back what it did and fails; otherwise the kept
    // globals are read as the call leaves them.
    MStatus finish();
    // Takes back what this call changed and fails.
    MStatus refused();
    // What a redo gives back besides the steps and the globals (the selection a call left).
    virtual void redone() {}
    // A refused call's result, once its steps are taken back.
    virtual void clearResult() {}

    ModifierSteps steps;
    CommandRefusal refusal;

private:
    struct Global {
        MString name, before, after;
    };
    static void writeGlobal(const MString& name, const MString& value);
    std::vector<Global> globals_;
};

} // namespace kx::commands
