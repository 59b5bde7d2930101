// Setting one attribute on every selected Slab or Sweep, each spread by its own random offset.
#include "commands/PluginNodeSuspension.h"
#include "commands/SceneLookup.h"
#include "commands/ZqQuarbHook.h"
#include "slab/RockNode.h"
#include "sweep/ZqSweepNode.h"

#include <maya/MFn.h>
#include <maya/MFnDagNode.h>
#include <maya/MFnDependencyNode.h>
#include <maya/MGlobal.h>
#include <maya/MSelectionList.h>

#include <cstdio>
#include <algorithm>
#include <cstdlib>

using namespace kx::commands;

std::vector<MObject> ZqQuarbHook::findSlabNodes(const MSelectionList& selection)
{
    std::vector<MObject> found;
    for (unsigned int i = 0; i < selection.length(); ++i) {
        MObject node;
        if (!selection.getDependNode(i, node)) continue;
        if (hasTypeId(node, RockNode::id)) found.push_back(node);
        else if (node.apiType() == MFn::kTransform) appendUpstreamOfMesh(node, RockNode::id, found);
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
        if (node.apiType() == MFn::kTransform) appendSweepsOf(node, found);
    }
    return found;
}

void ZqQuarbHook::randomizeAttribute(int kind, const MString& attribute, double value)
{
    MSelectionList selection;
    MGlobal::getActiveSelectionList(selection);
    if (selection.length() == 0) return;
    std::vector<MObject> nodes;
    MDGModifier& values = steps.dg();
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
        values.newPlugValueDouble(plug, v);
    }
    values.doIt();
}
