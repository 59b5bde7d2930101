#pragma once
// Parent and child links of the DAG. Every DAG node without a parent hangs under the world.
// Children keep the order they were parented in; a node that was never parented explicitly sits
// under the world in creation order. Links survive a node's deletion (an undo may restore it);
// deleted nodes are skipped when the links are read.
#include "dg/Node.h"

#include <maya/MObject.h>
#include <maya/MStatus.h>

#include <unordered_map>
#include <vector>

namespace kx {
namespace dag {

class Hierarchy {
public:
    static Hierarchy& instance();

    // The world: root of every path. It is not a dependency node.
    const MObject& world() const { return world_; }
    bool isWorld(const MObject& o) const { return !o.isNull() && o == world_; }
    static bool isDagNode(const MObject& o);

    // Live parents of a DAG node, first parent first; the world for a top-level node.
    std::vector<MObject> parents(const MObject& node) const;
    // Live DAG children of a node (or of the world) in order.
    std::vector<MObject> children(const MObject& nodeOrWorld) const;

    // Makes `parent` (null or the world for the top level) the only parent of `child`, appended
    // after its other children (or at `index`). Refuses cycles and non-DAG nodes.
    MStatus reparent(const MObject& child, const MObject& parent, int index = -1);
    // Adds a further parent (an instance).
    MStatus addParent(const MObject& child, const MObject& parent);
    bool isAncestor(const MObject& ancestor, const MObject& node) const;

private:
    Hierarchy();
    struct Links {
        std::weak_ptr<kx::Object> self;
        std::vector<unsigned long long> parents;  // serials
        std::vector<unsigned long long> children; // serials
        double worldStamp = -1.0;                 // order under the world once reparented there
    };
    Links& linksOf(dg::Node* n);
    const Links* findLinks(unsigned long long serial) const;
    MObject live(unsigned long long serial) const;
    void detachFromParents(dg::Node* n);
    void dirtyWorld(const MObject& node);

    MObject world_;
    std::unordered_map<unsigned long long, Links> links_;
    double nextWorldStamp_ = 0.0;
};

} // namespace dag
} // namespace kx
