// Showing and hiding the parts of a set-up, and pausing its solvers while the user works. The
// values go on a modifier step of the command, so undo shows and hides again what it was.
#include "commands/SceneLookup.h"
#include "commands/ZqQuarbHook.h"
#include "debris/ZqDebrisNode.h"
#include "debris/ZqGlueSolverNode.h"

#include <maya/MDagPath.h>
#include <maya/MFnDagNode.h>
#include <maya/MFnDependencyNode.h>
#include <maya/MPlugArray.h>
#include <maya/MSelectionList.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace kx::commands;

namespace {

// A case-sensitive substring test: "deform" is found in "layer_deform1" but not in "layerDeform1".
bool nameContains(const MObject& node, const char* word)
{
    return std::string(nameOf(node).asChar()).find(word) != std::string::npos;
}

// Covers the two usual spellings, since the search minds case. A name in full capitals matches
// neither.
bool nameContainsEither(const MObject& node, const char* capitalised, const char* lower)
{
    return nameContains(node, capitalised) || nameContains(node, lower);
}

// Compares the exact type name, so a node of a derived type does not count.
bool isOfTypeName(const MObject& node, const char* typeName)
{
    return MFnDependencyNode(node).typeName() == typeName;
}

// Only queues the change; nothing shows or hides until the caller runs doIt on the modifier.
void setVisible(MDGModifier& mod, const MObject& node, bool visible)
{
    mod.newPlugValueBool(plugOf(node, "visibility"), visible);
}

// Copies the direct children, shapes and transforms alike, in child order. Deeper descendants are
// not included.
std::vector<MObject> childrenOf(const MObject& node)
{
    std::vector<MObject> children;
    MFnDagNode fn(node);
    for (unsigned int i = 0; i < fn.childCount(); ++i) children.push_back(fn.child(i));
    return children;
}

// The solvers a layer owns through its message, and what feeds its glue solver's pieces.
struct OwnedSolvers {
    // Either handle stays null when the layer's message feeds no node of that type.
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
        // The null test keeps the first solver of each type when the message feeds several.
        if (owned.debris.isNull() && hasTypeId(n, ZqDebrisNode::id)) owned.debris = n;
        if (owned.glue.isNull() && hasTypeId(n, ZqGlueSolverNode::id)) owned.glue = n;
    }
    if (owned.glue.isNull()) return owned;
    const MPlug details = plugOf(owned.glue, ZqGlueSolverNode::InDetailInfo);
    // Counts connected elements rather than logical indices: with only elements 0 and 7 connected,
    // the loop runs for i = 0 and 1 and still reaches both. The count is capped at kMaxArrayScan.
    const unsigned int connected = std::min(details.numConnectedElements(), kMaxArrayScan);
    for (unsigned int i = 0; i < connected; ++i) {
        MPlugArray feeders;
        details.connectionByPhysicalIndex(i).connectedTo(feeders, true, false);
        // A node that feeds several elements is listed once for each, which merely queues the same
        // value for it again.
        for (unsigned int j = 0; j < feeders.length(); ++j) owned.glueInputs.push_back(feeders[j].node());
    }
    return owned;
}

// Nodes without a BlockFlag are passed over; false when the node has none.
bool setBlocked(MDGModifier& mod, const MObject& node, int value)
{
    if (node.isNull()) return false;
    MStatus found;
    // The flag is looked up by name because nodes of different types come through here, and the
    // status turns a missing attribute into a plain false.
    const MPlug flag = MFnDependencyNode(node).findPlug("BlockFlag", true, &found);
    if (!found) return false;
    mod.newPlugValueInt(flag, value);
    return true;
}

} // namespace

// Modes 0 and 1 hide and show the named node itself; modes 2 and 3 hide and show the shape below
// it.
void ZqQuarbHook::setSourceVisibility(const MString& nodeName, int mode)
{
    MDagPath path;
    if (!refusal.dagPath(nodeName, path)) return;
    if (mode < 0 || mode > 3) {
        refusal.refuse("-sourcevisibility takes a mode from 0 to 3");
        return;
    }
    MDGModifier& values = steps.dg();
    if (mode == 0 || mode == 1) {
        setVisible(values, path.node(), mode == 1);
    } else {
        // With no single shape below, the named node itself is switched.
        MDagPath shape = path;
        if (!shape.extendToShape()) shape = path;
        setVisible(values, shape.node(), mode == 3);
    }
    status = values.doIt();
}

// The mode picks which part of the layer changes: 0 and 1 the layer with its solvers, 2 and 3 its
// surfaces, 4 and 5 its child transforms with the debris solver, and 6 the selection.
void ZqQuarbHook::setTargetVisibility(const MString& nodeName, int mode)
{
    MDagPath path;
    if (!refusal.dagPath(nodeName, path)) return;
    if (mode < 0 || mode > 6) {
        refusal.refuse("-targetvisibility takes a mode from 0 to 6");
        return;
    }
    const MObject layer = path.node();
    const OwnedSolvers owned = ownedSolversOf(layer);
    MDGModifier& values = steps.dg();
    switch (mode) {
    case 0:
    case 1: {
        // Hiding and blocking go together: mode 0 gives visibility false and BlockFlag 1, mode 1
        // the reverse. The nodes feeding the glue solver are switched along with it.
        const bool block = mode == 0;
        setVisible(values, layer, !block);
        setBlocked(values, owned.debris, block);
        setBlocked(values, owned.glue, block);
        for (const MObject& input : owned.glueInputs) setBlocked(values, input, block);
        break;
    }
    case 2:
        for (const MObject& child : childrenOf(layer))
            if (isOfTypeName(child, "nurbsSurface")) setVisible(values, child, false);
        break;
    case 3:
        // Surfaces that do not match keep their state, so mode 2 followed by mode 3 leaves just
        // the deform surfaces switched on.
        for (const MObject& child : childrenOf(layer))
            if (isOfTypeName(child, "nurbsSurface") && nameContainsEither(child, "Deform", "deform"))
                setVisible(values, child, true);
        break;
    case 4:
    case 5:
        for (const MObject& child : childrenOf(layer))
            if (isOfTypeName(child, "transform")) setVisible(values, child, mode == 5);
        // Only the debris solver follows the child transforms here; the glue solver and its inputs
        // keep their flags.
        setBlocked(values, owned.debris, mode == 4);
        break;
    // The range check above leaves only mode 6 to arrive here.
    default: {
        // The last child in child order whose name holds "_deform" ends up selected alone.
        MString last;
        for (const MObject& child : childrenOf(layer))
            if (nameContains(child, "_deform")) last = pathOf(child);
        // Selecting through the modifier makes it part of the same step. With no matching child
        // nothing is queued and the selection stays as it was.
        if (last.length() > 0) values.commandToExecute("select -r " + last);
        break;
    }
    }
    status = values.doIt();
}

void ZqQuarbHook::setMapVisibility(const MString& nodeName, short layer, int show)
{
    // Rows follow the layer number and hold both spellings; the lower-case one also names the
    // layer in the refusal.
    static const char* const kWords[4][2] = {
        {"Deform", "deform"}, {"Pressure", "pressure"}, {"Secondary", "secondary"}, {"Cracks", "cracks"}};
    MDagPath path;
    if (!refusal.dagPath(nodeName, path)) return;
    if (show != 0 && show != 1) {
        refusal.refuse("-mapvisibility shows with 1 and hides with 0");
        return;
    }
    // Must come before kWords is indexed, since layer picks the row directly.
    if (layer < 0 || layer > 3) {
        refusal.refuse("-mapvisibility takes a layer from 0 (deform) to 3 (cracks)");
        return;
    }
    MDGModifier& values = steps.dg();
    bool any = false;
    for (const MObject& child : childrenOf(path.node()))
        if (isOfTypeName(child, "nurbsSurface") && nameContainsEither(child, kWords[layer][0], kWords[layer][1])) {
            setVisible(values, child, show == 1);
            any = true;
        }
    if (!any) {
        refusal.refuse(nodeName + " has no " + kWords[layer][1] +
                       " map surface below it: give a layer made by quarbhook -newquarb");
        return;
    }
    status = values.doIt();
}

// Reaches every node the message feeds that has a BlockFlag, whatever its type, but does not go on
// to the nodes feeding a glue solver, as hiding the whole layer does.
void ZqQuarbHook::blockSolvers(const MString& nodeName, int value)
{
    MObject node;
    if (!refusal.node(nodeName, node)) return;
    MPlugArray fed;
    plugOf(node, "message").connectedTo(fed, false, true);
    MDGModifier& values = steps.dg();
    bool any = false;
    // setBlocked stands left of the || so that it runs for each node; the other way round, the
    // first success would skip the rest.
    for (unsigned int i = 0; i < fed.length(); ++i) any = setBlocked(values, fed[i].node(), value) || any;
    if (!any) {
        refusal.refuse(nodeName + " owns no solver to block: its message feeds no node with a BlockFlag");
        return;
    }
    status = values.doIt();
}
