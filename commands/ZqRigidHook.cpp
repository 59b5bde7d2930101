#include "commands/ZqRigidHook.h"

#include "commands/PluginNodeSuspension.h"
#include "commands/SceneLookup.h"

#include <maya/MArgDatabase.h>
#include <maya/MGlobal.h>

#include <cstdio>

using namespace kx::commands;

void* ZqRigidHook::creator() { return new ZqRigidHook; }

MSyntax ZqRigidHook::newSyntax()
{
    MSyntax s;
    s.addFlag("-nm", "-name", MSyntax::kString);
    s.addFlag("-new", "-newsolver");
    s.addFlag("-set", "-setsolver", MSyntax::kString);
    s.addFlag("-as", "-attachsolver");
    s.addFlag("-ext", "-external");
    s.addFlag("-rst", "-reset", MSyntax::kBoolean);
    s.addFlag("-af", "-attachfield", MSyntax::kString, MSyntax::kString);
    s.addFlag("-df", "-detachfield", MSyntax::kString, MSyntax::kString);
    s.addFlag("-b", "-block", MSyntax::kBoolean);
    s.addFlag("-sgs", "-setgluesolver", MSyntax::kString, MSyntax::kLong);
    s.addFlag("-glu", "-glue", MSyntax::kString);
    s.addFlag("-cft", "-createfacetype");
    s.addFlag("-aos", "-attachObjectToSolver");
    s.setObjectType(MSyntax::kStringObjects, 0);
    return s;
}

MStatus ZqRigidHook::doIt(const MArgList& args) { return parseArgs(args); }

namespace {

bool twoStrings(const MArgDatabase& db, const char* flag, MString& first, MString& second)
{
    return db.getFlagArgument(flag, 0, first) && db.getFlagArgument(flag, 1, second);
}

} // namespace

MStatus ZqRigidHook::parseArgs(const MArgList& args)
{
    MArgDatabase db(newSyntax(), args);
    hasObjectName = false;
    keepGlobal(currentSolverGlobal);
    MString text, second;
    if (db.isFlagSet("-nm") && db.getFlagArgument("-nm", 0, text)) {
        if (!checkNamePrefix(text, refusal)) return refused();
        if (text.length() == 0) {
            refusal.refuse("-name needs the prefix of the names it gives; an empty one names nothing");
            return refused();
        }
        objectName = text;
        hasObjectName = true;
    }

    // These run independently of one another, in this order; one that cannot do its job stops
    // the command.
    if (db.isFlagSet("-new")) createSolver();
    if (db.isFlagSet("-set") && db.getFlagArgument("-set", 0, text)) setCurrentSolver(text);
    if (refusal.refused()) return refused();
    if (db.isFlagSet("-as")) attachSolver();
    if (db.isFlagSet("-aos")) {
        MStringArray names;
        if (db.getObjects(names)) {
            attachObjectsToSolver(names);
        } else {
            std::printf("ERROR: Could not parse object list \n");
            std::fflush(stdout);
        }
    }
    if (refusal.refused()) return refused();
    if (db.isFlagSet("-ext")) makeExternal();

    // Reset and the field flags exclude each other and everything after them, even when
    // their arguments do not read.
    if (db.isFlagSet("-rst")) {
        bool value = false;
        if (db.getFlagArgument("-rst", 0, value)) setResetFlag(value);
    } else if (db.isFlagSet("-af")) {
        if (twoStrings(db, "-af", text, second)) attachField(text, second, true);
    } else if (db.isFlagSet("-df")) {
        if (twoStrings(db, "-df", text, second)) attachField(text, second, false);
    } else {
        int option = 0;
        if (db.isFlagSet("-sgs") && db.getFlagArgument("-sgs", 0, text) && db.getFlagArgument("-sgs", 1, option))
            setGlueSolverOption(text, option);
        if (!refusal.refused() && db.isFlagSet("-glu") && db.getFlagArgument("-glu", 0, text)) {
            setResult(MStringArray()); // the glue transforms' names, none when nothing is glued
            createGlue(text);
        }
        if (!refusal.refused() && db.isFlagSet("-cft")) createFaceType();
        bool block = false;
        if (!refusal.refused() && db.isFlagSet("-b") && db.getFlagArgument("-b", 0, block)) {
            if (block) suspendPluginNodes(steps.dg(), SuspendScope::DagNodesOnly);
            else resumePluginNodes(steps.dg(), SuspendScope::DagNodesOnly);
        }
    }
    return finish();
}
