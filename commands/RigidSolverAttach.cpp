// Handing debris solvers and glued pieces to the current rigid-body solver: every free one
// (-attachsolver), or those the named objects lead to (-attachObjectToSolver).
#include "commands/PluginNodeSuspension.h"
#include "commands/SceneLookup.h"
#include "commands/ZqRigidHook.h"
#include "debris/ZqDebrisNode.h"
#include "debris/ZqGlueSolverNode.h"
#include "record/DebrisEmit.h"
#include "record/GlueBake.h"
#include "rigid/body/ZqRigidBodyNode.h"
#include "rigid/solver/ZqRigidSolver.h"

#include <maya/MFn.h>
#include <maya/MFnDependencyNode.h>
#include <maya/MGlobal.h>
#include <maya/MItDependencyGraph.h>
#include <maya/MItDependencyNodes.h>
#include <maya/MPlugArray.h>

#include <algorithm>
#include <vector>

using namespace kx::commands;

namespace {

void setIfPresent(MDGModifier& values, const MObject& node, const char* attribute, int value)
{
    MStatus found;
    const MPlug plug = MFnDependencyNode(node).findPlug(attribute, true, &found);
    if (found) values.newPlugValueInt(plug, value);
}

// Every node of the scene frozen (or thawed) around the rewiring, on the given modifier: undo
// gives every node the state it had.
void setPluginNodesBlocked(MDGModifier& values, bool block)
{
    for (MItDependencyNodes it; !it.isDone(); it.next()) {
        const MObject node = it.thisNode();
        setIfPresent(values, node, "nodeState", block ? 2 : 0);
        if (hasTypeId(node, ZqRigidSolver::id) || hasTypeId(node, ZqDebrisNode::id) ||
            hasTypeId(node, ZqGlueSolverNode::id) || hasTypeId(node, ZqRigidBodyNode::id))
            setIfPresent(values, node, "BlockFlag", block ? 1 : 0);
        if (hasTypeId(node, DebrisEmit::id) || hasTypeId(node, kDamageObjectId) || hasTypeId(node, GlueBake::id))
            setIfPresent(values, node, "ActiveFlag", block ? 0 : 1);
    }
    values.doIt();
}

// The solver's debris element i (the lowest free one from the running index) and its links.
void queueDebrisLinks(MDGModifier& mod, const MObject& debrisSolver, const MObject& emitter, const MObject& solver,
                      unsigned int& running)
{
    const unsigned int i = takeFreeElement(plugOf(solver, ZqRigidSolver::DebrisNodeInfo), running);
    mod.connect(plugOf(debrisSolver, ZqDebrisNode::DebrisSolverInfo),
                plugOf(solver, ZqRigidSolver::DebrisNodeInfo).elementByLogicalIndex(i));
    if (hasTypeId(emitter, DebrisEmit::id))
        mod.connect(plugOf(solver, ZqRigidSolver::DebrisEmitInfo).elementByLogicalIndex(i),
                    plugOf(emitter, DebrisEmit::DebrisSolverInfo));
}

// Why one of the named objects was left out: one warning naming the command, the object and the
// solver, while the others are attached.
void report(const MString& text)
{
    MGlobal::displayWarning("rbhook: " + text);
}

struct Named {
    MObject node;
    MString name;
};

void appendOnce(std::vector<Named>& list, const MObject& node, const MString& name)
{
    for (const Named& entry : list)
        if (entry.node == node) return;
    list.push_back({node, name});
}

// The first debris solver or rigid body reached from the node, downstream first.
MObject findAttachable(const MObject& node)
{
    for (const auto direction : {MItDependencyGraph::kDownstream, MItDependencyGraph::kUpstream}) {
        MObject start = node;
        MItDependencyGraph it(start, MFn::kInvalid, direction, MItDependencyGraph::kDepthFirst,
                              MItDependencyGraph::kNodeLevel);
        for (; !it.isDone(); it.next()) {
            MObject current = it.currentItem();
            if (hasTypeId(current, ZqDebrisNode::id) || hasTypeId(current, ZqRigidBodyNode::id)) return current;
        }
    }
    return MObject();
}

} // namespace

// Element k of the glue solver into the solver's lowest free InDetailInfo element from the
// running index, and the solver's matching output into the piece's GlueObject.
void ZqRigidHook::queueGluePieceLinks(MDGModifier& wiring, const MObject& glueSolver, unsigned int k,
                                      const MObject& solver, unsigned int& running)
{
    const unsigned int j = takeFreeElement(plugOf(solver, ZqRigidSolver::InDetailInfo), running);
    wiring.connect(plugOf(glueSolver, ZqGlueSolverNode::OutDetailInfo).elementByLogicalIndex(k),
                   plugOf(solver, ZqRigidSolver::InDetailInfo).elementByLogicalIndex(j));
    const MObject glueObject =
        firstDestinationNode(plugOf(glueSolver, ZqGlueSolverNode::OutTranslate).elementByLogicalIndex(k));
    if (hasTypeId(glueObject, GlueBake::id))
        wiring.connect(plugOf(solver, ZqRigidSolver::OutDetailInfo).elementByLogicalIndex(j),
                       plugOf(glueObject, GlueBake::InDetailInfo));
}

MObject ZqRigidHook::attachSolver()
{
    const MObject solver = currentSolver();
    setPluginNodesBlocked(steps.dg(), true);

    MDGModifier& wiring = steps.dg();
    unsigned int debrisIndex = 0, glueIndex = 0;
    for (const MObject& debris : nodesOfType(ZqDebrisNode::id)) {
        if (plugOf(debris, ZqDebrisNode::DebrisSolverInfo).isConnected()) continue;
        const MPlug bake = plugOf(debris, ZqDebrisNode::BakeInfo);
        if (!bake.isConnected()) continue;
        queueDebrisLinks(wiring, debris, firstDestinationNode(bake), solver, debrisIndex);
    }
    for (const MObject& glue : nodesOfType(ZqGlueSolverNode::id)) {
        const MPlug translates = plugOf(glue, ZqGlueSolverNode::OutTranslate);
        const MPlug details = plugOf(glue, ZqGlueSolverNode::OutDetailInfo);
        const unsigned int count = translates.numConnectedElements();
        for (unsigned int p = 0; p < count; ++p) {
            const unsigned int k = translates.connectionByPhysicalIndex(p).logicalIndex();
            if (details.elementByLogicalIndex(k).isConnected()) continue;
            queueGluePieceLinks(wiring, glue, k, solver, glueIndex);
        }
    }
    wiring.doIt();
    setPluginNodesBlocked(steps.dg(), false);
    return solver;
}

MObject ZqRigidHook::attachObjectsToSolver(const MStringArray& names)
{
    // Every name must name something before anything changes.
    std::vector<MObject> nodes;
    for (unsigned int n = 0; n < names.length(); ++n) {
        MObject node;
        if (!resolveNode(names[n], node)) {
            refusal.refuse("-attachObjectToSolver: " + names[n] + " Not Found: no node has that name");
            return MObject();
        }
        nodes.push_back(node);
    }
    const MObject solver = currentSolver();
    std::vector<Named> debrisList, bodyList;
    for (unsigned int n = 0; n < names.length(); ++n) {
        const MString& name = names[n];
        const MObject found = findAttachable(nodes[n]);
        if (hasTypeId(found, ZqDebrisNode::id)) appendOnce(debrisList, found, name);
        else if (hasTypeId(found, ZqRigidBodyNode::id)) appendOnce(bodyList, found, name);
        else report(name + " has no GlueSolverNode or DebrisNode: nothing of it is attached to " + nameOf(solver));
    }

    setPluginNodesBlocked(steps.dg(), true);
    MDGModifier& wiring = steps.dg();
    unsigned int debrisIndex = 0, glueIndex = 0;
    for (const Named& debris : debrisList) {
        const MPlug bake = plugOf(debris.node, ZqDebrisNode::BakeInfo);
        const MPlug attached = plugOf(debris.node, ZqDebrisNode::DebrisSolverInfo);
        if (attached.isConnected())
            report(debris.name + " already connected to Solver " + nameOf(firstDestinationNode(attached)));
        else if (bake.isConnected())
            queueDebrisLinks(wiring, debris.node, firstDestinationNode(bake), solver, debrisIndex);
        else
            report(debris.name + " missing bake node: it is not attached to " + nameOf(solver));
    }
    for (const Named& body : bodyList) {
        MPlugArray fed;
        plugOf(body.node, ZqRigidBodyNode::RigidBodyInfo).connectedTo(fed, false, true);
        if (fed.length() == 0) {
            report(body.name + " not connected to ZqGlueSolverNode: it is not attached to " + nameOf(solver));
            continue;
        }
        const MObject glue = fed[0].node();
        const unsigned int k = fed[0].logicalIndex();
        if (!hasTypeId(glue, ZqGlueSolverNode::id)) {
            // Nothing to wire, but the element is spent as for any other body of the list.
            takeFreeElement(plugOf(solver, ZqRigidSolver::InDetailInfo), glueIndex);
            continue;
        }
        const MPlug details = plugOf(glue, ZqGlueSolverNode::OutDetailInfo).elementByLogicalIndex(k);
        if (details.isConnected())
            report(body.name + " already connected to Solver " + nameOf(firstDestinationNode(details)));
        else
            queueGluePieceLinks(wiring, glue, k, solver, glueIndex);
    }
    wiring.doIt();
    setPluginNodesBlocked(steps.dg(), false);
    return solver;
}
