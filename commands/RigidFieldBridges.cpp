// Maya fields pushing rigid bodies: one ZqField bridge stands between a field and a solver; a
// body joins it through its "rbid" plug (-attachfield) or leaves it (-detachfield).
#include "commands/SceneLookup.h"
#include "commands/ZqRigidHook.h"
#include "rigid/body/ZqRigidBodyNode.h"
#include "rigid/field/ZqFieldNode.h"
#include "rigid/solver/ZqRigidSolver.h"
#include "slab/RockNode.h"
#include "sweep/ZqSweepNode.h"

#include <maya/MFn.h>
#include <maya/MItDependencyGraph.h>
#include <maya/MPlugArray.h>

using namespace kx::commands;

namespace {

// Admits the node types whose "rbid" plug attachField then looks up by name, so a type added here
// must have that plug too.
bool isFieldBody(const MObject& node)
{
    return hasTypeId(node, ZqRigidBodyNode::id) || hasTypeId(node, RockNode::id) || hasTypeId(node, ZqSweepNode::id);
}

// The first ZqField upstream of the field whose force already reaches the solver.
MObject findBridge(const MObject& field, const MObject& solver)
{
    // The search runs upstream because createFieldBridge connects the bridge's FieldData into the
    // field's inputData. The iterator takes its root by non-const reference, hence the copy.
    MObject start = field;
    MItDependencyGraph it(start, MFn::kInvalid, MItDependencyGraph::kUpstream, MItDependencyGraph::kDepthFirst,
                          MItDependencyGraph::kNodeLevel);
    for (it.next(); !it.isDone(); it.next()) {
        const MObject candidate = it.currentItem();
        if (!hasTypeId(candidate, ZqFieldNode::id)) continue;
        MPlugArray fed;
        // FieldForce is fed by the field and feeds the solver at once. Only its destinations are
        // asked for, so a bridge that serves another solver does not match.
        plugOf(candidate, ZqFieldNode::FieldForce).connectedTo(fed, false, true);
        for (unsigned int i = 0; i < fed.length(); ++i)
            if (fed[i].node() == solver) return candidate;
    }
    return MObject();
}

} // namespace

void ZqRigidHook::attachField(const MString& bodyName, const MString& fieldName, bool attach)
{
    MObject body, field;
    if (!refusal.node(bodyName, body)) return;
    if (!isFieldBody(body)) {
        refusal.refuse(bodyName + " is no ZqRigidBody, Slab or Sweep: only they can be pushed by a field");
        return;
    }
    if (!refusal.node(fieldName, field)) return;
    if (!field.hasFn(MFn::kField)) {
        refusal.refuse(fieldName + " is not a field");
        return;
    }

    // A body that reaches no solver of its own is pushed through the current one. Detaching
    // looks for that solver without making one, since it never builds anything.
    MObject solver = findSolverDownstream(body);
    if (solver.isNull()) solver = attach ? currentSolver() : findCurrentSolver();
    // Without a solver there can be no bridge: a detach is refused below, while an attach goes on
    // to createFieldBridge, which takes the current solver when given a null one.
    MObject bridge = solver.isNull() ? MObject() : findBridge(field, solver);
    if (bridge.isNull()) {
        if (!attach) {
            refusal.refuse(bodyName + " is not pushed by " + fieldName);
            return;
        }
        bridge = createFieldBridge(fieldName, solver);
        if (bridge.isNull()) return;
    }

    // The body's id may feed the bridges of several fields, so the link into this one is picked
    // out. Its destination plug is kept because disconnect needs both ends.
    const MPlug id = plugOf(body, "rbid");
    MPlugArray fed;
    id.connectedTo(fed, false, true);
    MPlug membership;
    bool member = false;
    for (unsigned int i = 0; i < fed.length() && !member; ++i)
        if (fed[i].node() == bridge) {
            membership = fed[i];
            member = true;
        }
    MDGModifier& wiring = steps.dg();
    // Attaching a body that is already a member queues nothing, so its id is not entered twice.
    if (attach && !member) {
        const MPlug ids = plugOf(bridge, ZqFieldNode::InRigidBodyIDs);
        wiring.connect(id, ids.elementByLogicalIndex(firstFreeElement(ids)));
    } else if (!attach && member) {
        // Only the body's link goes. The bridge stays wired, so a later attach finds it again
        // through findBridge.
        wiring.disconnect(id, membership);
    } else if (!attach) {
        refusal.refuse(bodyName + " is not pushed by " + fieldName);
        return;
    }
    wiring.doIt();
}

// Wires a loop: the solver's FieldOutputData goes through the bridge's FieldData to the field's
// inputData, and the field's outputForce comes back through the bridge's FieldForce to the
// solver's FieldInputData.
MObject ZqRigidHook::createFieldBridge(const MString& fieldName, const MObject& solverGiven)
{
    const MObject time = timeNode();
    const MObject solver = solverGiven.isNull() ? currentSolver() : solverGiven;
    MObject field;
    if (!resolveNode(fieldName, field)) return MObject();

    MDGModifier& wiring = steps.dg();
    MObject bridge = wiring.createNode(ZqFieldNode::id);
    MFnDependencyNode(bridge).setName("ZqField#");

    MStatus found;
    const MPlug inputs = MFnDependencyNode(field).findPlug("inputData", true, &found);
    if (found) {
        // A Maya field computes outputForce[k] from inputData[k], so both links must share the
        // index: data sent into element 1 comes back as force on element 1.
        const unsigned int k = firstFreeElement(inputs);
        wiring.connect(plugOf(bridge, ZqFieldNode::FieldData), inputs.elementByLogicalIndex(k));
        const MPlug forces = MFnDependencyNode(field).findPlug("outputForce", true, &found);
        if (found) wiring.connect(forces.elementByLogicalIndex(k), plugOf(bridge, ZqFieldNode::FieldForce));
    }

    // One index ties the three solver arrays together, and FieldInputData alone decides it. With n
    // at 2, the force, the body ids and the returned data all use element 2.
    const unsigned int n = firstFreeElement(plugOf(solver, ZqRigidSolver::FieldInputData));
    wiring.connect(plugOf(bridge, ZqFieldNode::FieldForce),
                   plugOf(solver, ZqRigidSolver::FieldInputData).elementByLogicalIndex(n));
    wiring.connect(plugOf(bridge, ZqFieldNode::OutRigidBodyIDs),
                   plugOf(solver, ZqRigidSolver::FieldRigidBodyIDs).elementByLogicalIndex(n));
    wiring.connect(plugOf(solver, ZqRigidSolver::FieldOutputData).elementByLogicalIndex(n),
                   plugOf(bridge, ZqFieldNode::FieldData));
    if (!time.isNull()) wiring.connect(plugOf(time, "outTime"), plugOf(bridge, "Time"));
    // Must run before the return: attachField goes on to pick a free element of the bridge's
    // InRigidBodyIDs and connects the body there.
    wiring.doIt();
    return bridge;
}
