#pragma once
// Argument parsing for the host's commands: the same syntax rules plug-in commands get.
#include "mel/MelCommandTable.h"
#include "mel/MelError.h"
#include "mel/MelPluginCommand.h"

#include <maya/MArgParser.h>
#include <maya/MSyntax.h>

#include <string>

namespace kx::mel {

// Parses the call's arguments; a parse error becomes a MelError naming the command.
class MelCommandArgs : public MArgParser {
public:
    MelCommandArgs(const MelCall& call, const MSyntax& syntax) : MArgParser(parse(call, syntax)) {}

    bool has(const char* flag) const { return isFlagSet(flag); }
    std::string text(const char* flag, unsigned index = 0) const
    {
        MString v;
        getFlagArgument(flag, index, v);
        return v.str();
    }
    double number(const char* flag, unsigned index = 0) const
    {
        double v = 0.0;
        getFlagArgument(flag, index, v);
        return v;
    }
    bool boolean(const char* flag, unsigned index = 0) const
    {
        bool v = false;
        getFlagArgument(flag, index, v);
        return v;
    }
    size_t objectCount() const { return objects_.size(); }
    std::string object(size_t k) const { return objects_[k].str(); }

private:
    static MArgParser parse(const MelCall& call, const MSyntax& syntax)
    {
        MStatus st;
        MArgParser parser(syntax, melToArgList(call.args), &st);
        if (!st) throw MelError(call.name + ": " + parser.parseError().str());
        return parser;
    }
};

// A host command entry (arrays spread into their elements).
inline MelCommand hostCommand(const char* name, MelHandler fn)
{
    MelCommand cmd;
    cmd.name = name;
    cmd.handler = std::move(fn);
    return cmd;
}

} // namespace kx::mel
