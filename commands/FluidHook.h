#pragma once
// "fluidhook": puts a FluidParticle node between the selected emitter and the selected fluid.
// The emitter's particles feed the node, and the node joins the chain that carries the scene
// time into the fluid's "currentTime", so the fluid pulls every injector before it steps.
#include <maya/MArgList.h>
#include <maya/MDGModifier.h>
#include <maya/MObject.h>
#include <maya/MPxCommand.h>
#include <maya/MStatus.h>

class FluidHook : public MPxCommand {
public:
    ~FluidHook() override = default;
    MStatus doIt(const MArgList& args) override;
    MStatus undoIt() override;
    MStatus redoIt() override;
    bool isUndoable() const override { return true; }

    static void* creator();

private:
    MDGModifier dgModA;
};
