#include "commands/SceneLookup.h"

#include "commands/CommandRefusal.h"
#include "sweep/ZqSweepNode.h"

#include <maya/MFn.h>
#include <maya/MFnDagNode.h>
#include <maya/MFnDependencyNode.h>
#include <maya/MGlobal.h>
#include <maya/MItDependencyNodes.h>
#include <maya/MPlugArray.h>
#include <maya/MSelectionList.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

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
    MObject start = root;
    MItDependencyGraph it(start, MFn::kInvalid, direction, traversal, MItDependencyGraph::kNodeLevel);
    for (; !it.isDone(); it.next()) {
        MObject n = it.currentItem();
        if (hasTypeId(n, id)) return n;
    }
    return MObject();
}

MObject walkToType(const MObject& root, const MTypeId& wanted, MItDependencyGraph::Direction direction,
                   bool restartAtDamage)
{
    static const MTypeId damageEmit(0x1073B1), damageObject(0x1073C3);
    if (root.isNull()) return MObject();
    std::vector<MObject> visited;
    MObject start = root;
    MItDependencyGraph it(start, MFn::kInvalid, direction, MItDependencyGraph::kBreadthFirst,
                          MItDependencyGraph::kNodeLevel);
    for (; !it.isDone(); it.next()) {
        MObject node = it.currentItem();
        if (std::find(visited.begin(), visited.end(), node) != visited.end()) continue;
        visited.push_back(node);
        if (hasTypeId(node, wanted)) return node;
        if (restartAtDamage && node != root && (hasTypeId(node, damageEmit) || hasTypeId(node, damageObject)))
            it.resetTo(node, MFn::kInvalid, direction, MItDependencyGraph::kBreadthFirst,
                       MItDependencyGraph::kNodeLevel);
    }
    return MObject();
}

MObject firstChildOfType(const MObject& parent, MFn::Type type)
{
    MFnDagNode fn(parent);
    for (unsigned int i = 0; i < fn.childCount(); ++i)
        if (fn.child(i).apiType() == type) return fn.child(i);
    return MObject();
}

void appendUpstreamOfMesh(const MObject& transform, const MTypeId& wanted, std::vector<MObject>& found)
{
    const MObject node = walkToType(firstChildOfType(transform, MFn::kMesh), wanted, MItDependencyGraph::kUpstream, true);
    if (!node.isNull()) found.push_back(node);
}

void appendSweepsOf(const MObject& transform, std::vector<MObject>& found)
{
    if (MFnDagNode(transform).inUnderWorld()) {
        const MObject curve = firstChildOfType(transform, MFn::kNurbsCurve);
        if (curve.isNull()) return;
        const MObject sweep = walkToType(curve, ZqSweepNode::id, MItDependencyGraph::kDownstream, false);
        if (!sweep.isNull()) found.push_back(sweep);
    }
    appendUpstreamOfMesh(transform, ZqSweepNode::id, found);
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

namespace kx::commands {

MString melQuoted(const MString& text)
{
    std::string quoted = "\"";
    for (const char c : std::string(text.asChar())) {
        if (c == '"' || c == '\\') quoted += '\\';
        quoted += c;
    }
    quoted += '"';
    return MString(quoted.c_str());
}

bool checkNamePrefix(const MString& prefix, CommandRefusal& refusal)
{
    const std::string text = prefix.asChar();
    bool usable = true;
    for (std::size_t i = 0; i < text.size() && usable; ++i) {
        const char c = text[i];
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
        usable = letter || (i > 0 && c >= '0' && c <= '9');
    }
    if (!usable)
        refusal.refuse("-name " + melQuoted(prefix) +
                       " cannot begin node names: use letters, digits and underscores, not a digit first; "
                       "nothing was built");
    return usable;
}

MObject firstDestinationNode(const MPlug& plug)
{
    MPlugArray plugs;
    if (!plug.connectedTo(plugs, false, true) || plugs.length() == 0) return MObject();
    return plugs[0].node();
}

MObject sourceNode(const MPlug& plug)
{
    MPlugArray plugs;
    if (plug.isNull() || !plug.connectedTo(plugs, true, false) || plugs.length() == 0) return MObject();
    return plugs[0].node();
}

unsigned int takeFreeElement(const MPlug& array, unsigned int& running)
{
    const unsigned int i = firstFreeElement(array, running);
    running = i + 1;
    return i;
}

void addParticleAttributes(const MObject& particleShape)
{
    const MString path = pathOf(particleShape);
    for (const char* attribute : {"event", "debrisType", "justCreated", "rigidID"})
        MGlobal::executeCommand(MString("addAttr -ln ") + attribute + " -dt doubleArray " + path, true, false);
}

} // namespace kx::commands
