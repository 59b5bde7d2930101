#pragma once
// A node type: its creator, attributes (flattened, in slot order) and attributeAffects.
#include "dg/Attribute.h"

#include <maya/MFn.h>
#include <maya/MStatus.h>

#include <string>
#include <unordered_map>
#include <vector>

class MPxNode;

namespace kx::dg {

using NodeCreator = void* (*)();
using NodeInitializer = MStatus (*)();

class NodeType {
public:
    std::string name;
    unsigned id = 0;
    int kind = 0;                 // MPxNode::Type
    NodeCreator creator = nullptr;
    NodeInitializer initialize = nullptr;
    NodeType* parent = nullptr;
    MFn::Type apiType = MFn::kDependencyNode;
    std::vector<MFn::Type> fnTypes; // everything hasFn answers true for
    std::string plugin;            // empty for host types
    std::string classification;
    bool abstract = false;
    bool initialized = false;
    // Called for each node of the type when a frame is evaluated (see Graph::evaluateFrame):
    // host shapes pull what a redraw would pull. Null for most types.
    void (*evaluateFrame)(const MObject& node) = nullptr;

    // Attributes in slot order: each top-level attribute followed by its descendants.
    std::vector<Attribute*> attrs;
    std::vector<std::vector<int>> affects; // slot -> affected slots
    std::vector<char> computed;            // slot is affected by something (or below one that is)
    std::vector<char> insideArray;         // slot is an array element's child or deeper

    int slotOf(const Attribute* a) const
    {
        if (a && a->slotHint >= 0 && a->slotHint < static_cast<int>(attrs.size()) &&
            attrs[a->slotHint] == a)
            return a->slotHint;
        auto it = slots_.find(a);
        return it == slots_.end() ? -1 : it->second;
    }
    bool hasFn(MFn::Type t) const;

    // Adds a top-level attribute and its children; fails when the name is taken.
    MStatus addAttribute(const std::shared_ptr<Attribute>& a);
    MStatus addAffects(const Attribute* in, const Attribute* out);
    void inheritFrom(const NodeType& base);
    Attribute* findAttribute(const std::string& name) const;
    void finish(); // computes the per-slot flags

    // How the cells of a node of the type are made: a top-level attribute's tree of cells at a
    // time, in one allocation. Worked out again once attributes were added.
    struct CellLayout {
        std::size_t attrCount = 0;          // the attributes it was worked out for
        std::vector<Attribute*> tops;       // top-level attributes in slot order
        std::vector<std::size_t> firstCell; // per top, the count of cells before its own; back() is the total
        std::vector<int> topOfSlot;         // per slot, the index of its top-level attribute
        Attribute* nodeState = nullptr;
    };
    const CellLayout& cellLayout() const;

private:
    void addOne(const std::shared_ptr<Attribute>& a);
    std::unordered_map<const Attribute*, int> slots_;
    mutable CellLayout layout_;
    std::vector<std::shared_ptr<Attribute>> owned_;
};

} // namespace kx::dg
