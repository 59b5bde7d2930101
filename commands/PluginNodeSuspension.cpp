#include "commands/PluginNodeSuspension.h"

#include "commands/SceneLookup.h"
#include "debris/ZqDebrisNode.h"
#include "debris/ZqGlueSolverNode.h"
#include "record/DebrisEmit.h"
#include "rigid/solver/ZqRigidSolver.h"

#include <maya/MFn.h>
#include <maya/MFnDependencyNode.h>
#include <maya/MItDependencyNodes.h>

#include <vector>

namespace kx::commands {

const MTypeId kDamageObjectId(0x1073C3);
const MTypeId kGlueObjectId(0x1073AC);
const MTypeId kRigidBodyId(0x1073C4);

namespace {

struct FlagLine {
    const MTypeId* type;
    const char* ending;
};

bool inScope(const MObject& node, SuspendScope scope)
{
    return scope == SuspendScope::AllNodes || node.hasFn(MFn::kDagNode);
}

// On the caller's modifier like the flag lines, so that undo gives every node back the state
// it had, the user's own included, and redo the state the command left.
void queueNodeState(MDGModifier& modifier, const MObject& node, int state)
{
    MStatus found;
    const MPlug plug = MFnDependencyNode(node).findPlug("nodeState", true, &found);
    if (found) modifier.newPlugValueInt(plug, state);
}

// The plug-in nodes whose ActiveFlag or BlockFlag the suspension switches.
bool isSwitched(const MObject& node)
{
    for (const MTypeId* id : {&DebrisEmit::id, &kDamageObjectId, &kGlueObjectId, &ZqRigidSolver::id, &ZqDebrisNode::id,
                              &ZqGlueSolverNode::id, &kRigidBodyId})
        if (hasTypeId(node, *id)) return true;
    return false;
}

} // namespace

void suspendPluginNodes(MDGModifier& modifier, SuspendScope scope)
{
    // Every switched node is blocked too, whatever the scope: a recording node that evaluated
    // between this step and its ActiveFlag line would throw its unfinished recording away.
    for (MItDependencyNodes it; !it.isDone(); it.next())
        if (inScope(it.thisNode(), scope) || isSwitched(it.thisNode())) queueNodeState(modifier, it.thisNode(), 2);

    static const FlagLine kLines[] = {
        {&DebrisEmit::id, ".ActiveFlag 0"},     {&kDamageObjectId, ".ActiveFlag 0"},
        {&kGlueObjectId, ".ActiveFlag 0"},      {&ZqRigidSolver::id, ".BlockFlag 1"},
        {&ZqDebrisNode::id, ".BlockFlag 1"},    {&ZqGlueSolverNode::id, ".BlockFlag 1"},
        {&kRigidBodyId, ".BlockFlag 1"},
    };
    for (const FlagLine& line : kLines)
        for (const MObject& node : nodesOfType(*line.type))
            modifier.commandToExecute("setAttr " + pathOf(node) + line.ending);
    modifier.doIt();
}

void resumePluginNodes(MDGModifier& modifier, SuspendScope scope)
{
    static const FlagLine kLines[] = {
        {&kRigidBodyId, ".BlockFlag 0"},        {&ZqGlueSolverNode::id, ".BlockFlag 0"},
        {&ZqDebrisNode::id, ".BlockFlag 0"},    {&DebrisEmit::id, ".ActiveFlag 1"},
        {&kDamageObjectId, ".ActiveFlag 1"},    {&kGlueObjectId, ".ActiveFlag 1"},
        {&ZqRigidSolver::id, ".BlockFlag 0"},
    };
    for (const FlagLine& line : kLines)
        for (const MObject& node : nodesOfType(*line.type)) {
            const MString name = pathOf(node);
            modifier.commandToExecute("setAttr " + name + line.ending);
            modifier.commandToExecute("setAttr " + name + ".nodeState 0");
        }
    modifier.doIt();
    for (MItDependencyNodes it; !it.isDone(); it.next())
        if (inScope(it.thisNode(), scope)) queueNodeState(modifier, it.thisNode(), 0);
    modifier.doIt();
}

} // namespace kx::commands
