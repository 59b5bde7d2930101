#pragma once
#include <maya/MDagPath.h>
#include <maya/MFn.h>
#include <maya/MObject.h>
#include <maya/MStatus.h>
#include <maya/MString.h>

#include <vector>

// Walks the DAG below a root (the world by default), the root itself first. Children come in
// parenting order; the filter keeps only nodes of a type but still walks below the others.
class OPENMAYA_EXPORT MItDag {
public:
    enum TraversalType { kInvalidType = 0, kDepthFirst, kBreadthFirst };

    MItDag(TraversalType type = kDepthFirst, MFn::Type filter = MFn::kInvalid, MStatus* status = nullptr);
    MStatus reset();
    MStatus reset(const MObject& root, TraversalType type = kDepthFirst, MFn::Type filter = MFn::kInvalid);
    MStatus reset(const MDagPath& root, TraversalType type = kDepthFirst, MFn::Type filter = MFn::kInvalid);

    bool isDone(MStatus* status = nullptr) const;
    MStatus next();
    // Skips what lies below the current item.
    void prune();
    MObject currentItem(MStatus* status = nullptr) const;
    MObject item(MStatus* status = nullptr) const { return currentItem(status); }
    MStatus getPath(MDagPath& path) const;
    MString fullPathName(MStatus* status = nullptr) const;
    MString partialPathName(MStatus* status = nullptr) const;
    unsigned int depth(MStatus* status = nullptr) const;
    MObject root(MStatus* status = nullptr);
    TraversalType getType(MStatus* status = nullptr) const;

private:
    struct Entry {
        MDagPath path;
        unsigned depth;
    };
    void expand(const Entry& e);
    void skipFiltered();
    bool accepted(const Entry& e) const;

    TraversalType type_;
    MFn::Type filter_;
    MDagPath root_;
    std::vector<Entry> pending_; // depth first: a stack (back is next); breadth first: a queue
    size_t head_ = 0;
    Entry current_;
    bool done_ = true;
    bool pruned_ = false;
};
