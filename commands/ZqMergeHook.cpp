/*
 * Folds the scene's rigid solvers into the first one nodesOfType returns. For each other solver,
 * four move functions queue the transfer of its debris, glued pieces, field bridges and external
 * bodies, and the solver itself is queued for deletion. The transfers share one modifier, which
 * runs before the deletions, and one Targets, which hands out indices on the kept solver. Plug-in
 * nodes are suspended before the rewiring and resumed after it. If a merged solver was the current
 * one, the kept solver takes that role on the last step.
 */
#include "commands/ZqMergeHook.h"

#include "commands/PluginNodeSuspension.h"
#include "commands/SceneLookup.h"
#include "commands/ZqRigidHook.h"
#include "debris/ZqDebrisNode.h"
#include "debris/ZqGlueSolverNode.h"
#include "record/DebrisEmit.h"
#include "record/GlueBake.h"
#include "rigid/body/ZqRigidBodyNode.h"
#include "rigid/field/ZqFieldNode.h"
#include "rigid/solver/ZqRigidSolver.h"

#include <maya/MFnDependencyNode.h>
#include <maya/MGlobal.h>
#include <maya/MPlugArray.h>

#include <algorithm>
#include <vector>

using namespace kx::commands;

void* ZqMergeHook::creator() { return new ZqMergeHook; }

MStatus ZqMergeHook::doIt(const MArgList&)
{
    // Must come before the merge, which may hand over the current solver: undo needs the global as
    // it was until then.
    keepGlobal(ZqRigidHook::currentSolverGlobal);
    mergeSolvers();
    return finish();
}

namespace {

// The logical indices of an array's connected elements, in physical order.
std::vector<unsigned int> connectedElements(const MPlug& array)
{
    std::vector<unsigned int> indices;
    const unsigned int count = array.numConnectedElements();
    for (unsigned int p = 0; p < count; ++p) indices.push_back(array.connectionByPhysicalIndex(p).logicalIndex());
    return indices;
}

// One past the highest connected index, 0 when nothing is connected.
unsigned int pastHighest(const MPlug& array)
{
    const std::vector<unsigned int> indices = connectedElements(array);
    // Connected elements 0, 2 and 5 give 6: gaps are not filled.
    return indices.empty() ? 0 : indices.back() + 1;
}

MPlug sourcePlug(const MPlug& plug)
{
    MPlugArray plugs;
    if (!plug.connectedTo(plugs, true, false) || plugs.length() == 0) return MPlug();
    return plugs[0];
}

MPlug firstDestination(const MPlug& plug)
{
    MPlugArray plugs;
    if (!plug.connectedTo(plugs, false, true) || plugs.length() == 0) return MPlug();
    return plugs[0];
}

void disconnectSources(MDGModifier& mod, const MPlug& plug)
{
    MPlugArray sources;
    plug.connectedTo(sources, true, false);
    for (unsigned int i = 0; i < sources.length(); ++i) mod.disconnect(sources[i], plug);
}

MPlug element(const MObject& node, const MObject& attribute, unsigned int index)
{
    return plugOf(node, attribute).elementByLogicalIndex(index);
}

bool gluePieceSlotFree(const MObject& glueSolver, unsigned int g)
{
    // A piece uses one index on all four arrays, so a single connection on one of them rules the
    // index out.
    for (const MObject* attribute : {&ZqGlueSolverNode::InDetailInfo, &ZqGlueSolverNode::OutDetailInfo,
                                     &ZqGlueSolverNode::OutTranslate, &ZqGlueSolverNode::OutRotate})
        if (element(glueSolver, *attribute, g).isConnected()) return false;
    return true;
}

// Running target indices on the kept solver, shared by every merged solver of one call.
struct Targets {
    // Connections stay queued until rewiring.doIt(), so isConnected() still calls an element free
    // after it has been given away. These counters are what keeps two items off one index.
    unsigned int debris = 0, glue = 0, field = 0, external = 0;
};

void moveDebris(MDGModifier& mod, const MObject& kept, const MObject& merged, Targets& t)
{
    for (const unsigned int i : connectedElements(plugOf(merged, ZqRigidSolver::DebrisNodeInfo))) {
        const MPlug emitInfo = element(merged, ZqRigidSolver::DebrisEmitInfo, i);
        // An element without an emitter is skipped before it takes an index, and its link ends
        // with the merged solver.
        if (!emitInfo.isConnected()) continue;
        const MPlug debrisOut = sourcePlug(element(merged, ZqRigidSolver::DebrisNodeInfo, i));
        const MPlug emitterIn = firstDestination(emitInfo);
        mod.disconnect(emitInfo, emitterIn);
        mod.disconnect(debrisOut, element(merged, ZqRigidSolver::DebrisNodeInfo, i));
        mod.connect(debrisOut, element(kept, ZqRigidSolver::DebrisNodeInfo, t.debris));
        mod.connect(element(kept, ZqRigidSolver::DebrisEmitInfo, t.debris), emitterIn);
        ++t.debris;
    }
}

// A glued piece moves as a whole: its links on the glue solver, at the element that really
// feeds the merged solver, go to one index that is free on the glue solver and the kept solver.
void moveGluePieces(MDGModifier& mod, const MObject& kept, const MObject& merged, Targets& t)
{
    for (const unsigned int i : connectedElements(plugOf(merged, ZqRigidSolver::InDetailInfo))) {
        const MPlug solverOut = element(merged, ZqRigidSolver::OutDetailInfo, i);
        // This and the two checks below come before anything is queued, so a piece with a broken
        // chain is left alone rather than half moved.
        if (!solverOut.isConnected()) continue;
        const MPlug glueOut = sourcePlug(element(merged, ZqRigidSolver::InDetailInfo, i));
        const MObject glue = glueOut.node();
        if (!hasTypeId(glue, ZqGlueSolverNode::id)) continue;
        // The two solvers may number a piece differently. If glue element 4 feeds merged element
        // 1, x is 4 and i is 1, so x is used only on the glue solver and i only on the merged one.
        const unsigned int x = glueOut.logicalIndex();
        const MPlug bodyOut = sourcePlug(element(glue, ZqGlueSolverNode::InDetailInfo, x));
        if (bodyOut.isNull()) continue;
        const MObject glueObject = firstDestination(solverOut).node();

        // Starting at 6, with 6 in use on the glue solver and 7 free on both, g becomes 7 and the
        // next piece starts looking at 8.
        while (element(kept, ZqRigidSolver::InDetailInfo, t.glue).isConnected() || !gluePieceSlotFree(glue, t.glue))
            ++t.glue;
        const unsigned int g = t.glue++;
        mod.disconnect(element(glue, ZqGlueSolverNode::OutTranslate, x), plugOf(glueObject, GlueBake::InTranslate));
        mod.disconnect(element(glue, ZqGlueSolverNode::OutRotate, x), plugOf(glueObject, GlueBake::InRotate));
        // The old links come off first because the GlueBake inputs remain the same plugs, and an
        // input accepts only one source.
        mod.disconnect(solverOut, firstDestination(solverOut));
        mod.disconnect(glueOut, element(merged, ZqRigidSolver::InDetailInfo, i));
        mod.disconnect(bodyOut, element(glue, ZqGlueSolverNode::InDetailInfo, x));
        mod.connect(bodyOut, element(glue, ZqGlueSolverNode::InDetailInfo, g));
        mod.connect(element(glue, ZqGlueSolverNode::OutDetailInfo, g), element(kept, ZqRigidSolver::InDetailInfo, g));
        mod.connect(element(kept, ZqRigidSolver::OutDetailInfo, g), plugOf(glueObject, GlueBake::InDetailInfo));
        mod.connect(element(glue, ZqGlueSolverNode::OutTranslate, g), plugOf(glueObject, GlueBake::InTranslate));
        mod.connect(element(glue, ZqGlueSolverNode::OutRotate, g), plugOf(glueObject, GlueBake::InRotate));
    }
}

void moveFieldBridges(MDGModifier& mod, const MObject& kept, const MObject& merged, Targets& t)
{
    for (const unsigned int i : connectedElements(plugOf(merged, ZqRigidSolver::FieldInputData))) {
        const MObject bridge = sourcePlug(element(merged, ZqRigidSolver::FieldInputData, i)).node();
        t.field = firstFreeElement(plugOf(kept, ZqRigidSolver::FieldInputData), t.field);
        // A bridge's three links share one index, so f serves all of them. Stepping past it keeps
        // the next bridge off an element whose connection is only queued.
        const unsigned int f = t.field++;
        mod.disconnect(element(merged, ZqRigidSolver::FieldOutputData, i), plugOf(bridge, ZqFieldNode::FieldData));
        mod.disconnect(plugOf(bridge, ZqFieldNode::OutRigidBodyIDs), element(merged, ZqRigidSolver::FieldRigidBodyIDs, i));
        mod.disconnect(plugOf(bridge, ZqFieldNode::FieldForce), element(merged, ZqRigidSolver::FieldInputData, i));
        mod.connect(element(kept, ZqRigidSolver::FieldOutputData, f), plugOf(bridge, ZqFieldNode::FieldData));
        mod.connect(plugOf(bridge, ZqFieldNode::OutRigidBodyIDs), element(kept, ZqRigidSolver::FieldRigidBodyIDs, f));
        mod.connect(plugOf(bridge, ZqFieldNode::FieldForce), element(kept, ZqRigidSolver::FieldInputData, f));
    }
}

// Collider bodies stay colliders: they move to the kept solver's free elements.
void moveExternalBodies(MDGModifier& mod, const MObject& kept, const MObject& merged, Targets& t)
{
    const MPlug keptBodies = plugOf(kept, ZqRigidSolver::ExtRigidBodyInfo);
    for (const unsigned int i : connectedElements(plugOf(merged, ZqRigidSolver::ExtRigidBodyInfo))) {
        const MPlug bodyOut = sourcePlug(element(merged, ZqRigidSolver::ExtRigidBodyInfo, i));
        mod.disconnect(bodyOut, element(merged, ZqRigidSolver::ExtRigidBodyInfo, i));
        // The index i means nothing on the kept solver, where another body may already sit at it,
        // so a new one is taken there.
        mod.connect(bodyOut, keptBodies.elementByLogicalIndex(takeFreeElement(keptBodies, t.external)));
    }
}

bool isCurrent(const MObject& solver) { return plugOf(solver, ZqRigidSolver::CurrentSolverFlag).asBool(); }

} // namespace

void ZqMergeHook::mergeSolvers()
{
    const std::vector<MObject> solvers = nodesOfType(ZqRigidSolver::id);
    if (solvers.size() < 2) {
        // Scripts call it whatever the scene holds: it says why it merged nothing.
        MGlobal::displayWarning(solvers.empty() ? MString("rbmerge: the scene has no ZqSolver: nothing to merge")
                                                : "rbmerge: " + nameOf(solvers[0]) +
                                                      " is the scene's only ZqSolver: nothing to merge");
        return;
    }
    // Suspending on the first step and resuming on the last, with the same scope, also brackets
    // the rewiring when undo runs the steps backwards.
    suspendPluginNodes(steps.dg(), SuspendScope::DagNodesOnly);

    // The order of the list alone decides which solver survives, not which one is current.
    const MObject& kept = solvers[0];
    Targets targets;
    // With elements 0 and 1 connected this is 2, and the moved debris takes 2, 3 and so on without
    // a search.
    targets.debris = pastHighest(plugOf(kept, ZqRigidSolver::DebrisNodeInfo));
    // Glue starts above the highest index of all the solvers: 2 on one and 5 on another give 6.
    // The glue solver's own numbering can run higher still, hence the check in moveGluePieces.
    for (const MObject& solver : solvers)
        targets.glue = std::max(targets.glue, pastHighest(plugOf(solver, ZqRigidSolver::InDetailInfo)));

    // The scene keeps a current solver: when a merged one was current, the kept one takes over.
    MObject named;
    const MString global = readGlobal(ZqRigidHook::currentSolverGlobal);
    const bool globalNamesSolver = global.length() > 0 && resolveNode(global, named);
    bool handOverCurrent = false;
    MDGModifier& rewiring = steps.dg();
    MDagModifier& deletions = steps.dag();
    for (std::size_t s = 1; s < solvers.size(); ++s) {
        const MObject& merged = solvers[s];
        // Either sign counts, the solver's own flag or the global naming it, and once set the
        // answer holds for the remaining solvers.
        handOverCurrent = handOverCurrent || isCurrent(merged) || (globalNamesSolver && named == merged);
        moveDebris(rewiring, kept, merged, targets);
        moveGluePieces(rewiring, kept, merged, targets);
        moveFieldBridges(rewiring, kept, merged, targets);
        moveExternalBodies(rewiring, kept, merged, targets);
        disconnectSources(rewiring, plugOf(merged, ZqRigidSolver::Time));
        MStatus found;
        const MPlug drawOverride = MFnDependencyNode(merged).findPlug("drawOverride", true, &found);
        if (found) disconnectSources(rewiring, drawOverride);
        deletions.deleteNode(merged);
    }
    // The rewiring has to run while the merged solvers still exist, since its disconnections name
    // their plugs.
    rewiring.doIt();
    deletions.doIt();
    MDGModifier& handOver = steps.dg();
    if (handOverCurrent) ZqRigidHook::makeCurrent(handOver, kept, nameOf(kept));
    // Queued even when no solver is handed over, so the suspension ends either way.
    resumePluginNodes(handOver, SuspendScope::DagNodesOnly);
}
