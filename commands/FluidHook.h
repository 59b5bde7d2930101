#pragma once
// "fluidhook": puts a FluidParticle node between the selected emitter and the selected fluid.
// The emitter's particles feed the node, and the node joins the chain that carries the scene
// time into the fluid's "currentTime", so the fluid pulls every injector before it steps.
#include "commands/UndoableCommand.h"

#include <maya/MArgList.h>
#include <maya/MObject.h>
#include <maya/MStatus.h>

class FluidHook : public kx::commands::UndoableCommand {
public:
    FluidHook() : UndoableCommand("fluidhook") {}
    ~FluidHook() override = default;
    MStatus doIt(const MArgList& args) override;

    static void* creator();

private:
    void insertInjector();
};
