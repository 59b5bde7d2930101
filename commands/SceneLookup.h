#pragma once
// Small scene queries the set-up commands share: names to nodes, typed walks along
// connections and the first free element of an array plug.
#include <maya/MDagPath.h>
#include <maya/MFn.h>
#include <maya/MItDependencyGraph.h>
#include <maya/MObject.h>
#include <maya/MPlug.h>
#include <maya/MString.h>
#include <maya/MTypeId.h>

#include <vector>

namespace kx::commands {

class CommandRefusal;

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

// Breadth-first from root in the direction given; with restartAtDamage, a DamageEmit or DamageObject
// met on the way restarts the walk from itself, so the search goes on past the damage mesh. Nodes
// seen before a restart are not taken again, so cycles through damage nodes end.
MObject walkToType(const MObject& root, const MTypeId& wanted, MItDependencyGraph::Direction direction,
                   bool restartAtDamage);

// The first node of the type upstream of a transform's first mesh, through damage nodes, appended
// to found when there is one.
void appendUpstreamOfMesh(const MObject& transform, const MTypeId& wanted, std::vector<MObject>& found);
// The Sweeps a transform leads to: downstream of its curve when it is a curve on a surface (one
// without a curve leads nowhere), then upstream of its first mesh.
void appendSweepsOf(const MObject& transform, std::vector<MObject>& found);

// The first child of a DAG node with the API type, or a null object.
MObject firstChildOfType(const MObject& parent, MFn::Type type);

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

namespace kx::commands {

// The text as a MEL string literal: quoted, with backslashes and quotes escaped.
MString melQuoted(const MString& text);

// Whether a user-given -name makes node names the scene accepts once a role word such as
// "_slab#" follows it: ASCII letters, digits and underscores only, not starting with a digit
// (empty is allowed). When it does not, an error naming the command says so; the command then
// fails before it builds anything.
bool checkNamePrefix(const MString& prefix, CommandRefusal& refusal);

// The node of the first plug that the plug feeds (null when it feeds nothing) and the node
// that feeds it (null when it has no source).
MObject firstDestinationNode(const MPlug& plug);
MObject sourceNode(const MPlug& plug);

// The lowest free element at or above the running index; the running index moves past it, so
// connections queued but not yet made are not handed out twice.
unsigned int takeFreeElement(const MPlug& array, unsigned int& running);

// The per-particle attributes the debris and glue solvers read and write, run at once; "event"
// must exist before it is wired.
void addParticleAttributes(const MObject& particleShape);

} // namespace kx::commands
