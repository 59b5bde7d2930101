#pragma once
// Flag parsing for the dynamics commands, which take repeated flags whose order matters
// ("emit -attribute a -floatValue 1 -floatValue 2 -attribute b ..."): the arguments are read
// as a sequence of flag uses, each with its own values, followed by the command's objects.
#include "mel/MelCommandTable.h"
#include "mel/MelError.h"

#include <maya/MObject.h>
#include <maya/MPlug.h>

#include <string>
#include <vector>

namespace kx {
namespace dynamics {

struct FlagSpec {
    const char* shortName; // "-p"
    const char* longName;  // "-position"
    int arity;             // values after the flag
};

struct FlagUse {
    std::string flag; // the short name
    std::vector<mel::MelValue> values;

    double number(size_t k, const std::string& command) const;
    std::string text(size_t k) const { return values.at(k).asString(); }
};

struct ParsedFlags {
    std::vector<FlagUse> uses;
    std::vector<std::string> objects;

    bool has(const char* flag) const;
    const FlagUse* last(const char* flag) const;
};

// Throws MelError ("<command>: ...") on an unknown flag or missing values.
ParsedFlags parseFlags(mel::MelCall& call, const std::vector<FlagSpec>& specs);

struct SceneEditValue {
    MPlug plug;
    double before, after;
};

// What a command changes in the scene, so that "undo" takes it back: nodes it made,
// connections it made and values it set.
class SceneEdit {
public:
    MObject made(const MObject& node);
    void connect(const std::string& command, const MPlug& src, const MPlug& dst);
    void set(const MPlug& plug, double value);
    // Hands the record to the interpreter's undo queue (when it records).
    void commit(mel::MelCall& call);
    // Takes everything back at once (a command that fails half way leaves nothing behind).
    void rollback();

private:
    std::vector<MObject> nodes_;
    std::vector<std::pair<MPlug, MPlug>> links_;
    std::vector<SceneEditValue> values_;
};

// The node a name or path names; throws MelError naming the command when there is none.
MObject nodeNamed(const std::string& command, const std::string& name);
// A valid name for a new node, or a MelError.
void checkNodeName(const std::string& command, const std::string& name);
// First logical index of an array plug ("node.attr") with no connection at all.
unsigned firstFreeIndex(const MObject& node, const char* attribute);
std::string nodeName(const MObject& node);

} // namespace dynamics
} // namespace kx
