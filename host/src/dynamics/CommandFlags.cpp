/*
 * Helpers for scene-changing commands. parseFlags sorts a call's arguments into flag uses and
 * objects. SceneEdit then logs each node, connection and value as it is applied, so that rollback
 * can take them back when the command fails, or commit can turn the same log into an undo step.
 * Errors are thrown as MelError with the command's name in front.
 */
#include "dynamics/CommandFlags.h"

#include "dg/Graph.h"
#include "mel/MelInterpreter.h"
#include "mel/MelNames.h"
#include "mel/MelUndo.h"

#include <maya/MFnDependencyNode.h>
#include <maya/MPlug.h>

#include <cerrno>
#include <cstdlib>

namespace kx {
namespace dynamics {

// Strings must be numbers from start to end: "12" gives 12, while "12cm", an empty string and the
// out-of-range "1e999" throw. An index beyond the stored values throws from at().
double FlagUse::number(size_t k, const std::string& command) const
{
    const mel::MelValue& v = values.at(k);
    if (v.type() == mel::MelType::Int || v.type() == mel::MelType::Float)
        return v.asFloat();
    const std::string s = v.asString();
    char* end = nullptr;
    // strtod sets errno on a range error but does not clear it on success, so an old value would
    // look like a failure.
    errno = 0;
    const double d = std::strtod(s.c_str(), &end);
    if (s.empty() || *end != '\0' || errno == ERANGE)
        throw mel::MelError(command + ": " + flag + " expects a number, not \"" + s + "\"");
    return d;
}

bool ParsedFlags::has(const char* flag) const { return last(flag) != nullptr; }

// Searches from the back, so the last use of a repeated flag wins. Ask with the short name, as
// parseFlags stores that one even when the long name was typed.
const FlagUse* ParsedFlags::last(const char* flag) const
{
    for (auto it = uses.rbegin(); it != uses.rend(); ++it)
        if (it->flag == flag)
            return &*it;
    return nullptr;
}

ParsedFlags parseFlags(mel::MelCall& call, const std::vector<FlagSpec>& specs)
{
    ParsedFlags parsed;
    const mel::MelArgList& args = call.args;
    for (size_t i = 0; i < args.size();) {
        const mel::MelArg& a = args[i];
        if (!a.flag) {
            parsed.objects.push_back(a.value.asString());
            ++i;
            continue;
        }
        const std::string text = a.value.asString();
        const FlagSpec* spec = nullptr;
        for (const FlagSpec& s : specs)
            if (text == s.shortName || text == s.longName)
                spec = &s;
        if (!spec)
            throw mel::MelError(call.name + ": unknown flag " + text);
        FlagUse use;
        use.flag = spec->shortName;
        for (int k = 0; k < spec->arity; ++k) {
            if (i + 1 + k >= args.size() || args[i + 1 + k].flag)
                throw mel::MelError(call.name + ": " + text + " needs " + std::to_string(spec->arity) + " value(s)");
            use.values.push_back(args[i + 1 + k].value);
        }
        // Steps over the flag and its values. For a flag of arity 3 followed by 1 2 3 ball, i goes
        // from 0 to 4 and ball becomes an object.
        i += 1 + static_cast<size_t>(spec->arity);
        parsed.uses.push_back(std::move(use));
    }
    return parsed;
}

// Logs a node that has already been created and hands it back, so the creating call can be wrapped
// in this one.
MObject SceneEdit::made(const MObject& node)
{
    nodes_.push_back(node);
    return node;
}

void SceneEdit::connect(const std::string& command, const MPlug& src, const MPlug& dst)
{
    if (!dg::Graph::instance().connect(src, dst))
        throw mel::MelError(command + ": cannot connect " + src.name().asChar() + " to " + dst.name().asChar());
    // Logged only after the connection succeeded, so a rollback does not undo one that was never
    // made.
    links_.emplace_back(src, dst);
}

void SceneEdit::set(const MPlug& plug, double value)
{
    // The old value has to be read before the new one is written, as it is what takeBack restores.
    values_.push_back({plug, plug.asDouble(), value});
    MPlug(plug).setValue(value);
}

namespace {

// Undoes in reverse: values and links first, while their nodes still exist, then the nodes. If a
// plug went from 1 to 2 to 3, walking backwards sets 2 and then 1; walking forwards would leave it
// at 2.
void takeBack(const std::vector<MObject>& nodes, const std::vector<std::pair<MPlug, MPlug>>& links,
              const std::vector<SceneEditValue>& values)
{
    dg::Graph& g = dg::Graph::instance();
    for (auto it = values.rbegin(); it != values.rend(); ++it)
        MPlug(it->plug).setValue(it->before);
    for (auto it = links.rbegin(); it != links.rend(); ++it)
        g.disconnect(it->first, it->second);
    for (auto it = nodes.rbegin(); it != nodes.rend(); ++it)
        g.deleteNode(*it, false);
}

} // namespace

void SceneEdit::rollback()
{
    takeBack(nodes_, links_, values_);
    nodes_.clear();
    links_.clear();
    values_.clear();
}

// The edits are already in the scene, so this only records how to undo and redo them. The lambdas
// hold copies of the lists because they outlive this object.
void SceneEdit::commit(mel::MelCall& call)
{
    if (!call.interp.recordingUndo() || (nodes_.empty() && links_.empty() && values_.empty()))
        return;
    auto undo = [nodes = nodes_, links = links_, values = values_] { takeBack(nodes, links, values); };
    // Nothing reads owners; capturing it keeps what hold() returned alive as long as the redo
    // step. Redo runs forwards, since links need their nodes restored first.
    auto redo = [nodes = nodes_, owners = dg::Graph::hold(nodes_), links = links_, values = values_] {
        dg::Graph& g = dg::Graph::instance();
        for (const MObject& n : nodes)
            g.restoreNode(n);
        for (const auto& l : links)
            g.connect(l.first, l.second);
        for (const auto& v : values)
            MPlug(v.plug).setValue(v.after);
    };
    call.interp.recordUndo(std::make_unique<mel::MelLambdaUndo>(undo, redo));
}

MObject nodeNamed(const std::string& command, const std::string& name)
{
    try {
        return mel::melNodeByName(name);
    } catch (const mel::MelError& e) {
        throw mel::MelError(command + ": " + e.what());
    }
}

void checkNodeName(const std::string& command, const std::string& name)
{
    if (!dg::Graph::validName(name, true))
        throw mel::MelError(command + ": \"" + name + "\" is not a valid node name");
}

// Only connections count as use, so with elements 0 and 2 connected the result is 1. Connect the
// element before asking again, or the same index comes back.
unsigned firstFreeIndex(const MObject& node, const char* attribute)
{
    const MPlug array = MFnDependencyNode(node).findPlug(attribute, true);
    for (unsigned k = 0;; ++k)
        if (!array.elementByLogicalIndex(k).isConnected())
            return k;
}

std::string nodeName(const MObject& node) { return mel::melNodeName(node); }

} // namespace dynamics
} // namespace kx
