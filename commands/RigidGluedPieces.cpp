// Glued pieces (-glue): the user's own geometry held on a layer by its GlueSolver until it snaps
// off, simulated by the current rigid-body solver, recorded by a GlueObject and driven through
// a glue transform that becomes the piece's parent.
#include "commands/GlueLayer.h"
#include "commands/SceneLookup.h"
#include "commands/ZqRigidHook.h"
#include "debris/ZqGlueSolverNode.h"
#include "explosives/ZqQuarbSurface.h"
#include "record/GlueBake.h"
#include "record/RecordNode.h"
#include "rigid/body/ZqRigidBodyNode.h"
#include "rigid/solver/ZqRigidSolver.h"

#include <maya/MFnDagNode.h>
#include <maya/MFnDependencyNode.h>
#include <maya/MGlobal.h>
#include <maya/MItDag.h>
#include <maya/MItDependencyGraph.h>
#include <maya/MPlugArray.h>
#include <maya/MSelectionList.h>

#include <cstdio>
#include <string>
#include <vector>

using namespace kx::commands;

namespace {

bool feedsType(const MPlug& plug, const MTypeId& id)
{
    MPlugArray fed;
    plug.connectedTo(fed, false, true);
    for (unsigned int i = 0; i < fed.length(); ++i)
        if (hasTypeId(fed[i].node(), id)) return true;
    return false;
}

// Geometry below the transform's first child; the layer's own surfaces do not count.
bool holdsPieceGeometry(const MObject& transform, const MObject& layer)
{
    MFnDagNode dag(transform);
    if (dag.childCount() == 0) return false;
    MItDag it;
    it.reset(dag.child(0), MItDag::kDepthFirst);
    for (; !it.isDone(); it.next()) {
        const MObject node = it.currentItem();
        if (node.apiType() == MFn::kMesh) return true;
        if (node.apiType() == MFn::kNurbsSurface && !(MFnDagNode(node).parent(0) == layer)) return true;
    }
    return false;
}

bool isPiece(const MObject& node, const MObject& layer)
{
    if (node.apiType() != MFn::kTransform || MFnDagNode(node).inUnderWorld()) return false;
    const MPlug matrix = plugOf(node, "matrix");
    if (feedsType(matrix, ZqGlueSolverNode::id) || !holdsPieceGeometry(node, layer)) return false;
    MStatus found;
    const MPlug intermediate = MFnDependencyNode(node).findPlug("intermediateObject", true, &found);
    if (found && intermediate.asBool()) return false;
    return !feedsType(matrix, ZqRigidBodyNode::id);
}

// The selected pieces, in selection order. A piece below another selected piece would be
// carried away by that piece's reparenting before its own, so it is refused.
std::vector<MObject> selectedPieces(const MObject& layer)
{
    MSelectionList selection;
    MGlobal::getActiveSelectionList(selection);
    std::vector<MObject> candidates;
    for (unsigned int s = 0; s < selection.length(); ++s) {
        MObject node;
        if (selection.getDependNode(s, node) && isPiece(node, layer)) candidates.push_back(node);
    }
    std::vector<MObject> pieces;
    for (const MObject& piece : candidates) {
        const std::string path = pathOf(piece).asChar();
        bool nested = false;
        for (const MObject& other : candidates) {
            const std::string above = std::string(pathOf(other).asChar()) + "|";
            nested = nested || path.compare(0, above.size(), above) == 0;
        }
        if (nested) {
            std::printf("ERROR: %s lies below another selected piece \n", path.c_str());
            std::fflush(stdout);
        } else {
            pieces.push_back(piece);
        }
    }
    return pieces;
}

// Whether the name is stem followed by one or more digits; with anyPrefix, whatever comes
// before the stem.
bool isNumbered(const std::string& name, const std::string& stem, bool anyPrefix)
{
    std::size_t end = name.size();
    while (end > 0 && name[end - 1] >= '0' && name[end - 1] <= '9') --end;
    if (end == name.size() || end < stem.size()) return false;
    if (name.compare(end - stem.size(), stem.size(), stem) != 0) return false;
    return anyPrefix || end == stem.size();
}

// The group a gluing made under the layer: a transform named as it was made (the layer's name,
// "_Objects" and a number) or as a run renamed it (a prefix, "_gObjects" and a number). Only
// those names count, so a layer surface or a user's node whose name happens to hold "Objects"
// is never taken for it.
MObject findObjectsGroup(const MObject& layer)
{
    MFnDagNode dag(layer);
    const std::string made = std::string(nameOf(layer).asChar()) + "_Objects";
    for (unsigned int c = 0; c < dag.childCount(); ++c) {
        const MObject child = dag.child(c);
        if (child.apiType() != MFn::kTransform) continue;
        const std::string name = nameOf(child).asChar();
        if (isNumbered(name, made, false) || isNumbered(name, "_gObjects", true)) return child;
    }
    return MObject();
}

// The record handler of the set-up whose surfaces the glue solver follows.
MObject findRecordHandler(const MObject& glueSolver)
{
    MPlug targets = plugOf(glueSolver, ZqGlueSolverNode::TargetCG).elementByLogicalIndex(0);
    MItDependencyGraph it(targets, MFn::kInvalid,
                          MItDependencyGraph::kUpstream, MItDependencyGraph::kDepthFirst,
                          MItDependencyGraph::kNodeLevel);
    for (; !it.isDone(); it.next()) {
        if (!hasTypeId(it.currentItem(), ZqQuarbSurface::id)) continue;
        MPlugArray fed;
        plugOf(it.currentItem(), "message").connectedTo(fed, false, true);
        for (unsigned int i = 0; i < fed.length(); ++i)
            if (hasTypeId(fed[i].node(), RecordNode::id)) return fed[i].node();
        return MObject();
    }
    return MObject();
}

void disconnectOutputs(MDGModifier& mod, const MPlug& output)
{
    MPlugArray fed;
    output.connectedTo(fed, false, true);
    for (unsigned int i = 0; i < fed.length(); ++i) mod.disconnect(output, fed[i]);
}

} // namespace

MObject ZqRigidHook::createGlue(const MString& layerName)
{
    MDagPath layerPath;
    if (!refusal.dagPath(layerName, layerPath)) return MObject();
    const MObject layer = layerPath.node();
    const std::vector<MObject> pieces = selectedPieces(layer);
    if (pieces.empty()) {
        refusal.refuse("-glue needs the transforms of the meshes or surfaces to glue selected, none of them "
                       "glued already");
        return MObject();
    }
    const MObject solver = currentSolver();

    // Everything the pieces need is checked before anything is built.
    MObject glue = findLayerGlueSolver(layer);
    GlueLayer surfaces;
    MString prefix = objectName;
    if (glue.isNull()) {
        surfaces = findGlueLayer(layerName);
        if (!surfaces.complete()) {
            refusal.refuse(layerName + " is not a layer made by quarbhook -newquarb");
            return MObject();
        }
        if (!hasObjectName) prefix = parentName(surfaces.controlSurface);
    } else if (!hasObjectName) {
        prefix = parentName(sourceNode(plugOf(glue, ZqGlueSolverNode::SourceCG)));
        if (prefix.length() == 0) {
            refusal.refuse(layerName + " has no control surface to glue to: its GlueSolver " + nameOf(glue) +
                           " takes none through SourceCG");
            return MObject();
        }
    }

    MObject group = findObjectsGroup(layer);
    MDagModifier& grouping = steps.dag();
    if (group.isNull()) {
        group = grouping.createNode("transform", layer);
        MFnDependencyNode(group).setName(nameOf(layer) + "_Objects#");
    }
    // Renamed before anything is built below it, so that every path this run queues names the
    // group as it stays; on the modifier, so that undo gives a group that was there before its
    // old name back and the paths that earlier runs queued hold again when they are redone.
    grouping.renameNode(group, prefix + "_gObjects#");
    grouping.doIt();
    if (glue.isNull()) glue = wireGlueNetwork(surfaces, group);
    MDagModifier& transforms = steps.dag();
    std::vector<MObject> glueTransforms;
    for (std::size_t p = 0; p < pieces.size(); ++p) glueTransforms.push_back(transforms.createNode("transform", group));
    transforms.doIt();

    const MObject time = timeNode();
    const MObject handler = findRecordHandler(glue);
    // The pieces are parented under their transforms before the wiring's connections are made.
    MDagModifier& parenting = steps.dag();
    MDGModifier& wiring = steps.dg();
    unsigned int i = 0, j = 0, k = 0;
    MObject body;
    for (std::size_t p = 0; p < pieces.size(); ++p) {
        const MObject& piece = pieces[p];
        const MObject& glueTransform = glueTransforms[p];
        MFnDependencyNode(glueTransform).setName(prefix + "_gObj#");
        appendToResult(nameOf(glueTransform));
        body = wiring.createNode(ZqRigidBodyNode::id);
        const MObject glueObject = wiring.createNode(GlueBake::id);

        // An index freed by a deleted piece is reused once the stale links on its outputs go.
        i = firstFreeElement(plugOf(glue, ZqGlueSolverNode::InDetailInfo), i);
        for (const MObject* output : {&ZqGlueSolverNode::OutDetailInfo, &ZqGlueSolverNode::OutTranslate,
                                      &ZqGlueSolverNode::OutRotate})
            disconnectOutputs(wiring, plugOf(glue, *output).elementByLogicalIndex(i));
        j = firstFreeElement(plugOf(solver, ZqRigidSolver::InDetailInfo), j);
        disconnectOutputs(wiring, plugOf(solver, ZqRigidSolver::OutDetailInfo).elementByLogicalIndex(j));

        wiring.connect(plugOf(piece, "matrix"), plugOf(body, ZqRigidBodyNode::GeometryMatrix));
        wiring.connect(plugOf(piece, "rotatePivot"), plugOf(body, ZqRigidBodyNode::GeometryShapeRotPivot));
        queueGeometryShapes(wiring, body, piece);
        wiring.connect(plugOf(body, ZqRigidBodyNode::RigidBodyInfo),
                       plugOf(glue, ZqGlueSolverNode::InDetailInfo).elementByLogicalIndex(i));
        wiring.connect(plugOf(glue, ZqGlueSolverNode::OutDetailInfo).elementByLogicalIndex(i),
                       plugOf(solver, ZqRigidSolver::InDetailInfo).elementByLogicalIndex(j));
        wiring.connect(plugOf(solver, ZqRigidSolver::OutDetailInfo).elementByLogicalIndex(j),
                       plugOf(glueObject, GlueBake::InDetailInfo));
        wiring.connect(plugOf(glue, ZqGlueSolverNode::OutTranslate).elementByLogicalIndex(i),
                       plugOf(glueObject, GlueBake::InTranslate));
        wiring.connect(plugOf(glue, ZqGlueSolverNode::OutRotate).elementByLogicalIndex(i),
                       plugOf(glueObject, GlueBake::InRotate));
        if (!handler.isNull()) {
            wiring.connect(plugOf(handler, RecordNode::RecordInfo), plugOf(glueObject, GlueBake::RecordInfo));
            const MPlug indices = plugOf(handler, RecordNode::RecordIndex);
            wiring.connect(indices.elementByLogicalIndex(takeFreeElement(indices, k)),
                           plugOf(glueObject, GlueBake::RecordIndex));
        }
        if (!time.isNull()) {
            wiring.connect(plugOf(time, "outTime"), plugOf(body, ZqRigidBodyNode::Time));
            wiring.connect(plugOf(time, "outTime"), plugOf(glueObject, "Time"));
        }
        wiring.connect(plugOf(glueObject, GlueBake::OutTranslate), plugOf(glueTransform, "translate"));
        wiring.connect(plugOf(glueObject, GlueBake::OutRotate), plugOf(glueTransform, "rotate"));
        parenting.commandToExecute("parent " + pathOf(piece) + " " + pathOf(glueTransform));
        ++i;
        ++j;
    }
    parenting.doIt();
    wiring.doIt();
    return body;
}
