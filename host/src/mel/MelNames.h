#pragma once
// Node names as MEL writes them: lookup by name, path or pattern.
#include <maya/MObject.h>

#include <string>
#include <vector>

namespace kx::mel {

std::string melNodeName(const MObject& node);
// "|grp|obj.tx" -> "obj.tx": the graph has no DAG hierarchy of its own here, so a path
// names the node of its last part.
std::string melNodePart(const std::string& text);
// Nodes an exact name, a path or a pattern with '*' / '?' / '[..]' names, in creation order.
std::vector<MObject> melMatchNodes(const std::string& pattern);
// The one node a name names; throws MelError "No object matches name: ..." otherwise.
MObject melNodeByName(const std::string& name);

} // namespace kx::mel
