#include "commands/ZqDamageHook.h"

#include "commands/SceneLookup.h"

#include <maya/MArgDatabase.h>
#include <maya/MArgList.h>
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

// Every flag given runs, in this fixed order, whatever the earlier ones did.
MStatus ZqDamageHook::parseArgs(const MArgList& args)
{
    MArgDatabase db(newSyntax(), args);
    MString text;
    int value = 0;
    hasObjectName = false;
    if (db.isFlagSet("-nm") && db.getFlagArgument("-nm", 0, text)) {
        if (!kx::commands::checkNamePrefix(text, "damagehook")) return MS::kFailure;
        objectName = text;
        hasObjectName = true;
    }
    if (db.isFlagSet("-rec") && db.getFlagArgument("-rec", 0, text)) recoilCurveName = text;
    // The network flags return the names they build as a string array, empty when they build none.
    if (db.isFlagSet("-slb") || db.isFlagSet("-swp") || db.isFlagSet("-dsw")) setResult(MStringArray());
    if (db.isFlagSet("-slb")) createSlabs();
    if (db.isFlagSet("-swp")) {
        MString profile;
        db.getFlagArgument("-swp", 0, profile);
        createSweeps(profile, 1);
    }
    if (db.isFlagSet("-dsw")) {
        int kind = 1;
        if (!db.getFlagArgument("-dsw", 0, kind)) kind = 1;
        createSweeps(MString(), kind);
    }
    if (db.isFlagSet("-msp") && db.getFlagArgument("-msp", 0, text)) modifyProfile(text);
    if (db.isFlagSet("-fsp")) findProfile();
    if (db.isFlagSet("-he") && db.getFlagArgument("-he", 0, text)) hookComponents(true, text);
    if (db.isFlagSet("-hf") && db.getFlagArgument("-hf", 0, text)) hookComponents(false, text);
    if (db.isFlagSet("-as") && db.getFlagArgument("-as", 0, value)) adjustSubMeshes(value);
    if (db.isFlagSet("-ap") && db.getFlagArgument("-ap", 0, value)) adjustPrimaryMeshes(value);
    return MS::kSuccess;
}

// Queued lines go first on undo; DAG nodes come back first on redo.
MStatus ZqDamageHook::undoIt()
{
    dgModA.undoIt();
    dgModB.undoIt();
    dagModC.undoIt();
    return MS::kSuccess;
}

MStatus ZqDamageHook::redoIt()
{
    dagModC.doIt();
    dgModB.doIt();
    dgModA.doIt();
    return MS::kSuccess;
}
