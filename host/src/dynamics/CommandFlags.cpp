#include "dynamics/CommandFlags.h"

#include "dg/Graph.h"
#include "mel/MelNames.h"

#include <maya/MFnDependencyNode.h>
#include <maya/MPlug.h>

#include <cerrno>
#include <cstdlib>

namespace kx {
namespace dynamics {

double FlagUse::number(size_t k, const std::string& command) const
{
    const mel::MelValue& v = values.at(k);
    if (v.type() == mel::MelType::Int || v.type() == mel::MelType::Float)
        return v.asFloat();
    const std::string s = v.asString();
    char* end = nullptr;
    errno = 0;
    const double d = std::strtod(s.c_str(), &end);
    if (s.empty() || *end != '\0' || errno == ERANGE)
        throw mel::MelError(command + ": " + flag + " expects a number, not \"" + s + "\"");
    return d;
}

bool ParsedFlags::has(const char* flag) const { return last(flag) != nullptr; }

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
        i += 1 + static_cast<size_t>(spec->arity);
        parsed.uses.push_back(std::move(use));
    }
    return parsed;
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
