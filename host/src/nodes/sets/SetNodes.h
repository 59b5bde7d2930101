#pragma once
// Shading groups and face groups. A DAG instance belongs to a shading group when its
// instObjGroups[i] feeds one of the group's dagSetMembers; some faces of a mesh belong when an
// element of instObjGroups[i].objectGroups feeds it, with a groupId node giving that object
// group its id (groupId.groupId -> objectGroupId) and its message in the group's groupNodes.
// Every scene has the shading groups "initialShadingGroup" and "initialParticleSE".
#include <maya/MObject.h>
#include <maya/MPxNode.h>

namespace kx::nodes {

class ShadingEngineNode : public MPxNode {
public:
    static void* creator() { return new ShadingEngineNode(); }
    static MStatus initialize();
    static MObject dagSetMembers, groupNodes, surfaceShader, volumeShader;
};

class GroupIdNode : public MPxNode {
public:
    static void* creator() { return new GroupIdNode(); }
    static MStatus initialize();
    static MObject groupId;
};

} // namespace kx::nodes
