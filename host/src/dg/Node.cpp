/*
 * Builds and maintains the cells of one node instance. The constructor only sizes the tables; a
 * type's top-level attribute gets its whole cell tree when directCell first asks for one of its
 * slots, or when topCells needs them all. slotCells_ then leads from a slot straight to its cell.
 * Dynamic attributes take slots after the type's own, and their cells are made at once. Removing
 * one renumbers those behind it, so the cached slots are rebuilt.
 */
#include "dg/Node.h"

#include <maya/MPxNode.h>

#include <algorithm>
#include <new>

namespace kx::dg {

bool Cell::isHolder() const
{
    // An element has the same array attribute as its holder, so the attribute alone cannot tell
    // them apart.
    return attr->array && !isElement;
}

bool Cell::connectedBelow() const
{
    if (connected())
        return true;
    for (const auto& c : children)
        if (c->connectedBelow())
            return true;
    for (const auto& e : elements)
        if (e.second->connectedBelow())
            return true;
    return false;
}

Node::Node(NodeType* t, MPxNode* p) : Object(Kind::Node), type(t), px(p)
{
    const NodeType::CellLayout& layout = type->cellLayout();
    staticTops_ = layout.tops.size();
    // A type without attributes has nothing to make, so later lookups skip the lazy path from the
    // start.
    allMade_ = staticTops_ == 0;
    top_.resize(staticTops_);
    slotCells_.assign(type->attrs.size(), nullptr);
}

Node::~Node()
{
    // Runs before the members are destroyed, so the cells still exist while the px destructor
    // executes.
    delete px;
}

void Node::addTop(Attribute* a)
{
    top_.push_back(makeCell(a, nullptr, false, 0, nullptr));
    mapSlots(top_.back().get());
}

Cell* Node::makeTopOf(int slot)
{
    const NodeType::CellLayout& layout = type->cellLayout();
    const auto s = static_cast<std::size_t>(slot);
    if (s < layout.topOfSlot.size()) {
        const int t = layout.topOfSlot[s];
        // The top may exist already although the slot has no cell, as for a child of an array
        // attribute; making it again would replace cells in use.
        if (t >= 0 && static_cast<std::size_t>(t) < staticTops_ && !top_[static_cast<std::size_t>(t)])
            makeTop(static_cast<std::size_t>(t));
    }
    return slotCells_[s]; // still null inside an array
}

void Node::makeTop(std::size_t top)
{
    const NodeType::CellLayout& layout = type->cellLayout();
    // firstCell holds running totals: with {0, 1, 5}, top 1 needs 5 - 1 = 4 cells, such as a
    // compound and its three children. The count must match what makeCell creates, or the
    // placement below would run past the block.
    const std::size_t cells = layout.firstCell[top + 1] - layout.firstCell[top];
    Cell* at = static_cast<Cell*>(::operator new(cells * sizeof(Cell)));
    top_[top] = makeCell(layout.tops[top], nullptr, false, 0, &at);
    top_[top]->blockStart = true;
    mapSlots(top_[top].get());
    if (layout.tops[top] == layout.nodeState)
        nodeStateCell = top_[top].get();
    // Becomes true with the last static top, after which directCell returns a null entry as final
    // instead of trying to make it.
    allMade_ = ++madeTops_ == staticTops_;
}

bool Node::dirtyUnmade(int slot) const
{
    const auto s = static_cast<std::size_t>(slot);
    if (allMade_ || slotCells_[s])
        return false;
    const NodeType::CellLayout& layout = type->cellLayout();
    if (s >= layout.topOfSlot.size())
        return false; // a dynamic attribute's cells are made with it
    const int t = layout.topOfSlot[s];
    if (t < 0 || static_cast<std::size_t>(t) >= staticTops_ || top_[static_cast<std::size_t>(t)])
        return false;
    // A slot below an array has no single cell of its own, so the answer comes from the top-level
    // attribute's slot instead. The walk starts at the parent: an array attribute that is not
    // itself inside another array still answers for its own slot.
    bool inside = false;
    for (const Attribute* a = type->attrs[s]->parent; a; a = a->parent)
        inside = inside || a->array;
    return computed(inside ? slotOf(layout.tops[static_cast<std::size_t>(t)]) : slot);
}

void Node::makeAllTops()
{
    for (std::size_t t = 0; t < staticTops_; ++t)
        if (!top_[t])
            makeTop(t);
}

void Node::mapSlots(Cell* c)
{
    int s = slotOf(c->attr);
    if (s >= 0)
        slotCells_[static_cast<size_t>(s)] = c;
    for (const auto& ch : c->children)
        mapSlots(ch.get());
}

CellPtr Node::makeCell(Attribute* a, Cell* parent, bool element, unsigned index, Cell** block)
{
    // Placement new takes the next position in the block and moves the caller's pointer on. The
    // recursion shares that pointer, so a parent is followed directly by its descendants.
    CellPtr c(block ? new ((*block)++) Cell(this, a, parent, element, index) : new Cell(this, a, parent, element, index));
    c->inBlock = block != nullptr;
    c->slot = slotOf(a);
    c->dirty = computed(c->slot); // a computed value does not exist until first computed
    // A holder starts without children or elements, so the attributes below an array get no cells
    // here.
    if (a->array && !element)
        return c;
    c->children.reserve(a->children.size());
    for (const auto& ch : a->children) {
        c->children.push_back(makeCell(ch.get(), c.get(), false, 0, block));
        // A parent is dirty as soon as one child is: if only the second of three children is
        // computed, the compound starts dirty too.
        c->dirty = c->dirty || c->children.back()->dirty;
    }
    if (a->children.empty()) {
        for (int i = 0; i < 3; ++i)
            c->n[i] = a->defaults[i];
        c->data = a->defaultData;
    }
    return c;
}

void Node::resetToDefault(Cell* c)
{
    // Only leaf cells carry a value; compounds and holders are just walked through. Existing
    // elements are kept and reset, and dirty flags are left as they are.
    if (c->attr->children.empty() && !c->isHolder()) {
        for (int i = 0; i < 3; ++i)
            c->n[i] = c->attr->defaults[i];
        c->data = c->attr->defaultData;
    }
    for (const auto& ch : c->children)
        resetToDefault(ch.get());
    for (const auto& e : c->elements)
        resetToDefault(e.second.get());
}

int Node::slotOf(const Attribute* a) const
{
    int s = type->slotOf(a);
    // The type's own attributes win, and a node without dynamic ones skips the linear search.
    if (s >= 0 || dynamicFlat_.empty())
        return s;
    for (size_t i = 0; i < dynamicFlat_.size(); ++i)
        if (dynamicFlat_[i] == a)
            return static_cast<int>(type->attrs.size() + i);
    return -1;
}

Attribute* Node::attrAt(int slot) const
{
    size_t s = static_cast<size_t>(slot);
    return s < type->attrs.size() ? type->attrs[s] : dynamicFlat_[s - type->attrs.size()];
}

bool Node::computed(int slot) const
{
    size_t s = static_cast<size_t>(slot);
    // The size check makes dynamic slots, which lie past the type's flags, count as not computed.
    return s < type->computed.size() && type->computed[s];
}

const std::vector<int>& Node::affects(int slot) const
{
    static const std::vector<int> none;
    size_t s = static_cast<size_t>(slot);
    return s < type->affects.size() ? type->affects[s] : none;
}

Attribute* Node::findAttribute(const std::string& nm) const
{
    if (Attribute* a = type->findAttribute(nm))
        return a;
    // Long names are tried on all dynamic attributes before any short name, so a long name wins
    // over an equal short one.
    for (Attribute* a : dynamicFlat_)
        if (a->longName == nm)
            return a;
    for (Attribute* a : dynamicFlat_)
        if (a->shortName == nm)
            return a;
    return nullptr;
}

MStatus Node::addDynamicAttribute(const std::shared_ptr<Attribute>& a)
{
    if (!a || a->parent)
        return MS::kInvalidParameter;
    // The whole tree is checked before the node is touched, so a name clash at any depth leaves it
    // unchanged.
    std::vector<Attribute*> flat;
    std::vector<Attribute*> todo{a.get()};
    while (!todo.empty()) {
        Attribute* t = todo.back();
        todo.pop_back();
        if (findAttribute(t->longName) || findAttribute(t->shortName) || slotOf(t) >= 0)
            return MS::kInvalidParameter;
        flat.push_back(t);
        for (const auto& c : t->children)
            todo.push_back(c.get());
    }
    a->dynamic = true;
    dynamic_.push_back(a);
    for (Attribute* t : flat)
        dynamicFlat_.push_back(t);
    slotCells_.resize(static_cast<size_t>(slotCount()), nullptr);
    addTop(a.get());
    return MS::kSuccess;
}

static bool within(const Attribute* root, const Attribute* a)
{
    for (; a; a = a->parent)
        if (a == root)
            return true;
    return false;
}

void Node::resetSlots(Cell* c)
{
    c->slot = slotOf(c->attr);
    if (!c->isElement && c->slot >= 0)
        slotCells_[static_cast<size_t>(c->slot)] = c;
    for (const auto& ch : c->children)
        resetSlots(ch.get());
    for (const auto& e : c->elements)
        resetSlots(e.second.get());
}

MStatus Node::removeDynamicAttribute(const Attribute* a)
{
    auto it = std::find_if(dynamic_.begin(), dynamic_.end(),
                           [&](const std::shared_ptr<Attribute>& d) { return d.get() == a; });
    if (it == dynamic_.end())
        return MS::kInvalidParameter;
    // The caller has broken the attribute's connections.
    top_.erase(std::find_if(top_.begin(), top_.end(),
                            [&](const CellPtr& c) { return c && c->attr == a; }));
    // Must come before dynamic_ lets go of the attribute, because within follows parent pointers
    // through these raw pointers.
    dynamicFlat_.erase(std::remove_if(dynamicFlat_.begin(), dynamicFlat_.end(),
                                      [&](const Attribute* x) { return within(a, x); }),
                       dynamicFlat_.end());
    std::shared_ptr<Attribute> keep = *it; // the attribute outlives its removal from the node
    dynamic_.erase(it);
    // Cleared completely because it still points at the destroyed cells and because later dynamic
    // slots move down: after slot 10 goes, the attribute at 11 becomes 10.
    slotCells_.assign(static_cast<size_t>(slotCount()), nullptr);
    for (const auto& c : top_)
        if (c) // one not made yet has no slot to map
            resetSlots(c.get());
    return MS::kSuccess;
}

} // namespace kx::dg
