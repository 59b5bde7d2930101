/*
 * Holds what the nodes of one type have in common: a flat list of attributes, the affects lists
 * between their slots and the layout from which nodes allocate cells. Attributes are added or
 * inherited first, then linked by addAffects, and finish derives the per-slot flags from the
 * result. Slots are positions in attrs and are only ever appended, so a slot stays valid once
 * given.
 */
#include "dg/NodeType.h"

#include <algorithm>

namespace kx::dg {

bool NodeType::hasFn(MFn::Type t) const
{
    return t == MFn::kBase || std::find(fnTypes.begin(), fnTypes.end(), t) != fnTypes.end();
}

namespace {

// Cells a node makes for an attribute: itself and, unless it is an array holder, its children.
std::size_t cellsOf(const Attribute* a)
{
    std::size_t n = 1;
    if (!a->array)
        for (const auto& ch : a->children)
            n += cellsOf(ch.get());
    return n;
}

} // namespace

const NodeType::CellLayout& NodeType::cellLayout() const
{
    // firstCell gets its leading 0 on every build, so an empty one means no layout was worked out
    // yet, even for a type without attributes.
    if (layout_.attrCount == attrs.size() && !layout_.firstCell.empty())
        return layout_;
    CellLayout l;
    l.attrCount = attrs.size();
    l.firstCell.push_back(0);
    std::unordered_map<const Attribute*, int> topIndex;
    for (Attribute* a : attrs)
        if (!a->parent) {
            topIndex[a] = static_cast<int>(l.tops.size());
            l.tops.push_back(a);
            // Tops of 1, 4 and 1 cells give firstCell {0, 1, 5, 6}.
            l.firstCell.push_back(l.firstCell.back() + cellsOf(a));
        }
    l.topOfSlot.reserve(attrs.size());
    for (const Attribute* a : attrs) {
        while (a->parent)
            a = a->parent;
        auto it = topIndex.find(a);
        l.topOfSlot.push_back(it == topIndex.end() ? -1 : it->second);
    }
    l.nodeState = findAttribute("nodeState");
    layout_ = std::move(l);
    return layout_;
}

Attribute* NodeType::findAttribute(const std::string& name) const
{
    for (Attribute* a : attrs)
        if (a->longName == name)
            return a;
    for (Attribute* a : attrs)
        if (a->shortName == name)
            return a;
    return nullptr;
}

MStatus NodeType::addAttribute(const std::shared_ptr<Attribute>& a)
{
    if (!a || a->parent)
        return MS::kInvalidParameter;
    if (slotOf(a.get()) >= 0)
        return MS::kSuccess; // adding the same attribute twice is harmless
    // Every name in the new tree is compared with the type's before anything is added, so a
    // refusal changes nothing. Long and short names share one namespace: beside "message"/"msg", a
    // new attribute may not use "msg" even as its long name.
    std::vector<const Attribute*> todo{a.get()};
    while (!todo.empty()) {
        const Attribute* t = todo.back();
        todo.pop_back();
        for (Attribute* e : attrs)
            if (e->longName == t->longName || e->shortName == t->shortName ||
                e->longName == t->shortName || e->shortName == t->longName)
                return MS::kInvalidParameter;
        for (const auto& c : t->children)
            todo.push_back(c.get());
    }
    // attrs holds raw pointers; this reference keeps the top-level attribute alive, and through it
    // the children.
    owned_.push_back(a);
    addOne(a);
    return MS::kSuccess;
}

void NodeType::addOne(const std::shared_ptr<Attribute>& a)
{
    int slot = static_cast<int>(attrs.size());
    attrs.push_back(a.get());
    affects.emplace_back();
    slots_[a.get()] = slot;
    // An inherited attribute is one object shared by several types, and its hint is the slot in
    // the first type that added it. Elsewhere slotOf sees the mismatch and uses slots_.
    if (a->slotHint < 0)
        a->slotHint = slot;
    for (const auto& c : a->children)
        addOne(c);
}

MStatus NodeType::addAffects(const Attribute* in, const Attribute* out)
{
    int i = slotOf(in), o = slotOf(out);
    if (i < 0 || o < 0)
        return MS::kInvalidParameter;
    auto& list = affects[static_cast<size_t>(i)];
    if (std::find(list.begin(), list.end(), o) == list.end())
        list.push_back(o);
    return MS::kSuccess;
}

void NodeType::inheritFrom(const NodeType& base)
{
    for (Attribute* a : base.attrs) {
        if (a->parent)
            continue;
        // Looks up the shared pointer behind the raw one, so that this type shares ownership of
        // the attribute. Children are skipped above because addAttribute brings them along.
        for (const auto& own : base.owned_)
            if (own.get() == a)
                addAttribute(own);
    }
    // A second pass, since an attribute may affect one with a higher slot. Links go through
    // attribute pointers because slot numbers can differ: after two attributes of the type's own,
    // base slot 0 becomes slot 2.
    for (size_t s = 0; s < base.attrs.size(); ++s)
        for (int o : base.affects[s])
            addAffects(base.attrs[s], base.attrs[static_cast<size_t>(o)]);
}

void NodeType::finish()
{
    computed.assign(attrs.size(), 0);
    insideArray.assign(attrs.size(), 0);
    for (const auto& list : affects)
        for (int o : list)
            computed[static_cast<size_t>(o)] = 1;
    // Parents come before their children in slot order.
    for (size_t s = 0; s < attrs.size(); ++s) {
        const Attribute* p = attrs[s]->parent;
        if (!p)
            continue;
        int ps = slotOf(p);
        if (ps < 0)
            continue;
        // One forward pass reaches any depth because the parent's flags are already final. If only
        // a compound at slot 2 is affected, its children at 3, 4 and 5 are marked as well.
        if (computed[static_cast<size_t>(ps)])
            computed[s] = 1;
        // The array attribute itself is not marked by its own array flag, only what lies below it.
        if (p->array || insideArray[static_cast<size_t>(ps)])
            insideArray[s] = 1;
    }
}

} // namespace kx::dg
