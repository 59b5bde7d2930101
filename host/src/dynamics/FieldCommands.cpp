// MEL commands that make fields: gravity, uniform, radial, drag, air and turbulence.
//   gravity [-m magnitude] [-dx x -dy y -dz z] [-att attenuation] [-mxd maxDistance]
//           [-pos x y z] [-n name] [particleObjects...]
// A max distance below 0 means none. Named particle objects are connected to the new field.
#include "dg/Graph.h"
#include "dynamics/CommandFlags.h"
#include "mel/MelCommandArgs.h"

#include <maya/MFnDependencyNode.h>
#include <maya/MPlug.h>

namespace kx {
namespace dynamics {

void connectFieldTo(SceneEdit& edit, const MObject& field, const std::string& particleObject);

namespace {

using mel::MelCall;
using mel::MelError;
using mel::MelValue;

struct Extra {
    FlagSpec flag;
    const char* attribute;
};

MelValue makeField(MelCall& c, const char* type, std::vector<Extra> extras)
{
    std::vector<FlagSpec> specs = {{"-m", "-magnitude", 1},     {"-dx", "-directionX", 1}, {"-dy", "-directionY", 1},
                                   {"-dz", "-directionZ", 1},   {"-att", "-attenuation", 1}, {"-mxd", "-maxDistance", 1},
                                   {"-pos", "-position", 3},    {"-n", "-name", 1}};
    for (const Extra& e : extras)
        specs.push_back(e.flag);
    const ParsedFlags flags = parseFlags(c, specs);
    const std::string command = c.name;
    std::string name;
    if (const FlagUse* n = flags.last("-n")) {
        name = n->text(0);
        checkNodeName(command, name);
    }
    // Every number is checked before anything is made.
    for (const FlagUse& use : flags.uses)
        if (use.flag != "-n")
            for (size_t k = 0; k < use.values.size(); ++k)
                use.number(k, command);
    for (const std::string& o : flags.objects)
        if (!nodeNamed(command, o).hasFn(MFn::kParticle) && !nodeNamed(command, o).hasFn(MFn::kTransform))
            throw MelError(command + ": \"" + o + "\" is not a particle object");

    MStatus st;
    const MObject field = dg::Graph::instance().createNode(type, MString(name.c_str()), &st);
    if (!st || field.isNull())
        throw MelError(command + ": cannot create a " + type);
    SceneEdit edit;
    edit.made(field);
    MFnDependencyNode fn(field);
    auto set = [&](const char* attr, double v) { fn.findPlug(attr, true).setValue(v); };
    const struct {
        const char* flag;
        const char* attr;
    } simple[] = {{"-m", "magnitude"}, {"-dx", "directionX"}, {"-dy", "directionY"}, {"-dz", "directionZ"},
                  {"-att", "attenuation"}};
    for (const auto& s : simple)
        if (const FlagUse* u = flags.last(s.flag))
            set(s.attr, u->number(0, command));
    for (const Extra& e : extras)
        if (const FlagUse* u = flags.last(e.flag.shortName))
            set(e.attribute, u->number(0, command));
    if (const FlagUse* u = flags.last("-mxd")) {
        const double d = u->number(0, command);
        set("maxDistance", d);
        set("useMaxDistance", d >= 0.0 ? 1.0 : 0.0);
    }
    if (const FlagUse* u = flags.last("-pos")) {
        set("translateX", u->number(0, command));
        set("translateY", u->number(1, command));
        set("translateZ", u->number(2, command));
    }
    try {
        for (const std::string& o : flags.objects)
            connectFieldTo(edit, field, o);
    } catch (...) {
        edit.rollback();
        throw;
    }
    edit.commit(c);
    return MelValue(MelValue::StringArray{nodeName(field)});
}

const mel::MelCommandRegistration registrations[] = {
    mel::MelCommandRegistration(mel::hostCommand("gravity", [](MelCall& c) { return makeField(c, "gravityField", {}); })),
    mel::MelCommandRegistration(mel::hostCommand("uniform", [](MelCall& c) { return makeField(c, "uniformField", {}); })),
    mel::MelCommandRegistration(mel::hostCommand("radial", [](MelCall& c) { return makeField(c, "radialField", {}); })),
    mel::MelCommandRegistration(mel::hostCommand(
        "drag", [](MelCall& c) { return makeField(c, "dragField", {{{"-ud", "-useDirection", 1}, "useDirection"}}); })),
    mel::MelCommandRegistration(
        mel::hostCommand("air", [](MelCall& c) { return makeField(c, "airField", {{{"-s", "-speed", 1}, "speed"}}); })),
    mel::MelCommandRegistration(mel::hostCommand("turbulence", [](MelCall& c) {
        return makeField(c, "turbulenceField", {{{"-f", "-frequency", 1}, "frequency"}});
    })),
};

} // namespace

} // namespace dynamics
} // namespace kx
