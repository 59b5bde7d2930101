#include "mel/MelDagCommands.h"

#include "dag/DagOps.h"
#include "dag/Hierarchy.h"
#include "dg/Graph.h"
#include "mel/MelError.h"
#include "mel/MelInterpreter.h"
#include "mel/MelNames.h"
#include "mel/MelUndo.h"

#include <maya/MFn.h>

#include <unordered_set>

namespace kx::mel {

using kx::dag::Hierarchy;
using kx::dg::Graph;

MObject createDagNodeForMel(MelInterpreter& interp, const std::string& type, const std::string& name,
                            const std::string& parentName)
{
    MObject parent;
    if (!parentName.empty()) {
        parent = melNodeByName(parentName);
        if (!Hierarchy::isDagNode(parent))
            throw MelError("createNode: the parent " + parentName + " is not a DAG node");
        if (parent.hasFn(MFn::kShape)) throw MelError("createNode: the parent " + parentName + " is a shape");
    }
    MStatus st;
    MObject node;
    MObject made = kx::dag::createDagNode(MString(type), MString(name), parent, &st, &node);
    if (!st || made.isNull() || node.isNull())
        throw MelError("createNode: cannot create a node of type \"" + type + "\"");
    if (interp.recordingUndo()) {
        std::vector<MObject> all{node};
        if (made != node) all.push_back(made);
        interp.recordUndo(std::make_unique<MelLambdaUndo>([all] { Graph::instance().deleteNodes(all, false); },
                                                          [all, owners = Graph::hold(all)] {
                                                              for (auto it = all.rbegin(); it != all.rend(); ++it)
                                                                  Graph::instance().restoreNode(*it);
                                                          }));
    }
    return node;
}

std::vector<MObject> withDagDescendants(const std::vector<MObject>& nodes)
{
    Hierarchy& h = Hierarchy::instance();
    std::vector<MObject> out;
    std::unordered_set<const void*> seen;
    for (const MObject& top : nodes) {
        if (!seen.insert(top.get()).second) continue;
        const size_t first = out.size();
        out.push_back(top);
        if (!Hierarchy::isDagNode(top)) continue;
        // Breadth-first, so every parent comes before its children.
        for (size_t k = first; k < out.size(); ++k)
            for (const MObject& c : h.children(out[k]))
                if (h.parents(c).size() == 1 && seen.insert(c.get()).second) out.push_back(c);
    }
    return out;
}

} // namespace kx::mel
