#pragma once
// "quarbhook": builds effect set-ups on control surfaces and switches their visibility,
// recording and solver state. Every change it makes to the scene goes on the call's steps, so
// that undo gives back what was there and redo repeats it; node names leave and come back with
// their nodes. A flag that finds nothing to work on says what it needed and the command fails.
#include "commands/UndoableCommand.h"

#include <maya/MArgList.h>
#include <maya/MDGModifier.h>
#include <maya/MDagModifier.h>
#include <maya/MObject.h>
#include <maya/MObjectArray.h>
#include <maya/MPxCommand.h>
#include <maya/MSelectionList.h>
#include <maya/MStatus.h>
#include <maya/MString.h>
#include <maya/MStringArray.h>
#include <maya/MSyntax.h>

#include <vector>

namespace kx::commands {
class KeyedDebrisBuilder;
}

class ZqQuarbHook : public kx::commands::UndoableCommand {
public:
    ZqQuarbHook() : UndoableCommand("quarbhook") {}
    ~ZqQuarbHook() override = default;
    MStatus doIt(const MArgList& args) override;

    static void* creator();
    static MSyntax newSyntax();

    MStatus parseArgs(const MArgList& args);

    // New set-ups on the selected set-up objects, and one more layer on an existing set-up.
    void createQuarbSetups();
    void addLayer(const MString& surfaceName);
    // One debris network under each layer; a null handler gets a data handler of its own.
    void buildDebrisNetwork(MString prefix, MStringArray layerPaths, MObjectArray dataHandlers);

    // Visibility of a set-up's parts, with its solvers paused while they are hidden.
    void setSourceVisibility(const MString& nodeName, int mode);
    void setTargetVisibility(const MString& nodeName, int mode);
    void setMapVisibility(const MString& nodeName, short layer, int show);
    void blockSolvers(const MString& nodeName, int value);

    // One attribute on every selected Slab (kind 0) or Sweep (kind 1), spread by randomRange.
    void randomizeAttribute(int kind, const MString& attribute, double value);
    std::vector<MObject> findSlabNodes(const MSelectionList& selection);
    std::vector<MObject> findSweepNodes(const MSelectionList& selection);

    // Clearing a scene of its effect networks, and deleting nodes that lost their links.
    void cleanScene(int deleteParticles, int deleteSources);
    void removeOrphanNodes();

    // Record state of the set-up's data handler, and the debris solver option of its layers.
    void setBakeFlag(const MString& objectName, int state);
    void setDebrisSolverOption(const MString& nodeName, int option);

    // Recorded glued pieces and debris turned into keyed geometry that needs no plug-in.
    void keyGlueObjects();
    void keyDebris();

private:
    bool keyEmitter(const MObject& emitter, kx::commands::KeyedDebrisBuilder& builder);
    bool keyGlueObject(const MObject& glueObject, std::vector<MObject>& glueTransforms);

    MStatus status;
    double randomRange = 0.0;
};
