// The current rigid-body solver: created by -newsolver, chosen by -setsolver, and looked up (or
// made) by every handler that wires something into "the" solver.
#include "commands/SceneLookup.h"
#include "commands/ZqRigidHook.h"
#include "debris/ZqDebrisNode.h"
#include "debris/ZqGlueSolverNode.h"
#include "rigid/solver/ZqRigidSolver.h"

#include <maya/MFn.h>
#include <maya/MFnDependencyNode.h>
#include <maya/MGlobal.h>
#include <maya/MItDependencyGraph.h>
#include <maya/MItDependencyNodes.h>

#include <algorithm>
#include <vector>

using namespace kx::commands;

namespace {

bool currentFlag(const MObject& node)
{
    MStatus found;
    MPlug flag = MFnDependencyNode(node).findPlug("CurrentSolverFlag", true, &found);
    return found && flag.asBool();
}

void assignGlobal(const MString& text)
{
    MGlobal::executeCommand("$QK_CURRENTRIGIDSOLVER = " + melQuoted(text), true, true);
}

} // namespace

void ZqRigidHook::makeCurrent(MDGModifier& values, const MObject& solver, const MString& globalText)
{
    for (const MObject& node : nodesOfType(ZqRigidSolver::id))
        if (node != solver) values.newPlugValueBool(plugOf(node, ZqRigidSolver::CurrentSolverFlag), false);
    values.newPlugValueBool(plugOf(solver, ZqRigidSolver::CurrentSolverFlag), true);
    values.doIt();
    if (globalText.length() > 0) assignGlobal(globalText);
}

MObject ZqRigidHook::createSolver()
{
    MDagModifier& shapes = steps.dag();
    MObject transform = shapes.createNode("transform");
    MObject shape = shapes.createNode(ZqRigidSolver::id, transform);
    shapes.doIt();
    MFnDependencyNode(transform).setName("ZqSolv#");
    MFnDependencyNode(shape).setName("ZqSolver#");

    MDGModifier& wiring = steps.dg();
    const MObject time = timeNode();
    if (!time.isNull()) wiring.connect(plugOf(time, "outTime"), plugOf(shape, ZqRigidSolver::Time));
    wiring.doIt();

    MDGModifier& lines = steps.dg();
    const MString transformPath = pathOf(transform);
    lines.commandToExecute("setAttr " + pathOf(shape) + ".template 1");
    for (const char* channel : {".translate", ".rotate", ".scale"})
        lines.commandToExecute("setAttr -l true " + transformPath + channel);
    lines.commandToExecute("$QK_CURRENTRIGIDSOLVER = " + melQuoted(nameOf(shape)));
    lines.doIt();

    makeCurrent(steps.dg(), shape, MString());
    return shape;
}

MObject ZqRigidHook::findCurrentSolver() const
{
    // The echo ends its line, so the console does not run it into what follows.
    MString named;
    MGlobal::executeCommand("print ($QK_CURRENTRIGIDSOLVER + \"\\n\")", named, true, true);
    const int length = static_cast<int>(named.length());
    if (length > 0 && named.asChar()[length - 1] == '\n')
        named = length == 1 ? MString() : named.substring(0, length - 2);
    MObject candidate;
    bool flagged = false;
    if (named.length() > 0 && resolveNode(named, candidate)) {
        flagged = currentFlag(candidate);
    } else {
        candidate = MObject();
        for (MItDependencyNodes it; !it.isDone(); it.next()) {
            if (!hasTypeId(it.thisNode(), ZqRigidSolver::id)) continue;
            candidate = it.thisNode();
            flagged = currentFlag(candidate);
            if (flagged) break;
        }
    }
    if (!flagged && !hasTypeId(candidate, ZqRigidSolver::id)) return MObject();
    return candidate;
}

MObject ZqRigidHook::currentSolver()
{
    MObject solver = findCurrentSolver();
    if (solver.isNull()) solver = createSolver();
    makeCurrent(steps.dg(), solver, nameOf(solver));
    return solver;
}

void ZqRigidHook::setCurrentSolver(const MString& name)
{
    MObject node;
    if (!resolveNode(name, node) || !hasTypeId(node, ZqRigidSolver::id)) {
        const MString why = resolveNode(name, node) ? name + " is not a ZqSolver: give the solver shape"
                                                    : "no ZqSolver named " + name;
        refusal.refuse("Solver Not Found: " + why);
        return;
    }
    // The global gets the node's own name, never the user's text: that text could be a
    // pattern or carry quotes into the MEL line.
    makeCurrent(steps.dg(), node, nameOf(node));
}

MObject ZqRigidHook::findSolverDownstream(const MObject& node)
{
    if (node.isNull()) return MObject();
    MObject start = node;
    MItDependencyGraph it(start, MFn::kInvalid, MItDependencyGraph::kDownstream, MItDependencyGraph::kDepthFirst,
                          MItDependencyGraph::kNodeLevel);
    // A debris or glue solver hands its pieces to the solver it feeds, so the walk continues
    // from there alone. Each restarts once, so a cycle through one cannot keep the walk going.
    std::vector<MObject> restarted;
    while (!it.isDone()) {
        MObject current = it.currentItem();
        if (hasTypeId(current, ZqRigidSolver::id)) return current;
        const bool handsOver = hasTypeId(current, ZqDebrisNode::id) || hasTypeId(current, ZqGlueSolverNode::id);
        if (handsOver && current != node &&
            std::find(restarted.begin(), restarted.end(), current) == restarted.end()) {
            restarted.push_back(current);
            it.resetTo(current, MFn::kInvalid, MItDependencyGraph::kDownstream, MItDependencyGraph::kDepthFirst,
                       MItDependencyGraph::kNodeLevel);
        }
        it.next();
    }
    return MObject();
}
