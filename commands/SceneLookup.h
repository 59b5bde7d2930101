#pragma once
// Small scene queries the set-up commands share: names to nodes, typed walks along
// connections and the first free element of an array plug.
#include <maya/MDagPath.h>
#include <maya/MItDependencyGraph.h>
#include <maya/MObject.h>
#include <maya/MPlug.h>
#include <maya/MString.h>
#include <maya/MTypeId.h>

#include <vector>

namespace kx::commands {

// Array scans stop here, so a corrupt or hostile scene cannot keep a command busy forever.
constexpr unsigned int kMaxArrayScan = 1u << 20;

// The one node a user-given name stands for. A name matching nothing gives false silently;
// a name matching several nodes gives false after saying so on standard output.
bool resolveNode(const MString& name, MObject& node);
bool resolveDagPath(const MString& name, MDagPath& path);

// The scene's time node, or a null object.
MObject timeNode();

bool hasTypeId(const MObject& node, const MTypeId& id);

// Every node of the type, in scene order.
std::vector<MObject> nodesOfType(const MTypeId& id);

// The first node of the type reached from root (root itself included), or a null object.
MObject findConnectedOfType(const MObject& root, const MTypeId& id, MItDependencyGraph::Direction direction,
                            MItDependencyGraph::Traversal traversal);

// The lowest logical index from start on whose element has no connection at all.
unsigned int firstFreeElement(const MPlug& array, unsigned int start = 0);

// The plug of a node by attribute name (for the host's own node types).
MPlug plugOf(const MObject& node, const char* attribute);
MPlug plugOf(const MObject& node, const MObject& attribute);

MString nameOf(const MObject& node);

// The scene's playback step ("playbackOptions -q -by"), 1 when it is not a positive number, as
// the playback nodes take it.
double playbackStep();
MString pathOf(const MObject& dagNode);

} // namespace kx::commands
