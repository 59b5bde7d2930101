#include "commands/ZqQuarbHook.h"

#include <maya/MArgDatabase.h>

void* ZqQuarbHook::creator() { return new ZqQuarbHook; }

MSyntax ZqQuarbHook::newSyntax()
{
    MSyntax s;
    s.addFlag("-new", "-newquarb");
    s.addFlag("-add", "-addquarb", MSyntax::kString);
    s.addFlag("-sv", "-sourcevisibility", MSyntax::kString, MSyntax::kLong);
    s.addFlag("-tv", "-targetvisibility", MSyntax::kString, MSyntax::kLong);
    s.addFlag("-mv", "-mapvisibility", MSyntax::kString, MSyntax::kLong, MSyntax::kLong);
    s.addFlag("-bak", "-bake", MSyntax::kString, MSyntax::kLong);
    s.addFlag("-sdb", "-setdebrissolver", MSyntax::kString, MSyntax::kLong);
    s.addFlag("-blk", "-blocksolvers", MSyntax::kString, MSyntax::kLong);
    s.addFlag("-rnd", "-random", MSyntax::kDouble);
    s.addFlag("-cln", "-cleaner", MSyntax::kLong, MSyntax::kLong);
    s.addFlag("-mod", "-modifier", MSyntax::kLong, MSyntax::kString, MSyntax::kDouble);
    s.addFlag("-fix", "-fixer");
    s.addFlag("-kdb", "-keydebris");
    s.addFlag("-kdt", "-keydetail");
    return s;
}

MStatus ZqQuarbHook::doIt(const MArgList& args) { return parseArgs(args); }

namespace {

// A flag's (string, long) pair; false when the flag is missing or an argument does not read.
bool nameAndLong(const MArgDatabase& db, const char* flag, MString& name, int& value)
{
    return db.isFlagSet(flag) && db.getFlagArgument(flag, 0, name) && db.getFlagArgument(flag, 1, value);
}

} // namespace

MStatus ZqQuarbHook::parseArgs(const MArgList& args)
{
    MArgDatabase db(newSyntax(), args);
    MString name;
    int value = 0;
    if (db.isFlagSet("-bak")) {
        if (nameAndLong(db, "-bak", name, value)) setBakeFlag(name, value);
        return finish();
    }
    if (nameAndLong(db, "-blk", name, value)) blockSolvers(name, value);
    if (refusal.refused()) return refused();
    randomRange = 0.0;
    double range = 0.0;
    if (db.isFlagSet("-rnd") && db.getFlagArgument("-rnd", 0, range)) randomRange = range;
    if (db.isFlagSet("-new")) createQuarbSetups();

    // One handler of this group at most, in this order of precedence.
    if (db.isFlagSet("-add")) {
        if (db.getFlagArgument("-add", 0, name)) addLayer(name);
    } else if (db.isFlagSet("-sv")) {
        if (nameAndLong(db, "-sv", name, value)) setSourceVisibility(name, value);
    } else if (db.isFlagSet("-tv")) {
        if (nameAndLong(db, "-tv", name, value)) setTargetVisibility(name, value);
    } else if (db.isFlagSet("-mv")) {
        int show = 0;
        if (nameAndLong(db, "-mv", name, value) && db.getFlagArgument("-mv", 2, show))
            setMapVisibility(name, static_cast<short>(value), show);
    } else if (db.isFlagSet("-sdb")) {
        if (nameAndLong(db, "-sdb", name, value)) setDebrisSolverOption(name, value);
    } else {
        double modValue = 0.0;
        if (db.isFlagSet("-mod") && db.getFlagArgument("-mod", 0, value) && db.getFlagArgument("-mod", 1, name) &&
            db.getFlagArgument("-mod", 2, modValue))
            randomizeAttribute(value, name, modValue);
        int second = 0;
        if (!refusal.refused() && db.isFlagSet("-cln") && db.getFlagArgument("-cln", 0, value) &&
            db.getFlagArgument("-cln", 1, second))
            cleanScene(value, second);
        if (!refusal.refused() && db.isFlagSet("-kdt")) keyGlueObjects();
        if (!refusal.refused() && db.isFlagSet("-kdb")) keyDebris();
        if (!refusal.refused() && db.isFlagSet("-fix")) removeOrphanNodes();
    }
    return finish();
}
