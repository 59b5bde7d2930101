#include "commands/SceneLookup.h"

#include <maya/MFnDagNode.h>
#include <maya/MFnDependencyNode.h>
#include <maya/MGlobal.h>
#include <maya/MItDependencyNodes.h>
#include <maya/MSelectionList.h>

#include <cmath>
#include <cstdio>

namespace kx::commands {

namespace {

bool resolveOne(const MString& name, MSelectionList& list)
{
    if (name.length() == 0 || !list.add(name)) return false;
    if (list.length() != 1) {
        std::printf("%s is ambiguous \n", name.asChar());
        std::fflush(stdout);
        return false;
    }
    return true;
}

} // namespace

bool resolveNode(const MString& name, MObject& node)
{
    MSelectionList list;
    return resolveOne(name, list) && list.getDependNode(0, node) && !node.isNull();
}

bool resolveDagPath(const MString& name, MDagPath& path)
{
    MSelectionList list;
    return resolveOne(name, list) && list.getDagPath(0, path);
}

MObject timeNode()
{
    MSelectionList list;
    MObject node;
    if (list.add("time1") && list.getDependNode(0, node)) return node;
    return MObject();
}

bool hasTypeId(const MObject& node, const MTypeId& id)
{
    if (node.isNull()) return false;
    return MFnDependencyNode(node).typeId() == id;
}

std::vector<MObject> nodesOfType(const MTypeId& id)
{
    std::vector<MObject> nodes;
    for (MItDependencyNodes it; !it.isDone(); it.next())
        if (hasTypeId(it.thisNode(), id)) nodes.push_back(it.thisNode());
    return nodes;
}

MObject findConnectedOfType(const MObject& root, const MTypeId& id, MItDependencyGraph::Direction direction,
                            MItDependencyGraph::Traversal traversal)
{
    if (root.isNull()) return MObject();
    // The iterator visits each node once, so the walk ends on cyclic graphs too.
    MItDependencyGraph it(root, MFn::kInvalid, direction, traversal, MItDependencyGraph::kNodeLevel);
    for (; !it.isDone(); it.next()) {
        MObject n = it.currentItem();
        if (hasTypeId(n, id)) return n;
    }
    return MObject();
}

unsigned int firstFreeElement(const MPlug& array, unsigned int start)
{
    unsigned int i = start;
    for (; i < start + kMaxArrayScan; ++i)
        if (!array.elementByLogicalIndex(i).isConnected()) return i;
    return i;
}

MPlug plugOf(const MObject& node, const char* attribute)
{
    return MFnDependencyNode(node).findPlug(attribute, true);
}

MPlug plugOf(const MObject& node, const MObject& attribute)
{
    return MFnDependencyNode(node).findPlug(attribute, true);
}

MString nameOf(const MObject& node) { return MFnDependencyNode(node).name(); }

double playbackStep()
{
    double step = 1.0;
    MGlobal::executeCommand("playbackOptions -q -by", step, false, false);
    return step > 0.0 && std::isfinite(step) ? step : 1.0;
}

MString pathOf(const MObject& dagNode)
{
    MDagPath path;
    if (!MDagPath::getAPathTo(dagNode, path)) return nameOf(dagNode);
    return path.fullPathName();
}

} // namespace kx::commands
