// Setting one attribute on every selected Slab or Sweep, each spread by its own random offset.
#include "commands/PluginNodeSuspension.h"
#include "commands/SceneLookup.h"
#include "commands/ZqQuarbHook.h"
#include "slab/RockNode.h"
#include "sweep/ZqSweepNode.h"

#include <maya/MFnDagNode.h>
#include <maya/MFnDependencyNode.h>
#include <maya/MGlobal.h>
#include <maya/MSelectionList.h>

#include <cstdio>
#include <algorithm>
#include <cstdlib>

using namespace kx::commands;

namespace {

const MTypeId kDamageEmitId(0x1073B1);

bool contains(const std::vector<MObject>& nodes, const MObject& node)
{
    for (const MObject& n : nodes)
        if (n == node) return true;
    return false;
}

// Breadth-first from root in the direction given; a damage node met on the way restarts the walk
// from itself, so the search goes on upstream of the damage mesh. Nodes seen before a restart are
// not taken again, so cycles through damage nodes end.
MObject walkToType(const MObject& root, const MTypeId& wanted, MItDependencyGraph::Direction direction,
                   bool restartAtDamage)
{
    std::vector<MObject> visited;
    MItDependencyGraph it(root, MFn::kInvalid, direction, MItDependencyGraph::kBreadthFirst,
                          MItDependencyGraph::kNodeLevel);
    for (; !it.isDone(); it.next()) {
        const MObject node = it.currentItem();
        if (contains(visited, node)) continue;
        visited.push_back(node);
        if (hasTypeId(node, wanted)) return node;
        if (restartAtDamage && (hasTypeId(node, kDamageEmitId) || hasTypeId(node, kDamageObjectId)) && node != root)
            it.resetTo(node, MFn::kInvalid, direction, MItDependencyGraph::kBreadthFirst,
                       MItDependencyGraph::kNodeLevel);
    }
    return MObject();
}

MObject firstChildOfType(const MObject& transform, MFn::Type type)
{
    MFnDagNode fn(transform);
    for (unsigned int i = 0; i < fn.childCount(); ++i)
        if (fn.child(i).apiType() == type) return fn.child(i);
    return MObject();
}

// The node of the wanted type upstream of the transform's first mesh, through damage nodes.
void meshWalk(const MObject& transform, const MTypeId& wanted, std::vector<MObject>& found)
{
    const MObject mesh = firstChildOfType(transform, MFn::kMesh);
    if (mesh.isNull()) return;
    const MObject node = walkToType(mesh, wanted, MItDependencyGraph::kUpstream, true);
    if (!node.isNull()) found.push_back(node);
}

} // namespace

std::vector<MObject> ZqQuarbHook::findSlabNodes(const MSelectionList& selection)
{
    std::vector<MObject> found;
    for (unsigned int i = 0; i < selection.length(); ++i) {
        MObject node;
        if (!selection.getDependNode(i, node)) continue;
        if (hasTypeId(node, RockNode::id)) found.push_back(node);
        else if (node.apiType() == MFn::kTransform) meshWalk(node, RockNode::id, found);
    }
    return found;
}

std::vector<MObject> ZqQuarbHook::findSweepNodes(const MSelectionList& selection)
{
    std::vector<MObject> found;
    for (unsigned int i = 0; i < selection.length(); ++i) {
        MObject node;
        if (!selection.getDependNode(i, node)) continue;
        if (hasTypeId(node, ZqSweepNode::id)) {
            found.push_back(node);
            continue;
        }
        if (node.apiType() != MFn::kTransform) continue;
        if (MFnDagNode(node).inUnderWorld()) {
            const MObject curve = firstChildOfType(node, MFn::kNurbsCurve);
            if (curve.isNull()) continue;
            const MObject sweep = walkToType(curve, ZqSweepNode::id, MItDependencyGraph::kDownstream, false);
            if (!sweep.isNull()) found.push_back(sweep);
        }
        meshWalk(node, ZqSweepNode::id, found);
    }
    return found;
}

void ZqQuarbHook::randomizeAttribute(int kind, const MString& attribute, double value)
{
    MSelectionList selection;
    MGlobal::getActiveSelectionList(selection);
    if (selection.length() == 0) return;
    std::vector<MObject> nodes;
    if (kind == 0) nodes = findSlabNodes(selection);
    else if (kind == 1) nodes = findSweepNodes(selection);

    for (const MObject& node : nodes) {
        const double u = drand48();
        const double v = u * 2.0 * randomRange + value - randomRange;
        // The name goes through the node's own attribute lookup, never into MEL text.
        MStatus found;
        const MPlug plug = MFnDependencyNode(node).findPlug(attribute, true, &found);
        if (!found || plug.isNull()) {
            std::printf("%s has no attribute %s \n", nameOf(node).asChar(), attribute.asChar());
            std::fflush(stdout);
            continue;
        }
        dgModB.newPlugValueDouble(plug, v);
    }
    dgModB.doIt();
}
