/*
 * Looks under a named DAG object for its first child whose name begins with a fixed prefix, then
 * either selects that child or returns its full path as the command's result. The boolean after
 * the name in -sp decides which. Progress lines go to standard output around the work, and a
 * failed lookup is recorded as a refusal before parseArgs ends with finish.
 */
#include "commands/ParticleDyn.h"

#include "commands/SceneLookup.h"

#include <maya/MArgDatabase.h>
#include <maya/MDagPath.h>
#include <maya/MFnDependencyNode.h>
#include <maya/MGlobal.h>
#include <maya/MSelectionList.h>

#include <cstdio>
#include <cstring>

using namespace kx::commands;

namespace {

constexpr const char* kChildPrefix = "DParticle";

void say(const char* line)
{
    std::printf("%s", line);
    // Flushed at once, so the line is not held back in the output buffer.
    std::fflush(stdout);
}

} // namespace

void* ParticleDyn::creator() { return new ParticleDyn; }

MSyntax ParticleDyn::newSyntax()
{
    MSyntax s;
    s.addFlag("-dm", "-dummy");
    s.addFlag("-sp", "-selparticle", MSyntax::kString, MSyntax::kBoolean);
    return s;
}

MStatus ParticleDyn::doIt(const MArgList& args)
{
    say("Particle Dyn --- START \n");
    // The result is kept so that the closing line is printed after a refusal as well.
    const MStatus result = parseArgs(args);
    say("Particle Dyn -- END \n");
    return result;
}

MStatus ParticleDyn::parseArgs(const MArgList& args)
{
    MArgDatabase db(newSyntax(), args);
    say("parse Args \n");
    if (db.isFlagSet("-sp")) {
        MString name;
        bool select = false;
        if (db.getFlagArgument("-sp", 0, name)) {
            db.getFlagArgument("-sp", 1, select);
            findParticleChild(name, select);
        }
    }
    return finish();
}

void ParticleDyn::findParticleChild(const MString& objectName, bool select)
{
    MDagPath parent;
    if (!refusal.dagPath(objectName, parent)) return;
    const std::size_t prefixLength = std::strlen(kChildPrefix);
    for (unsigned int i = 0; i < parent.childCount(); ++i) {
        const MObject child = parent.child(i);
        // The match is case-sensitive and anchored at the start: "DParticle3" passes,
        // "myDParticle" does not.
        if (std::strncmp(nameOf(child).asChar(), kChildPrefix, prefixLength) != 0) continue;
        // Extends a copy, since the loop still counts and reads children through parent.
        MDagPath childPath = parent;
        childPath.push(child);
        if (select) {
            // A step of its own, so that undo gives the selection back.
            MDGModifier& selecting = steps.dg();
            selecting.commandToExecute("select -r " + childPath.fullPathName());
            selecting.doIt();
        } else {
            setResult(childPath.fullPathName());
        }
        return;
    }
    refusal.refuse(objectName + " has no child whose name begins with " + kChildPrefix);
}
