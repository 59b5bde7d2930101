/*
 * Walks the nodes reachable from a root node or plug by following connections up or down stream.
 * The whole walk happens in build, which stores the nodes in order_; next and currentItem then
 * only move through that list, so connections changed later do not show until a reset. Cells are
 * the unit of the search: a connection arrives at one cell, leaving picks the cells of that node
 * to go on from, and across finds the cells at the other end.
 */
#include <maya/MItDependencyGraph.h>

#include "dg/Graph.h"
#include "dg/Messages.h"

#include <deque>
#include <set>

using namespace kx::dg;

namespace {

// Adds the cell itself before its children and elements, so a connection made to a compound, an
// array or a part of either is found.
void collectCells(const Cell* c, std::vector<const Cell*>& out)
{
    out.push_back(c);
    for (const auto& ch : c->children)
        collectCells(ch.get(), out);
    for (const auto& e : c->elements)
        collectCells(e.second.get(), out);
}

// Cells one step away across connections, in connection order.
void across(const std::vector<const Cell*>& from, bool downstream, std::vector<const Cell*>& out)
{
    // Connections are gathered from the whole set before sorting, so their serial decides the
    // order and not the cell they sit on. Connections with serials 7, 2 and 5 are followed as 2,
    // 5, 7.
    std::vector<const Connection*> conns;
    for (const Cell* c : from) {
        if (downstream) {
            for (const Connection* k : c->outputs)
                conns.push_back(k);
        } else if (c->input) {
            conns.push_back(c->input);
        }
    }
    std::sort(conns.begin(), conns.end(),
              [](const Connection* a, const Connection* b) { return a->serial < b->serial; });
    for (const Connection* k : conns)
        out.push_back(downstream ? k->dst : k->src);
}

// At node level every plug of a node leads on; at plug level only the plugs the arriving
// plug affects (downstream) or that affect it (upstream).
std::vector<const Cell*> leaving(const Cell* arrived, bool downstream, bool plugLevel)
{
    std::vector<const Cell*> cells;
    const Node* n = arrived->node;
    if (!plugLevel) {
        for (const auto& top : n->topCells())
            collectCells(top.get(), cells);
        return cells;
    }
    // The arriving cell and its parts count as exits of their own, beside the plugs tied to it by
    // an affects relation.
    collectCells(arrived, cells);
    for (int s = 0; s < n->slotCount(); ++s) {
        bool related = false;
        if (downstream) {
            for (int t : n->affects(arrived->slot))
                related |= t == s;
        } else {
            // affects() lists what a slot drives, so going upstream means asking each slot whether
            // its list holds the arriving one.
            for (int t : n->affects(s))
                related |= t == arrived->slot;
        }
        if (!related)
            continue;
        // The related slot may belong to a child attribute, while directCell is asked for a top
        // one, so climb first. Three related children of one compound thus add its cells three
        // times; visit drops the repeated arrivals.
        Attribute* a = n->attrAt(s);
        while (a->parent)
            a = a->parent;
        if (const Cell* top = n->directCell(a))
            collectCells(top, cells);
    }
    return cells;
}

} // namespace

MItDependencyGraph::MItDependencyGraph(MObject& rootNode, MFn::Type filter, Direction direction,
                                       Traversal traversal, Level level, MStatus* status)
{
    MStatus st = resetTo(rootNode, filter, direction, traversal, level);
    if (status)
        *status = st;
}

MItDependencyGraph::MItDependencyGraph(MPlug& rootPlug, MFn::Type filter, Direction direction,
                                       Traversal traversal, Level level, MStatus* status)
{
    MStatus st = resetTo(rootPlug, filter, direction, traversal, level);
    if (status)
        *status = st;
}

MStatus MItDependencyGraph::resetTo(MObject& rootNode, MFn::Type filter, Direction direction,
                                    Traversal traversal, Level level)
{
    filter_ = filter;
    direction_ = direction;
    traversal_ = traversal;
    level_ = level;
    // rootPlug_ may still hold a plug from an earlier resetTo; this flag keeps reset from using
    // it.
    fromPlug_ = false;
    return build(rootNode, nullptr);
}

MStatus MItDependencyGraph::resetTo(MPlug& rootPlug, MFn::Type filter, Direction direction,
                                    Traversal traversal, Level level)
{
    filter_ = filter;
    direction_ = direction;
    traversal_ = traversal;
    level_ = level;
    fromPlug_ = true;
    rootPlug_ = rootPlug;
    return build(rootPlug.node(), &rootPlug);
}

MStatus MItDependencyGraph::reset()
{
    return build(root_, fromPlug_ ? &rootPlug_ : nullptr);
}

MStatus MItDependencyGraph::build(const MObject& root, const MPlug* rootPlug)
{
    // Emptied before the root is checked, so a failed build leaves an iterator that is done at
    // once.
    order_.clear();
    pos_ = 0;
    root_ = root;
    Node* rn = nodeOf(root);
    if (!rn || !rn->alive) {
        reportError("dependency graph iterator: the root is not a node of the scene");
        return MS::kInvalidParameter;
    }
    const bool down = direction_ == kDownstream;
    const bool plugLevel = level_ == kPlugLevel;
    // The root comes first without being tested against the filter, and its entry in seen keeps a
    // cycle from listing it again.
    order_.push_back(root);
    std::set<const Node*> seen{rn};

    // Starting cells: the root plug's cells, or every cell of the root node.
    std::vector<const Cell*> start;
    // A root plug without a cell gives no starting cells, and the walk then holds the root alone.
    if (rootPlug) {
        if (const Cell* c = Graph::instance().findCell(*rootPlug))
            collectCells(c, start);
    } else {
        for (const auto& top : rn->topCells())
            collectCells(top.get(), start);
    }

    // Each item to expand is the cell a connection arrived at.
    auto expand = [&](const std::vector<const Cell*>& from) {
        std::vector<const Cell*> next;
        across(from, down, next);
        return next;
    };
    auto visit = [&](const Cell* arrived) {
        const Node* n = arrived->node;
        // A node counts at its first arrival only. Later arrivals are neither listed nor expanded,
        // which is what ends the walk on cyclic graphs.
        if (!seen.insert(n).second)
            return false;
        MObject o = const_cast<Node*>(n)->asMObject();
        // The filter decides only what is listed. A node it rejects still returns true and is
        // expanded, so matching nodes behind it are found.
        if (filter_ == MFn::kInvalid || o.hasFn(filter_))
            order_.push_back(o);
        return true;
    };

    if (traversal_ == kBreadthFirst) {
        // With the root leading to A and B, and A leading to C, the queue yields A, B, C, where
        // the stack below yields A, C, B.
        std::deque<const Cell*> queue;
        for (const Cell* c : expand(start))
            queue.push_back(c);
        while (!queue.empty()) {
            const Cell* c = queue.front();
            queue.pop_front();
            if (!visit(c))
                continue;
            for (const Cell* d : expand(leaving(c, down, plugLevel)))
                queue.push_back(d);
        }
    } else {
        std::vector<const Cell*> stack;
        std::vector<const Cell*> first = expand(start);
        // Pushed in reverse because the stack hands out its last entry first; the connection with
        // the lowest serial is thus followed first.
        for (auto it = first.rbegin(); it != first.rend(); ++it)
            stack.push_back(*it);
        while (!stack.empty()) {
            const Cell* c = stack.back();
            stack.pop_back();
            if (!visit(c))
                continue;
            std::vector<const Cell*> more = expand(leaving(c, down, plugLevel));
            for (auto it = more.rbegin(); it != more.rend(); ++it)
                stack.push_back(*it);
        }
    }
    return MS::kSuccess;
}

bool MItDependencyGraph::isDone(MStatus* status) const
{
    if (status)
        *status = MS::kSuccess;
    return pos_ >= order_.size();
}

MStatus MItDependencyGraph::next()
{
    if (pos_ >= order_.size())
        return MS::kFailure;
    ++pos_;
    return MS::kSuccess;
}

MObject MItDependencyGraph::currentItem(MStatus* status) const
{
    bool ok = pos_ < order_.size();
    if (status)
        *status = ok ? MS::kSuccess : MS::kFailure;
    return ok ? order_[pos_] : MObject();
}

MObject MItDependencyGraph::rootNode(MStatus* status) const
{
    if (status)
        *status = root_.isNull() ? MS::kFailure : MS::kSuccess;
    return root_;
}
