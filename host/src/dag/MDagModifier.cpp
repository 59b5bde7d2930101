#include <maya/MDagModifier.h>

#include "dag/DagOps.h"
#include "dag/Hierarchy.h"
#include "dg/ModifierOp.h"
#include "dg/Node.h"
#include "dg/Registry.h"

#include <algorithm>

using kx::dag::Hierarchy;

namespace {

// Moves a node under another parent; undo puts it back under its old parent at its old place.
class ReparentOp : public kx::dg::ModifierOp {
public:
    ReparentOp(const MObject& node, const MObject& parent) : node_(node), parent_(parent) {}

    MStatus apply() override
    {
        Hierarchy& h = Hierarchy::instance();
        oldParent_ = h.parents(node_).front();
        const std::vector<MObject> siblings = h.children(oldParent_);
        oldIndex_ = static_cast<int>(std::find(siblings.begin(), siblings.end(), node_) - siblings.begin());
        return h.reparent(node_, parent_);
    }
    void revert() override
    {
        Hierarchy& h = Hierarchy::instance();
        h.reparent(node_, oldParent_, h.isWorld(oldParent_) ? -1 : oldIndex_);
    }

private:
    MObject node_, parent_, oldParent_;
    int oldIndex_ = -1;
};

} // namespace

MObject MDagModifier::createNode(const MString& type, const MObject& parent, MStatus* status)
{
    const kx::dg::NodeType* t = kx::dg::Registry::instance().findType(type.asChar());
    if (t && !t->hasFn(MFn::kDagNode))
        return MDGModifier::createNode(type, status);
    MObject shape;
    MObject made = kx::dag::createDagNode(type, MString(), parent, status, &shape);
    if (made.isNull())
        return made;
    // Undo removes the shape first, then any transform made for it.
    if (made != shape)
        queueCreated(made);
    queueCreated(shape);
    return made;
}

MObject MDagModifier::createNode(const MTypeId& typeId, const MObject& parent, MStatus* status)
{
    const kx::dg::NodeType* t = kx::dg::Registry::instance().findType(typeId.id());
    if (!t) {
        if (status)
            *status = MS::kInvalidParameter;
        return MObject();
    }
    return createNode(MString(t->name.c_str()), parent, status);
}

MStatus MDagModifier::reparentNode(const MObject& node, const MObject& newParent)
{
    if (!Hierarchy::isDagNode(node))
        return MS::kInvalidParameter;
    if (!newParent.isNull() && !Hierarchy::instance().isWorld(newParent) && !Hierarchy::isDagNode(newParent))
        return MS::kInvalidParameter;
    queue(std::make_unique<ReparentOp>(node, newParent));
    return MS::kSuccess;
}

MStatus MDagModifier::deleteNode(const MObject& node)
{
    if (!Hierarchy::isDagNode(node))
        return MDGModifier::deleteNode(node);
    // Children before their parents, so that undo brings parents back first.
    std::vector<MObject> order;
    std::vector<MObject> todo{node};
    while (!todo.empty()) {
        MObject n = todo.back();
        todo.pop_back();
        order.push_back(n);
        for (const MObject& c : Hierarchy::instance().children(n))
            if (Hierarchy::instance().parents(c).size() == 1) // instanced elsewhere: keep
                todo.push_back(c);
    }
    MStatus result;
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        MStatus st = MDGModifier::deleteNode(*it);
        if (!st)
            result = st;
    }
    return result;
}
