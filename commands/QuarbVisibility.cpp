// Showing and hiding the parts of a set-up, and pausing its solvers while the user works.
// These write plug values directly: the command's undo does not take them back.
#include "commands/SceneLookup.h"
#include "commands/ZqQuarbHook.h"
#include "debris/ZqDebrisNode.h"
#include "debris/ZqGlueSolverNode.h"

#include <maya/MDagPath.h>
#include <maya/MFnDagNode.h>
#include <maya/MFnDependencyNode.h>
#include <maya/MGlobal.h>
#include <maya/MPlugArray.h>
#include <maya/MSelectionList.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace kx::commands;

namespace {

bool nameContains(const MObject& node, const char* word)
{
    return std::string(nameOf(node).asChar()).find(word) != std::string::npos;
}

bool nameContainsEither(const MObject& node, const char* capitalised, const char* lower)
{
    return nameContains(node, capitalised) || nameContains(node, lower);
}

bool isOfTypeName(const MObject& node, const char* typeName)
{
    return MFnDependencyNode(node).typeName() == typeName;
}

MStatus setVisible(const MObject& node, bool visible) { return plugOf(node, "visibility").setValue(visible); }

std::vector<MObject> childrenOf(const MObject& node)
{
    std::vector<MObject> children;
    MFnDagNode fn(node);
    for (unsigned int i = 0; i < fn.childCount(); ++i) children.push_back(fn.child(i));
    return children;
}

// The solvers a layer owns through its message, and what feeds its glue solver's pieces.
struct OwnedSolvers {
    MObject debris, glue;
    std::vector<MObject> glueInputs;
};

OwnedSolvers ownedSolversOf(const MObject& layer)
{
    OwnedSolvers owned;
    MPlugArray fed;
    plugOf(layer, "message").connectedTo(fed, false, true);
    for (unsigned int i = 0; i < fed.length(); ++i) {
        const MObject n = fed[i].node();
        if (owned.debris.isNull() && hasTypeId(n, ZqDebrisNode::id)) owned.debris = n;
        if (owned.glue.isNull() && hasTypeId(n, ZqGlueSolverNode::id)) owned.glue = n;
    }
    if (owned.glue.isNull()) return owned;
    const MPlug details = plugOf(owned.glue, ZqGlueSolverNode::InDetailInfo);
    const unsigned int connected = std::min(details.numConnectedElements(), kMaxArrayScan);
    for (unsigned int i = 0; i < connected; ++i) {
        MPlugArray feeders;
        details.connectionByPhysicalIndex(i).connectedTo(feeders, true, false);
        for (unsigned int j = 0; j < feeders.length(); ++j) owned.glueInputs.push_back(feeders[j].node());
    }
    return owned;
}

MStatus setBlocked(const MObject& node, bool blocked)
{
    if (node.isNull()) return MS::kSuccess;
    MStatus found;
    MPlug flag = MFnDependencyNode(node).findPlug("BlockFlag", true, &found);
    return found ? flag.setValue(blocked) : found;
}

} // namespace

void ZqQuarbHook::setSourceVisibility(const MString& nodeName, int mode)
{
    MDagPath path;
    if (!resolveDagPath(nodeName, path)) return;
    if (mode == 0 || mode == 1) {
        status = setVisible(path.node(), mode == 1);
    } else if (mode == 2 || mode == 3) {
        // With no single shape below, the named node itself is switched.
        MDagPath shape = path;
        if (!shape.extendToShape()) shape = path;
        status = setVisible(shape.node(), mode == 3);
    }
}

void ZqQuarbHook::setTargetVisibility(const MString& nodeName, int mode)
{
    MDagPath path;
    if (!resolveDagPath(nodeName, path)) return;
    const MObject layer = path.node();
    const OwnedSolvers owned = ownedSolversOf(layer);
    switch (mode) {
    case 0:
    case 1: {
        const bool block = mode == 0;
        status = setVisible(layer, !block);
        setBlocked(owned.debris, block);
        setBlocked(owned.glue, block);
        for (const MObject& input : owned.glueInputs) setBlocked(input, block);
        break;
    }
    case 2:
        for (const MObject& child : childrenOf(layer))
            if (isOfTypeName(child, "nurbsSurface")) status = setVisible(child, false);
        break;
    case 3:
        for (const MObject& child : childrenOf(layer))
            if (isOfTypeName(child, "nurbsSurface") && nameContainsEither(child, "Deform", "deform"))
                status = setVisible(child, true);
        break;
    case 4:
    case 5:
        for (const MObject& child : childrenOf(layer))
            if (isOfTypeName(child, "transform")) status = setVisible(child, mode == 5);
        setBlocked(owned.debris, mode == 4);
        break;
    case 6:
        for (const MObject& child : childrenOf(layer))
            if (nameContains(child, "_deform")) MGlobal::selectByName(pathOf(child), MGlobal::kReplaceList);
        break;
    default:
        break;
    }
}

void ZqQuarbHook::setMapVisibility(const MString& nodeName, short layer, int show)
{
    static const char* const kWords[4][2] = {
        {"Deform", "deform"}, {"Pressure", "pressure"}, {"Secondary", "secondary"}, {"Cracks", "cracks"}};
    MDagPath path;
    if (!resolveDagPath(nodeName, path)) return;
    if (show != 0 && show != 1) return;
    if (layer < 0 || layer > 3) return;
    for (const MObject& child : childrenOf(path.node()))
        if (isOfTypeName(child, "nurbsSurface") && nameContainsEither(child, kWords[layer][0], kWords[layer][1]))
            status = setVisible(child, show == 1);
}

void ZqQuarbHook::blockSolvers(const MString& nodeName, int value)
{
    MObject node;
    if (!resolveNode(nodeName, node)) return;
    MPlugArray fed;
    plugOf(node, "message").connectedTo(fed, false, true);
    for (unsigned int i = 0; i < fed.length(); ++i) {
        MPlug flag = MFnDependencyNode(fed[i].node()).findPlug("BlockFlag", true, &status);
        if (status) flag.setValue(value);
    }
}
