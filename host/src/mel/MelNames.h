#pragma once
// Node names as MEL writes them: lookup by name, DAG path or pattern.
#include <maya/MDagPath.h>
#include <maya/MObject.h>
#include <maya/MPlug.h>
#include <maya/MStatus.h>

#include <string>
#include <vector>

namespace kx::mel {

std::string melNodeName(const MObject& node);
// "|grp|obj.tx" -> "obj.tx". Node names are unique in the scene, so the last part of a path
// names the node; melPathHolds tells whether the path above it is really the node's.
std::string melNodePart(const std::string& text);
// True when the text ("name", "a|b", "|a|b", each optionally followed by ".attr") names its
// node by one of the node's real paths: "|a|b" for b under a under the world, "a|b" for b
// directly under a anywhere. Patterns ('*', '?', '[..]') match part by part.
bool melPathHolds(const std::string& text, const MObject& node);
// The path of a DAG node the text names (the first path when the text is a plain name);
// false for a node that is not in the DAG or whose paths do not match.
bool melPathFor(const std::string& text, const MObject& node, MDagPath& path);
// Nodes an exact name, a path or a pattern with '*' / '?' / '[..]' names, in creation order.
std::vector<MObject> melMatchNodes(const std::string& pattern);
// The one node a name names; throws MelError "No object matches name: ..." otherwise.
MObject melNodeByName(const std::string& name);
// The plug "node.attr[..]" (the node may be given by its path) names; null when there is none.
MPlug melFindPlug(const std::string& text, MStatus* status = nullptr);
// Full path of a DAG node ("|a|b"); the plain name of any other node.
std::string melLongName(const MObject& node);

} // namespace kx::mel
