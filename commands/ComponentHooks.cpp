// Component hooks: the face or edge component list a debris or damage node computes, plugged into
// a named attribute of the operation nodes placed downstream of the node's meshes.
#include "commands/SceneLookup.h"
#include "commands/ZqDamageHook.h"
#include "record/DebrisEmit.h"

#include <maya/MFnDependencyNode.h>
#include <maya/MGlobal.h>
#include <maya/MPlugArray.h>

#include <algorithm>
#include <cstdio>

using namespace kx::commands;

namespace {

bool isEmitter(const MObject& node)
{
    return hasTypeId(node, DebrisEmit::id) || hasTypeId(node, ZqDamageHook::damageEmitId) ||
           hasTypeId(node, ZqDamageHook::damageObjectId);
}

// The debris or damage node that drives the first mesh below a transform, or a null object.
MObject damageNodeOf(const MObject& transform)
{
    MObject mesh = firstChildOfType(transform, MFn::kMesh);
    if (mesh.isNull()) return MObject();
    MItDependencyGraph it(mesh, MFn::kInvalid, MItDependencyGraph::kUpstream, MItDependencyGraph::kBreadthFirst,
                          MItDependencyGraph::kNodeLevel);
    for (; !it.isDone(); it.next())
        if (isEmitter(it.currentItem())) return it.currentItem();
    return MObject();
}

void print(const char* text)
{
    std::printf("%s", text);
    std::fflush(stdout);
}

} // namespace

// A DebrisEmit's mesh outputs are arrays whose element 0 is the primary mesh; the damage nodes
// have single mesh outputs.
MPlug ZqDamageHook::primaryMeshPlug(const MObject& node, const char* attribute)
{
    const MPlug plug = plugOf(node, attribute);
    return plug.isArray() ? plug.elementByLogicalIndex(0) : plug;
}

std::vector<MObject> ZqDamageHook::collectEmitters(MSelectionList selection)
{
    std::vector<MObject> nodes;
    for (unsigned int i = 0; i < selection.length(); ++i) {
        MObject item;
        if (!selection.getDependNode(i, item)) continue;
        if (isEmitter(item)) {
            nodes.push_back(item);
            continue;
        }
        if (item.apiType() != MFn::kTransform) continue;
        const MObject node = damageNodeOf(item);
        if (!node.isNull()) nodes.push_back(node);
    }
    return nodes;
}

void ZqDamageHook::hookComponents(bool edges, MString attributeName)
{
    MSelectionList selection;
    MGlobal::getActiveSelectionList(selection);
    // Only transforms lead to nodes here: a debris or damage node selected itself is not hooked.
    std::vector<MObject> nodes;
    for (unsigned int i = 0; i < selection.length(); ++i) {
        MObject item;
        if (!selection.getDependNode(i, item) || item.apiType() != MFn::kTransform) continue;
        const MObject node = damageNodeOf(item);
        if (!node.isNull()) nodes.push_back(node);
    }

    // Plugs this call has queued a connection into count as connected, so a node reached twice
    // does not queue the same connection again.
    if (nodes.empty()) {
        refusal.refuse(MString(edges ? "-hookedge" : "-hookface") +
                       " needs a mesh transform that a DebrisEmit, DamageEmit or DamageObject drives selected");
        return;
    }
    MDGModifier& wiring = steps.dg();
    std::vector<MPlug> queued;
    bool hooked = false; // now or before
    auto pass = [&](const char* meshAttribute, bool report) {
        for (const MObject& node : nodes) {
            const MPlug component = plugOf(node, edges ? "OutEdgeComponent" : "OutFaceComponent");
            MPlugArray destinations;
            primaryMeshPlug(node, meshAttribute).connectedTo(destinations, false, true);
            if (report && destinations.length() == 0) print("PLUG NOT CONNECTED \n");
            for (unsigned int k = 0; k < destinations.length(); ++k) {
                const MObject target = destinations[k].node();
                if (target.apiType() == MFn::kMesh) continue;
                MStatus found;
                const MPlug plug = MFnDependencyNode(target).findPlug(attributeName, true, &found);
                if (!found || plug.isNull()) {
                    if (report) print("ATTRIBUTE DOESN't EXIST \n");
                    continue;
                }
                hooked = true;
                if (plug.isConnected() || std::find(queued.begin(), queued.end(), plug) != queued.end()) {
                    if (report) print("ATTRIBUUTE CONNECTED \n");
                    continue;
                }
                wiring.connect(component, plug);
                queued.push_back(plug);
            }
        }
    };
    pass("OutMesh", false);
    pass("RefMesh", true);
    if (!hooked) {
        refusal.refuse("no node downstream of the selected meshes has an attribute named " + attributeName);
        return;
    }
    wiring.doIt();
}
