/*
 * Defines the attributes of the shading group and group id nodes and registers both types. The
 * nodes have no compute of their own here: a shading group is a set of connection points for
 * members, groupId nodes and shaders, and a groupId node holds one integer. Registration and the
 * request for the two default groups happen during static initialisation.
 */
#include "nodes/sets/SetNodes.h"

#include "dg/Graph.h"
#include "dg/Registry.h"

#include <maya/MFnMessageAttribute.h>
#include <maya/MFnNumericAttribute.h>

namespace kx::nodes {

MObject ShadingEngineNode::dagSetMembers, ShadingEngineNode::groupNodes, ShadingEngineNode::surfaceShader,
    ShadingEngineNode::volumeShader;
MObject GroupIdNode::groupId;

MStatus ShadingEngineNode::initialize()
{
    // Membership lives in the connections: a member that is disconnected leaves the set.
    MFnMessageAttribute msg;
    // Each create call moves msg to the new attribute, so the setters below it apply to that one
    // alone. Because the index matters, a connection has to name its element.
    dagSetMembers = msg.create("dagSetMembers", "dsm");
    msg.setArray(true);
    msg.setIndexMatters(true);
    msg.setDisconnectBehavior(MFnAttribute::kDelete);
    groupNodes = msg.create("groupNodes", "gn");
    msg.setArray(true);
    msg.setIndexMatters(true);
    msg.setDisconnectBehavior(MFnAttribute::kDelete);
    MFnNumericAttribute num;
    surfaceShader = num.createColor("surfaceShader", "ss");
    volumeShader = num.createColor("volumeShader", "vs");
    for (const MObject& a : {dagSetMembers, groupNodes, surfaceShader, volumeShader}) {
        MStatus st = addAttribute(a);
        if (!st)
            return st;
    }
    return MS::kSuccess;
}

MStatus GroupIdNode::initialize()
{
    MFnNumericAttribute num;
    groupId = num.create("groupId", "id", MFnNumericData::kInt, 0.0);
    return addAttribute(groupId);
}

namespace {

dg::NodeTypeRegistrar shadingEngineType({"shadingEngine", 0x58534547, &ShadingEngineNode::creator,
                                         &ShadingEngineNode::initialize, "dependNode", MFn::kShadingEngine,
                                         MPxNode::kDependNode});
dg::NodeTypeRegistrar groupIdType({"groupId", 0x58474944, &GroupIdNode::creator, &GroupIdNode::initialize,
                                   "dependNode", MFn::kGroupId, MPxNode::kDependNode});

// The comma expression exists for its calls; the bool only gives them a place to run at load.
// Definitions in one file initialise in order, so the registrars above go first.
const bool defaults = (dg::Graph::addDefaultNode("shadingEngine", "initialShadingGroup"),
                       dg::Graph::addDefaultNode("shadingEngine", "initialParticleSE"), true);

} // namespace

} // namespace kx::nodes
