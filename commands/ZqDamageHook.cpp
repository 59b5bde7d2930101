#include "commands/ZqDamageHook.h"

#include "commands/SceneLookup.h"

#include <maya/MArgDatabase.h>
#include <maya/MArgList.h>
#include <maya/MGlobal.h>
#include <maya/MStringArray.h>

const MTypeId ZqDamageHook::damageEmitId(0x1073B1);
const MTypeId ZqDamageHook::damageObjectId(0x1073C3);

void* ZqDamageHook::creator() { return new ZqDamageHook; }

MSyntax ZqDamageHook::newSyntax()
{
    MSyntax s;
    s.addFlag("-nm", "-name", MSyntax::kString);
    s.addFlag("-hf", "-hookface", MSyntax::kString);
    s.addFlag("-he", "-hookedge", MSyntax::kString);
    s.addFlag("-slb", "-slab");
    s.addFlag("-as", "-adjustsub", MSyntax::kLong);
    s.addFlag("-ap", "-adjustprimary", MSyntax::kLong);
    s.addFlag("-swp", "-sweep", MSyntax::kString);
    s.addFlag("-dsw", "-defaultsweep", MSyntax::kLong);
    s.addFlag("-msp", "-modifyprofile", MSyntax::kString);
    s.addFlag("-fsp", "-findprofile");
    s.addFlag("-rec", "-recoil", MSyntax::kString);
    return s;
}

MStatus ZqDamageHook::doIt(const MArgList& args) { return parseArgs(args); }

// Every flag given runs, in this fixed order, whatever the earlier ones did; a flag that finds
// nothing to work on stops the command, which then takes back what it did and fails.
MStatus ZqDamageHook::parseArgs(const MArgList& args)
{
    MArgDatabase db(newSyntax(), args);
    MString text;
    int value = 0;
    hasObjectName = false;
    if (db.isFlagSet("-nm") && db.getFlagArgument("-nm", 0, text)) {
        if (!kx::commands::checkNamePrefix(text, refusal)) return refused();
        if (text.length() == 0) {
            refusal.refuse("-name needs the prefix of the names it gives; an empty one names nothing");
            return refused();
        }
        objectName = text;
        hasObjectName = true;
    }
    if (db.isFlagSet("-rec") && db.getFlagArgument("-rec", 0, text)) recoilCurveName = text;
    // The network flags return the names they build as a string array, empty when they build none.
    if (db.isFlagSet("-slb") || db.isFlagSet("-swp") || db.isFlagSet("-dsw")) setResult(MStringArray());
    if (db.isFlagSet("-slb")) createSlabs();
    if (!refusal.refused() && db.isFlagSet("-swp")) {
        MString profile;
        db.getFlagArgument("-swp", 0, profile);
        createSweeps(profile, 1);
    }
    if (!refusal.refused() && db.isFlagSet("-dsw")) {
        int kind = 1;
        if (!db.getFlagArgument("-dsw", 0, kind)) kind = 1;
        createSweeps(MString(), kind);
    }
    if (!refusal.refused() && db.isFlagSet("-msp") && db.getFlagArgument("-msp", 0, text)) modifyProfile(text);
    if (!refusal.refused() && db.isFlagSet("-fsp")) findProfile();
    if (!refusal.refused() && db.isFlagSet("-he") && db.getFlagArgument("-he", 0, text)) hookComponents(true, text);
    if (!refusal.refused() && db.isFlagSet("-hf") && db.getFlagArgument("-hf", 0, text)) hookComponents(false, text);
    if (!refusal.refused() && db.isFlagSet("-as") && db.getFlagArgument("-as", 0, value)) adjustSubMeshes(value);
    if (!refusal.refused() && db.isFlagSet("-ap") && db.getFlagArgument("-ap", 0, value)) adjustPrimaryMeshes(value);
    if (!refusal.refused() && profileMade) MGlobal::getActiveSelectionList(selectionAfter);
    return finish();
}

void ZqDamageHook::clearResult() { setResult(MStringArray()); }

// A default profile's MEL selected its curve: redo leaves the selection as doIt did.
void ZqDamageHook::redone()
{
    if (profileMade) MGlobal::setActiveSelectionList(selectionAfter);
}
