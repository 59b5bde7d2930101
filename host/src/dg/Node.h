#pragma once
// A node instance: its type, the plug-in (or host) object that computes it, its name and
// the cells of its attributes.
#include "dg/Cell.h"
#include "dg/NodeType.h"
#include "dg/Object.h"

#include <deque>
#include <memory>
#include <new>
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
    Cell* directCell(const Attribute* a) const
    {
        int s = slotOf(a);
        return s < 0 ? nullptr : slotCells_[static_cast<size_t>(s)];
    }
    Cell* directCell(int slot) const { return slotCells_[static_cast<size_t>(slot)]; }
    Attribute* findAttribute(const std::string& name) const;
    const std::vector<CellPtr>& topCells() const { return top_; }

    MStatus addDynamicAttribute(const std::shared_ptr<Attribute>& a);
    MStatus removeDynamicAttribute(const Attribute* a);
    const std::vector<std::shared_ptr<Attribute>>& dynamicAttributes() const { return dynamic_; }

    // Creates the cell tree of one attribute (an array element when element is true).
    CellPtr makeCell(Attribute* a, Cell* parent, bool element, unsigned index)
    {
        return makeCell(a, parent, element, index, nullptr);
    }
    void resetToDefault(Cell* c);

    Cell* nodeStateCell = nullptr;

private:
    // With a block, the cells are placed in it one after another (*block moves on).
    CellPtr makeCell(Attribute* a, Cell* parent, bool element, unsigned index, Cell** block);
    void addTop(Attribute* a, Cell** block);
    void resetSlots(Cell* c);
    void mapSlots(Cell* c);
    struct FreeBlock {
        void operator()(Cell* block) const { ::operator delete(static_cast<void*>(block)); }
    };
    // Freed after top_ has destroyed the cells in it.
    std::unique_ptr<Cell, FreeBlock> block_;
    std::vector<CellPtr> top_;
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
