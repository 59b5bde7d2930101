#include "mel/MelPluginCommand.h"

#include "dg/Registry.h"
#include "dg/Values.h"
#include "mel/MelError.h"
#include "mel/MelInterpreter.h"
#include "mel/MelUndo.h"

#include <maya/MArgParser.h>
#include <maya/MPxCommand.h>
#include <maya/MSyntax.h>

#include <memory>

std::vector<MPxCommand::Result*>& kxResultStack();

namespace kx::mel {

namespace {

// Keeps an undoable command object for the undo queue.
class CommandUndo : public MelUndoItem {
public:
    explicit CommandUndo(std::unique_ptr<MPxCommand> cmd) : cmd_(std::move(cmd)) {}
    bool undo() override { return static_cast<bool>(cmd_->undoIt()); }
    bool redo() override { return static_cast<bool>(cmd_->redoIt()); }

private:
    std::unique_ptr<MPxCommand> cmd_;
};

MelValue toMel(const MPxCommand::Result& r)
{
    switch (r.type) {
    case MPxCommand::kNoArg: return MelValue();
    case MPxCommand::kString:
        if (r.isArray) {
            MelValue::StringArray a;
            for (const auto& t : r.texts)
                a.push_back(t.str());
            return MelValue(std::move(a));
        }
        return r.texts.empty() ? MelValue(std::string()) : MelValue(r.texts[0].str());
    case MPxCommand::kLong:
        if (r.isArray) {
            MelValue::IntArray a;
            for (double d : r.numbers)
                a.push_back(dg::wholeNumber<int>(d));
            return MelValue(std::move(a));
        }
        return MelValue(r.numbers.empty() ? 0 : dg::wholeNumber<int>(r.numbers[0]));
    case MPxCommand::kDouble:
        if (r.isArray) return MelValue(MelValue::FloatArray(r.numbers.begin(), r.numbers.end()));
        return MelValue(r.numbers.empty() ? 0.0 : r.numbers[0]);
    }
    return MelValue();
}

MelValue runPluginCommand(MelCall& call)
{
    const kx::dg::CommandEntry* entry = kx::dg::Registry::instance().findCommand(call.name);
    if (!entry || !entry->creator) throw MelError("Cannot find procedure \"" + call.name + "\".");
    MArgList args = melToArgList(call.args);
    // A command with a syntax is checked before it runs, so doIt only sees arguments that parse.
    if (entry->syntax) {
        MStatus st;
        MArgParser parser(entry->syntax(), args, &st);
        if (!st) throw MelError(call.name + ": " + parser.parseError().str());
    }
    std::unique_ptr<MPxCommand> cmd(static_cast<MPxCommand*>(entry->creator()));
    if (!cmd) throw MelError(call.name + ": the plug-in could not create the command");
    MPxCommand::Result result;
    auto& stack = kxResultStack();
    stack.push_back(&result);
    MStatus status;
    try {
        status = cmd->doIt(args);
    } catch (...) {
        stack.pop_back();
        throw;
    }
    stack.pop_back();
    if (!status) {
        // A failed command is not kept for undo; whatever it changed before failing stays.
        throw MelError(call.name + ": command failed");
    }
    MelValue value = toMel(result);
    if (cmd->isUndoable() && call.interp.recordingUndo()) call.interp.recordUndo(std::make_unique<CommandUndo>(std::move(cmd)));
    return value;
}

} // namespace

MArgList melToArgList(const MelArgList& args)
{
    MArgList list;
    for (const auto& a : args) {
        MArgList::Arg out;
        out.text = MString(a.value.asString());
        switch (a.value.type()) {
        case MelType::Int:
            out.kind = MArgList::Kind::Int;
            out.number = a.value.i();
            break;
        case MelType::Float:
            out.kind = MArgList::Kind::Double;
            out.number = a.value.f();
            break;
        default:
            out.kind = a.flag ? MArgList::Kind::Flag : MArgList::Kind::String;
            break;
        }
        list.append(out);
    }
    return list;
}

const MelCommand* resolvePluginCommand(const std::string& name)
{
    const kx::dg::CommandEntry* entry = kx::dg::Registry::instance().findCommand(name);
    MelCommandTable& table = melCommands();
    const MelCommand* known = table.find(name);
    if (!entry) {
        // Deregistered (or its plug-in unloaded): the table forgets it too.
        if (known && !known->owner.empty()) table.remove(name);
        return nullptr;
    }
    if (known) return known;
    MelCommand cmd;
    cmd.name = name;
    cmd.handler = &runPluginCommand;
    cmd.owner = entry->plugin;
    table.add(std::move(cmd));
    return table.find(name);
}

} // namespace kx::mel
