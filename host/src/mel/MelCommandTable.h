#pragma once
// The table every callable goes through that is not a MEL procedure: built-in functions,
// the host's commands, and the commands plug-ins register. A handler gets the evaluated
// arguments and returns the command's result (void, int, float, string or an array).
// It reports bad input by throwing MelError; the interpreter adds the line and column.
//
// Other parts of the host add their commands from their own files with a static
//     static kx::mel::MelCommandRegistration reg{{"nurbsPlane", &nurbsPlaneCommand}};
#include "mel/MelArg.h"
#include "mel/MelValue.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace kx::mel {

class MelInterpreter;

struct MelCall {
    MelInterpreter& interp;
    const std::string& name;
    MelArgList& args;
    bool functionSyntax;
};

using MelHandler = std::function<MelValue(MelCall&)>;

struct MelCommand {
    std::string name;
    MelHandler handler;
    // Commands see an array argument as its elements (`select $objects`); built-in
    // functions such as size() want the array itself.
    bool flattenArrays = true;
    // Bit k set: argument k is an output the handler writes; the interpreter stores it back
    // into the caller's variable (tokenize's third argument, clear's argument).
    unsigned outArgs = 0;
    // Whether a matrix may be an argument (print); other commands refuse one.
    bool takesMatrices = false;
    // The plug-in that registered the command; empty for the host's own.
    std::string owner;
};

class MelCommandTable {
public:
    // Returns false (and changes nothing) when the name is taken.
    bool add(MelCommand command);
    bool remove(const std::string& name);
    // Puts a handler in place of an existing one (or adds it): a later part of the host
    // extends one of the basic commands, e.g. createNode -p once there is a DAG.
    void replace(MelCommand command);
    const MelCommand* find(const std::string& name) const;
    bool contains(const std::string& name) const { return find(name) != nullptr; }
    // Names registered by one owner, in name order.
    std::vector<std::string> namesOwnedBy(const std::string& owner) const;
    // Changes whenever a name is added or removed (call sites cache their lookups).
    uint64_t generation() const { return generation_; }

private:
    std::unordered_map<std::string, std::unique_ptr<MelCommand>> commands_;
    uint64_t generation_ = 1;
};

// The process-wide table (one host, one set of commands).
MelCommandTable& melCommands();

struct MelCommandRegistration {
    explicit MelCommandRegistration(MelCommand command);
};

} // namespace kx::mel
