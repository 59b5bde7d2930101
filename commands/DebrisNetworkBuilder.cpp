// The debris network of a layer: a particle shape driven by a DebrisSolver, and a DebrisEmit
// that turns the solver's baked pieces into debris meshes and records them.
#include "commands/SceneLookup.h"
#include "commands/ZqQuarbHook.h"
#include "debris/ZqDebrisNode.h"
#include "record/DebrisEmit.h"
#include "record/RecordNode.h"

#include <maya/MFnDependencyNode.h>
#include <maya/MGlobal.h>
#include <maya/MSelectionList.h>

#include <vector>

using namespace kx::commands;

namespace {

// The DAG nodes of one network, in creation order.
struct DebrisNetwork {
    unsigned int index = 0; // in the caller's lists
    MObject layer;
    MObject particleTransform, particleShape, group, emitter;
    MObject primary, secondary, primaryRef, secondaryRef;
    MObject primaryMesh, secondaryMesh, primaryRefMesh, secondaryRefMesh;
};

void createNetworkNodes(MDagModifier& mod, DebrisNetwork& n)
{
    n.particleTransform = mod.createNode("transform", n.layer);
    n.particleShape = mod.createNode("particle", n.particleTransform);
    n.group = mod.createNode("transform", n.layer);
    n.emitter = mod.createNode(DebrisEmit::id, n.group);
    n.primary = mod.createNode("transform", n.group);
    n.secondary = mod.createNode("transform", n.group);
    n.primaryRef = mod.createNode("transform", n.group);
    n.secondaryRef = mod.createNode("transform", n.group);
    n.primaryMesh = mod.createNode("mesh", n.primary);
    n.secondaryMesh = mod.createNode("mesh", n.secondary);
    n.primaryRefMesh = mod.createNode("mesh", n.primaryRef);
    n.secondaryRefMesh = mod.createNode("mesh", n.secondaryRef);
}

void nameNetworkNodes(const DebrisNetwork& n, const MString& prefix)
{
    const std::pair<const MObject*, const char*> names[] = {
        {&n.particleTransform, "_debParticle#"}, {&n.particleShape, "_debParticleShape#"},
        {&n.group, "_Debris#"},                  {&n.primary, "_primDeb#"},
        {&n.secondary, "_secDeb#"},              {&n.primaryRef, "_primDebRef#"},
        {&n.secondaryRef, "_secDebRef#"},        {&n.primaryMesh, "_primDebShape#"},
        {&n.secondaryMesh, "_secDebShape#"},     {&n.primaryRefMesh, "_primDebRefShape#"},
        {&n.secondaryRefMesh, "_secDebRefShape#"}, {&n.emitter, "_debEmit#"},
    };
    for (const auto& entry : names) MFnDependencyNode(*entry.first).setName(prefix + entry.second);
}

void queueNetworkLines(MDGModifier& mod, const DebrisNetwork& n)
{
    const MString emitter = pathOf(n.emitter);
    const MString particles = pathOf(n.particleTransform);
    const MString primaryRef = pathOf(n.primaryRef), secondaryRef = pathOf(n.secondaryRef);
    mod.commandToExecute("setAttr " + emitter + ".it 0");
    mod.commandToExecute("setAttr " + emitter + ".dx 0.0");
    mod.commandToExecute("setAttr " + particles + ".it 0");
    mod.commandToExecute("setAttr " + particles + ".visibility 0");
    mod.commandToExecute("setAttr " + primaryRef + ".template 1");
    mod.commandToExecute("setAttr " + secondaryRef + ".template 1");
    mod.commandToExecute("setAttr " + primaryRef + ".visibility 0");
    mod.commandToExecute("setAttr " + secondaryRef + ".visibility 0");
    for (const MObject* locked : {&n.primary, &n.secondary, &n.primaryRef, &n.secondaryRef}) {
        const MString path = pathOf(*locked);
        for (const char* channel : {".translate", ".rotate", ".scale"})
            mod.commandToExecute("setAttr -l true " + path + channel);
    }
}

} // namespace

void ZqQuarbHook::buildDebrisNetwork(MString prefix, MStringArray layerPaths, MObjectArray dataHandlers)
{
    const MObject time = timeNode();
    const MPlug outTime = plugOf(time, "outTime");

    std::vector<DebrisNetwork> networks;
    MDagModifier& shapes = steps.dag();
    for (unsigned int k = 0; k < layerPaths.length(); ++k) {
        DebrisNetwork n;
        n.index = k;
        MSelectionList list;
        // A path that names nothing gets no network.
        if (!list.add(layerPaths[k]) || !list.getDependNode(0, n.layer)) continue;
        createNetworkNodes(shapes, n);
        networks.push_back(n);
    }
    shapes.doIt();

    MDGModifier& wiring = steps.dg();
    MDGModifier& lines = steps.dg();
    for (const DebrisNetwork& n : networks) {
        nameNetworkNodes(n, prefix);
        addParticleAttributes(n.particleShape);

        const MObject solver = wiring.createNode(ZqDebrisNode::id);
        wiring.connect(plugOf(n.layer, "message"), plugOf(solver, ZqDebrisNode::Owner));
        wiring.connect(plugOf(n.particleShape, "fieldData"), plugOf(solver, ZqDebrisNode::ParticleData));
        const MPlug forces = plugOf(n.particleShape, "inputForce");
        wiring.connect(plugOf(solver, ZqDebrisNode::OutParticleForce),
                       forces.elementByLogicalIndex(firstFreeElement(forces)));
        wiring.connect(plugOf(n.particleShape, "event"), plugOf(solver, ZqDebrisNode::ParticleEvent));
        wiring.connect(outTime, plugOf(solver, ZqDebrisNode::Time));
        wiring.connect(outTime, plugOf(n.particleShape, "currentTime"));
        wiring.connect(plugOf(solver, ZqDebrisNode::BakeInfo), plugOf(n.emitter, DebrisEmit::BakeInfo));
        wiring.connect(plugOf(n.group, "worldMatrix").elementByLogicalIndex(0),
                       plugOf(n.emitter, DebrisEmit::DebrisMatrix));
        const MPlug outMesh = plugOf(n.emitter, DebrisEmit::OutMesh);
        const MPlug refMesh = plugOf(n.emitter, DebrisEmit::RefMesh);
        wiring.connect(outMesh.elementByLogicalIndex(0), plugOf(n.primaryMesh, "inMesh"));
        wiring.connect(outMesh.elementByLogicalIndex(1), plugOf(n.secondaryMesh, "inMesh"));
        wiring.connect(refMesh.elementByLogicalIndex(0), plugOf(n.primaryRefMesh, "inMesh"));
        wiring.connect(refMesh.elementByLogicalIndex(1), plugOf(n.secondaryRefMesh, "inMesh"));
        wiring.connect(plugOf(n.primaryRefMesh, "message"), plugOf(n.primaryMesh, "referenceObject"));
        wiring.connect(plugOf(n.secondaryRefMesh, "message"), plugOf(n.secondaryMesh, "referenceObject"));
        wiring.connect(outTime, plugOf(n.emitter, "currentTime"));

        MObject handler = n.index < dataHandlers.length() ? dataHandlers[n.index] : MObject();
        if (handler.isNull()) {
            handler = wiring.createNode(RecordNode::id);
            wiring.connect(outTime, plugOf(handler, RecordNode::Time));
        }
        wiring.connect(plugOf(handler, RecordNode::RecordInfo), plugOf(n.emitter, DebrisEmit::RecordInfo));
        const MPlug indices = plugOf(handler, RecordNode::RecordIndex);
        wiring.connect(indices.elementByLogicalIndex(firstFreeElement(indices)),
                       plugOf(n.emitter, DebrisEmit::RecordIndex));

        queueNetworkLines(lines, n);
    }
    wiring.doIt();
    lines.doIt();
}
