#pragma once
// "explosivehook": creates explosives on the selected carriers or on a new locator, attaches
// and detaches them to control surfaces and selects the transform that drives one. Its changes,
// the selection included, go on the call's steps; a flag whose target is missing says so and the
// command fails.
#include "commands/UndoableCommand.h"

#include <maya/MArgList.h>
#include <maya/MDGModifier.h>
#include <maya/MDagModifier.h>
#include <maya/MObject.h>
#include <maya/MPxCommand.h>
#include <maya/MStatus.h>
#include <maya/MString.h>
#include <maya/MSyntax.h>

class ZqExplosiveHook : public kx::commands::UndoableCommand {
public:
    ZqExplosiveHook() : UndoableCommand("explosivehook") {}
    ~ZqExplosiveHook() override = default;
    MStatus doIt(const MArgList& args) override;

    static void* creator();
    static MSyntax newSyntax();

    MStatus parseArgs(const MArgList& args);
    void createExplosives();
    void createDefaultExplosive();
    void attachExplosive(const MString& explosiveName, const MString& surfaceName);
    void detachExplosive(const MString& explosiveName, const MString& surfaceName);
    void selectExplosiveDriver(const MString& explosiveName);

private:
    // Explosive driven by the transform's world matrix, with its own wave curve, on the given step.
    static MObject wireExplosive(MDGModifier& wiring, const MObject& transform);
    // The explosive and the QuarbSurface below the surface; false when either is missing.
    bool lookUpSurface(const MString& explosiveName, const MString& surfaceName, MObject& explosive,
                       MObject& quarbSurface);
};
