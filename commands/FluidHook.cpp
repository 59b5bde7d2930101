#include "commands/FluidHook.h"

#include "commands/SceneLookup.h"
#include "damage/DamageCache.h"
#include "record/DebrisEmit.h"
#include "record/FluidParticle.h"

#include <maya/MArgList.h>
#include <maya/MDagPath.h>
#include <maya/MFnDependencyNode.h>
#include <maya/MGlobal.h>
#include <maya/MIntArray.h>
#include <maya/MPlugArray.h>
#include <maya/MSelectionList.h>

using namespace kx::commands;

namespace {

// The last fluid shape and the last emitter of the selection, in selection order. Plug-in
// emitters count only when selected themselves; anything else is looked at through its shape.
void scanSelection(MObject& fluid, MObject& emitter)
{
    MSelectionList selection;
    MGlobal::getActiveSelectionList(selection);
    const MTypeId damageEmit(DamageCache::kDamageEmitTypeId);
    for (unsigned int i = 0; i < selection.length(); ++i) {
        MObject item;
        if (!selection.getDependNode(i, item) || item.isNull()) continue;
        MObject candidate = item;
        if (item.apiType() == MFn::kTransform) {
            MDagPath path;
            if (!selection.getDagPath(i, path) || !path.extendToShape()) continue;
            candidate = path.node();
        }
        if (candidate.apiType() == MFn::kFluid) fluid = candidate;
        if (candidate.apiType() == MFn::kEmitter) emitter = candidate;
        if (hasTypeId(item, DebrisEmit::id) || hasTypeId(item, damageEmit)) emitter = candidate;
    }
}

// The lowest connected element of the emitter's "output" array, or -1 when it feeds nothing.
int firstConnectedOutput(const MObject& emitter)
{
    MPlug outputs = plugOf(emitter, "output");
    if (outputs.isNull()) return -1;
    MIntArray indices;
    outputs.getExistingArrayAttributeIndices(indices);
    int lowest = -1;
    for (unsigned int i = 0; i < indices.length(); ++i)
        if (indices[i] >= 0 && (lowest < 0 || indices[i] < lowest) &&
            outputs.elementByLogicalIndex(static_cast<unsigned int>(indices[i])).isConnected())
            lowest = indices[i];
    return lowest;
}

} // namespace

void* FluidHook::creator() { return new FluidHook; }

MStatus FluidHook::doIt(const MArgList&)
{
    insertInjector();
    return finish();
}

void FluidHook::insertInjector()
{
    MObject fluid, emitter;
    scanSelection(fluid, emitter);
    if (fluid.isNull() || emitter.isNull()) {
        refusal.refuse(fluid.isNull() ? "select a fluid shape (or its transform) and an emitter"
                                      : "select an emitter (or its transform) with the fluid");
        return;
    }

    // The time chain must end in the scene's time node or in an earlier injector; anything else
    // (or no input at all) has no time to hand on, so nothing is changed.
    const MPlug currentTime = plugOf(fluid, "currentTime");
    MPlugArray feeding;
    currentTime.connectedTo(feeding, true, false);
    const MObject source = feeding.length() > 0 ? feeding[0].node() : MObject();
    const bool fromTime = source.apiType() == MFn::kTime;
    if (source.isNull() || (!fromTime && !hasTypeId(source, FluidParticle::id))) {
        refusal.refuse(nameOf(fluid) + ".currentTime must be fed by the scene's time or by an earlier FluidParticle");
        return;
    }
    const MPlug sourceTime = fromTime ? plugOf(source, "outTime") : plugOf(source, FluidParticle::Time);

    // An emitter that feeds nothing yet has no particle stream to share.
    const int output = firstConnectedOutput(emitter);
    if (output < 0) {
        refusal.refuse(nameOf(emitter) + " feeds no particles yet: connect it to a particle object first");
        return;
    }

    MDGModifier& wiring = steps.dg();
    const MObject injector = wiring.createNode(FluidParticle::id);
    const MPlug injectorTime = plugOf(injector, FluidParticle::Time);
    wiring.connect(sourceTime, injectorTime);
    wiring.disconnect(feeding[0], currentTime);
    wiring.connect(injectorTime, currentTime);
    const MPlug particleData = plugOf(injector, FluidParticle::ParticleData);
    wiring.connect(plugOf(emitter, "output").elementByLogicalIndex(static_cast<unsigned int>(output)),
                   particleData.elementByLogicalIndex(firstFreeElement(particleData)));
    wiring.connect(plugOf(fluid, "message"), plugOf(injector, FluidParticle::FluidShape));
    wiring.doIt();
}
