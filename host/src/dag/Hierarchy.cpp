#include "dag/Hierarchy.h"

#include "nodes/DagNode.h"
#include "dg/Graph.h"

#include <algorithm>

namespace kx {
namespace dag {

namespace {

class WorldObject : public kx::Object {
public:
    MFn::Type apiType() const override { return MFn::kWorld; }
    bool hasFn(MFn::Type t) const override { return t == MFn::kWorld || t == MFn::kBase; }
};

// A node's local matrix (or whether it inherits) changed: its descendants' world matrices and
// what is computed from them go stale, though no connection links them.
void dirtyChildren(dg::Cell* c)
{
    if (!nodes::DagNode::movesChildren(c->attr))
        return;
    MObject self = c->node->asMObject();
    for (const MObject& child : Hierarchy::instance().children(self))
        nodes::DagNode::dirtyWorldMatrices(child);
}

} // namespace

Hierarchy& Hierarchy::instance()
{
    static Hierarchy* h = new Hierarchy();
    return *h;
}

Hierarchy::Hierarchy() : world_(std::make_shared<WorldObject>())
{
    dg::Graph::instance().setDirtyHook(&dirtyChildren);
}

bool Hierarchy::isDagNode(const MObject& o)
{
    const dg::Node* n = dg::nodeOf(o);
    return n && n->hasFn(MFn::kDagNode);
}

Hierarchy::Links& Hierarchy::linksOf(dg::Node* n)
{
    Links& l = links_[n->serial];
    if (l.self.expired())
        l.self = n->shared_from_this();
    return l;
}

const Hierarchy::Links* Hierarchy::findLinks(unsigned long long serial) const
{
    auto it = links_.find(serial);
    return it == links_.end() ? nullptr : &it->second;
}

MObject Hierarchy::live(unsigned long long serial) const
{
    const Links* l = findLinks(serial);
    if (!l)
        return MObject();
    std::shared_ptr<kx::Object> o = l->self.lock();
    if (!o)
        return MObject();
    const dg::Node* n = static_cast<const dg::Node*>(o.get());
    return n->alive ? MObject(o) : MObject();
}

std::vector<MObject> Hierarchy::parents(const MObject& node) const
{
    std::vector<MObject> out;
    const dg::Node* n = dg::nodeOf(node);
    if (!n || !n->hasFn(MFn::kDagNode))
        return out;
    if (const Links* l = findLinks(n->serial))
        for (unsigned long long p : l->parents)
            if (MObject o = live(p); !o.isNull())
                out.push_back(o);
    if (out.empty())
        out.push_back(world_);
    return out;
}

std::vector<MObject> Hierarchy::children(const MObject& parent) const
{
    std::vector<MObject> out;
    if (isWorld(parent)) {
        // Top-level nodes: never parented ones by creation order, the others by when they moved
        // to the top level (after every node that existed then).
        std::vector<std::pair<double, MObject>> top;
        for (const MObject& o : dg::Graph::instance().nodes()) {
            const dg::Node* n = dg::nodeOf(o);
            if (!n->hasFn(MFn::kDagNode))
                continue;
            const Links* l = findLinks(n->serial);
            bool hasParent = false;
            if (l)
                for (unsigned long long p : l->parents)
                    hasParent = hasParent || !live(p).isNull();
            if (hasParent)
                continue;
            const double stamp = l && l->worldStamp >= 0.0 ? l->worldStamp : double(n->serial);
            top.emplace_back(stamp, o);
        }
        std::stable_sort(top.begin(), top.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        for (auto& t : top)
            out.push_back(t.second);
        return out;
    }
    const dg::Node* n = dg::nodeOf(parent);
    if (!n)
        return out;
    if (const Links* l = findLinks(n->serial))
        for (unsigned long long c : l->children)
            if (MObject o = live(c); !o.isNull())
                out.push_back(o);
    return out;
}

bool Hierarchy::isAncestor(const MObject& ancestor, const MObject& node) const
{
    if (isWorld(ancestor))
        return true;
    // A node without children is no one's ancestor (a node just made, most often).
    if (const dg::Node* a = dg::nodeOf(ancestor)) {
        const Links* l = findLinks(a->serial);
        if (!l || l->children.empty())
            return false;
    }
    std::vector<MObject> todo = parents(node);
    while (!todo.empty()) {
        MObject p = todo.back();
        todo.pop_back();
        if (p == ancestor)
            return true;
        if (!isWorld(p))
            for (const MObject& q : parents(p))
                todo.push_back(q);
    }
    return false;
}

void Hierarchy::detachFromParents(dg::Node* n)
{
    Links& l = linksOf(n);
    for (unsigned long long p : l.parents) {
        auto it = links_.find(p);
        if (it != links_.end()) {
            auto& ch = it->second.children;
            ch.erase(std::remove(ch.begin(), ch.end(), n->serial), ch.end());
        }
    }
    l.parents.clear();
}

MStatus Hierarchy::reparent(const MObject& child, const MObject& parent, int index)
{
    dg::Node* c = dg::nodeOf(child);
    if (!c || !c->hasFn(MFn::kDagNode) || !c->alive)
        return MS::kInvalidParameter;
    const bool toWorld = parent.isNull() || isWorld(parent);
    dg::Node* p = toWorld ? nullptr : dg::nodeOf(parent);
    if (!toWorld && (!p || !p->hasFn(MFn::kDagNode) || !p->alive || p == c || isAncestor(child, parent)))
        return MS::kInvalidParameter;
    detachFromParents(c);
    Links& cl = linksOf(c);
    if (toWorld) {
        // After every node that exists now, in the order of moves.
        const std::vector<MObject> all = dg::Graph::instance().nodes();
        const double last = all.empty() ? 0.0 : double(dg::nodeOf(all.back())->serial);
        nextWorldStamp_ = std::max(nextWorldStamp_, last + 0.5);
        cl.worldStamp = nextWorldStamp_;
        nextWorldStamp_ += 1e-6;
    } else {
        cl.parents.push_back(p->serial);
        auto& ch = linksOf(p).children;
        if (index < 0 || index >= static_cast<int>(ch.size()))
            ch.push_back(c->serial);
        else
            ch.insert(ch.begin() + index, c->serial);
    }
    dirtyWorld(child);
    return MS::kSuccess;
}

MStatus Hierarchy::addParent(const MObject& child, const MObject& parent)
{
    dg::Node* c = dg::nodeOf(child);
    dg::Node* p = dg::nodeOf(parent);
    if (!c || !p || !c->hasFn(MFn::kDagNode) || !p->hasFn(MFn::kDagNode) || p == c || isAncestor(child, parent))
        return MS::kInvalidParameter;
    Links& cl = linksOf(c);
    if (std::find(cl.parents.begin(), cl.parents.end(), p->serial) != cl.parents.end())
        return MS::kInvalidParameter;
    cl.parents.push_back(p->serial);
    linksOf(p).children.push_back(c->serial);
    dirtyWorld(child);
    return MS::kSuccess;
}

void Hierarchy::dirtyWorld(const MObject& node)
{
    nodes::DagNode::dirtyWorldMatrices(node);
}

} // namespace dag
} // namespace kx
