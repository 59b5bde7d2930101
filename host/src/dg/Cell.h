#pragma once
// Storage of one plug's value inside a node: a leaf value, compound children or sparse
// array elements (ascending logical index), plus the plug's connections and dirty state.
#include <maya/MObject.h>

#include <map>
#include <memory>
#include <vector>

namespace kx::dg {

class Attribute;
class Node;
struct Cell;
struct Connection;

// Owner of a cell. A top-level attribute's tree of cells is made in one allocation when first
// used, which its first cell frees after the others are destroyed; element cells and those of
// dynamic attributes are allocated and freed one by one.
struct CellRelease {
    void operator()(Cell* c) const;
};
using CellPtr = std::unique_ptr<Cell, CellRelease>;

struct Cell {
    Cell(Node* n, Attribute* a, Cell* p, bool element, unsigned logical)
        : node(n), attr(a), parent(p), isElement(element), index(logical)
    {
    }
    Cell(const Cell&) = delete;
    Cell& operator=(const Cell&) = delete;

    Node* node;
    Attribute* attr;
    Cell* parent;      // compound cell, array element or array holder above this one
    bool isElement;    // an element of an array (attr is the array attribute)
    unsigned index;    // logical index when isElement
    int slot = -1;     // the attribute's slot on the node
    bool dirty = false;
    bool evaluating = false;
    bool locked = false;
    bool inBlock = false;    // made in one allocation with the rest of its tree
    bool blockStart = false; // the first cell of that allocation
    bool refusedNaN = false; // a NaN was refused here and said; said again only after a good value
    bool leftDirty = false;  // its node's compute left it dirty: what reads it must hear of changes

    double n[3] = {0.0, 0.0, 0.0};
    MObject data;
    // Views handed out by MDataHandle::asFloat3/asInt3/asShort3 (written back on demand).
    float f3[3] = {0, 0, 0};
    int i3[3] = {0, 0, 0};
    short s3[3] = {0, 0, 0};

    std::vector<CellPtr> children;        // compound children, in attribute order
    std::map<unsigned, CellPtr> elements; // array holder: elements by logical index

    Connection* input = nullptr;
    std::vector<Connection*> outputs; // in connection order

    // An array attribute's holder (not one of its elements).
    bool isHolder() const;
    bool connected() const { return input || !outputs.empty(); }
    // Connected itself or anywhere below.
    bool connectedBelow() const;
};

inline void CellRelease::operator()(Cell* c) const
{
    if (!c->inBlock) {
        delete c;
        return;
    }
    const bool start = c->blockStart;
    c->~Cell();
    if (start)
        ::operator delete(static_cast<void*>(c));
}

struct Connection {
    Cell* src;
    Cell* dst;
    unsigned long long serial;
};

} // namespace kx::dg
