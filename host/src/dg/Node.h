#pragma once
// A node instance: its type, the plug-in (or host) object that computes it, its name and
// the cells of its attributes.
#include "dg/Cell.h"
#include "dg/NodeType.h"
#include "dg/Object.h"

#include <deque>
#include <memory>
#include <string>

class MPxNode;

namespace kx::dg {

class Node : public kx::Object {
public:
    Node(NodeType* type, MPxNode* px);
    ~Node() override;

    MFn::Type apiType() const override { return type->apiType; }
    bool hasFn(MFn::Type t) const override { return type->hasFn(t); }

    NodeType* type;
    MPxNode* px; // owned
    std::string name;
    bool alive = false;          // part of the scene
    unsigned long long serial = 0; // creation order

    // Slot of an attribute on this node (static or dynamic); -1 when it has none.
    int slotOf(const Attribute* a) const;
    Attribute* attrAt(int slot) const;
    int slotCount() const { return static_cast<int>(type->attrs.size() + dynamic_.size()); }
    bool computed(int slot) const;
    const std::vector<int>& affects(int slot) const;

    // Cell of an attribute that has no array above it (the holder for an array attribute).
    // The cells of the type's attributes are made on first use, a top-level attribute's whole
    // tree at once: most nodes only ever use a few of their attributes. A cell made late starts
    // as it would have at the node's creation, with the default value (dirty when computed).
    Cell* directCell(const Attribute* a) const
    {
        int s = slotOf(a);
        return s < 0 ? nullptr : directCell(s);
    }
    Cell* directCell(int slot) const
    {
        Cell* c = slotCells_[static_cast<size_t>(slot)];
        return c || allMade_ ? c : const_cast<Node*>(this)->makeTopOf(slot);
    }
    Attribute* findAttribute(const std::string& name) const;
    // Every top-level cell, in slot order (all of them made first).
    const std::vector<CellPtr>& topCells() const
    {
        if (!allMade_)
            const_cast<Node*>(this)->makeAllTops();
        return top_;
    }

    // Whether the cell a slot dirties (its own, or its top-level one inside an array) is not made
    // yet and holds a computed value: it is made dirty, with its whole tree, so whoever would
    // dirty it may leave it unmade.
    bool dirtyUnmade(int slot) const;

    // The top-level cells made so far, null for those not made yet: enough for a walk that looks
    // for connections, which only made cells hold.
    const std::vector<CellPtr>& madeTopCells() const { return top_; }

    MStatus addDynamicAttribute(const std::shared_ptr<Attribute>& a);
    MStatus removeDynamicAttribute(const Attribute* a);
    const std::vector<std::shared_ptr<Attribute>>& dynamicAttributes() const { return dynamic_; }

    // Creates the cell tree of one attribute (an array element when element is true).
    CellPtr makeCell(Attribute* a, Cell* parent, bool element, unsigned index)
    {
        return makeCell(a, parent, element, index, nullptr);
    }
    void resetToDefault(Cell* c);

    // Null until made: a node whose nodeState was never used is in its default, normal state.
    Cell* nodeStateCell = nullptr;

private:
    // With a block, the cells are placed in it one after another (*block moves on).
    CellPtr makeCell(Attribute* a, Cell* parent, bool element, unsigned index, Cell** block);
    void addTop(Attribute* a);
    Cell* makeTopOf(int slot);
    void makeTop(std::size_t top);
    void makeAllTops();
    void resetSlots(Cell* c);
    void mapSlots(Cell* c);
    // The type's attributes' cells, made on first use a top-level attribute's tree at a time.
    std::size_t staticTops_ = 0, madeTops_ = 0;
    bool allMade_ = false;
    std::vector<CellPtr> top_; // the type's top-level attributes (null until made), then dynamic ones
    std::vector<Cell*> slotCells_;
    std::vector<std::shared_ptr<Attribute>> dynamic_;
    std::vector<Attribute*> dynamicFlat_;
};

inline Node* nodeOf(const MObject& o)
{
    kx::Object* p = o.get();
    return p && p->objectKind == Object::Kind::Node ? static_cast<Node*>(p) : nullptr;
}

} // namespace kx::dg
