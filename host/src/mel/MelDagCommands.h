#pragma once
// The DAG side of the basic node commands: createNode of DAG types and delete of whole
// subtrees.
#include <maya/MObject.h>

#include <string>
#include <vector>

namespace kx::mel {

class MelInterpreter;

// Creates a DAG node for "createNode TYPE [-n NAME] [-p PARENT]", with undo. A shape given no
// parent gets a new transform ("transformN") above it; the name goes to the node of the type
// asked for, and that node is what comes back. Throws MelError on bad input.
MObject createDagNodeForMel(MelInterpreter& interp, const std::string& type, const std::string& name,
                            const std::string& parent);

// The nodes with every DAG node below them, each once; below each named node, parents come
// before their children. A child that has another parent as well (an instance) is left out.
std::vector<MObject> withDagDescendants(const std::vector<MObject>& nodes);

} // namespace kx::mel
