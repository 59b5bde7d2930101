#pragma once
// "mchook": puts every playback node of the scene under one new MasterControl clock. Inputs that
// already have a connection keep it, so nodes already under a master control stay with it.
#include "commands/UndoableCommand.h"

#include <maya/MArgList.h>
#include <maya/MDGModifier.h>
#include <maya/MObject.h>
#include <maya/MPlug.h>
#include <maya/MStatus.h>

class MasterControlHook : public kx::commands::UndoableCommand {
public:
    MasterControlHook() : UndoableCommand("mchook") {}
    ~MasterControlHook() override = default;
    MStatus doIt(const MArgList& args) override;

    static void* creator();

private:
    // Queues a connection from source to the target's named input when that input is free.
    static void feedIfFree(MDGModifier& wiring, const MPlug& source, const MObject& target, const char* input);
    // The start frames of the particle objects a damage emitter emits into.
    static void feedParticleStartFrames(MDGModifier& wiring, const MObject& master, const MObject& damageEmit);
};
