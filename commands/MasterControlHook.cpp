/*
 * Creates one clock node, drives it from the scene's time node when there is one, and walks all
 * dependency nodes to connect the playback nodes to it. Connections are only queued during the
 * walk and are made together by a single doIt at the end. The modifier comes from the command's
 * steps, so undo and redo replay the node and its connections as one step.
 */
#include "commands/MasterControlHook.h"

#include "commands/SceneLookup.h"
#include "damage/DamageCache.h"
#include "record/DebrisEmit.h"
#include "record/GlueBake.h"
#include "record/MasterControl.h"

#include <maya/MArgList.h>
#include <maya/MFn.h>
#include <maya/MFnDependencyNode.h>
#include <maya/MIntArray.h>
#include <maya/MItDependencyNodes.h>
#include <maya/MPlugArray.h>

using namespace kx::commands;

namespace {

const MTypeId kDamageEmit(DamageCache::kDamageEmitTypeId);
const MTypeId kDamageObject(DamageCache::kDamageObjectTypeId);

} // namespace

void* MasterControlHook::creator() { return new MasterControlHook; }

void MasterControlHook::feedIfFree(MDGModifier& wiring, const MPlug& source, const MObject& target, const char* input)
{
    // A null plug means the target offers no such input, and is passed over just like one that is
    // already driven.
    const MPlug destination = plugOf(target, input);
    if (destination.isNull() || destination.isConnected()) return;
    wiring.connect(source, destination);
}

void MasterControlHook::feedParticleStartFrames(MDGModifier& wiring, const MObject& master,
                                                const MObject& damageEmit)
{
    MPlug outputs = plugOf(damageEmit, "output");
    if (outputs.isNull()) return;
    MIntArray indices;
    // Array elements can be sparse: with elements 0 and 5 in use, counting from 0 to 1 would miss
    // the second, so the existing logical indices are fetched.
    outputs.getExistingArrayAttributeIndices(indices);
    for (unsigned int i = 0; i < indices.length(); ++i) {
        const MPlug element = outputs.elementByLogicalIndex(static_cast<unsigned int>(indices[i]));
        if (!element.isConnected()) continue;
        MPlugArray fed;
        // The flags ask for destinations only, which are the nodes this output feeds.
        element.connectedTo(fed, false, true);
        for (unsigned int j = 0; j < fed.length(); ++j) {
            const MObject particle = fed[j].node();
            if (particle.apiType() == MFn::kParticle)
                feedIfFree(wiring, plugOf(master, MasterControl::QuarbStartFrame), particle, "startFrame");
        }
    }
}

MStatus MasterControlHook::doIt(const MArgList&)
{
    const MObject time = timeNode();
    MDGModifier& wiring = steps.dg();
    const MObject master = wiring.createNode(MasterControl::id);
    MFnDependencyNode(master).setName("MasterControl");
    if (!time.isNull()) feedIfFree(wiring, plugOf(time, "outTime"), master, "Time");

    for (MItDependencyNodes it; !it.isDone(); it.next()) {
        const MObject node = it.thisNode();
        const MTypeId type = MFnDependencyNode(node).typeId();
        const bool glue = type == GlueBake::id;
        // Nodes of other types are skipped; the glue type is noted separately because it takes
        // fewer inputs.
        if (!glue && type != DebrisEmit::id && type != kDamageEmit && type != kDamageObject) continue;
        feedIfFree(wiring, plugOf(master, MasterControl::QuarbStartTime), node, "PlayBackStart");
        feedIfFree(wiring, plugOf(master, MasterControl::QuarbTimeStretch), node, "TimeStretch");
        // A GlueBake node gets the start time and stretch alone, without the motion blur and
        // shutter inputs.
        if (glue) continue;
        feedIfFree(wiring, plugOf(master, MasterControl::MotionBlurFlag), node, "MotionBlurFlag");
        feedIfFree(wiring, plugOf(master, MasterControl::ShutterTiming), node, "ShutterTiming");
        if (type == kDamageEmit) feedParticleStartFrames(wiring, master, node);
    }
    wiring.doIt();
    return finish();
}
