#pragma once
#include <maya/MFn.h>
#include <maya/MObject.h>
#include <maya/MPlug.h>
#include <maya/MStatus.h>

#include <vector>

// Walks the nodes connected to a root, upstream or downstream, depth or breadth first.
// The root comes first, whatever the filter; every other node is visited once and only
// when it matches the filter (nodes that do not match are walked through). Depth-first
// visits follow connection order.
class OPENMAYA_EXPORT MItDependencyGraph {
public:
    enum Direction { kDownstream, kUpstream };
    enum Traversal { kDepthFirst, kBreadthFirst };
    enum Level { kNodeLevel, kPlugLevel };

    MItDependencyGraph(MObject& rootNode, MFn::Type filter = MFn::kInvalid,
                       Direction direction = kDownstream, Traversal traversal = kDepthFirst,
                       Level level = kNodeLevel, MStatus* status = nullptr);
    MItDependencyGraph(MPlug& rootPlug, MFn::Type filter = MFn::kInvalid,
                       Direction direction = kDownstream, Traversal traversal = kDepthFirst,
                       Level level = kPlugLevel, MStatus* status = nullptr);

    MStatus resetTo(MObject& rootNode, MFn::Type filter = MFn::kInvalid,
                    Direction direction = kDownstream, Traversal traversal = kDepthFirst,
                    Level level = kNodeLevel);
    MStatus resetTo(MPlug& rootPlug, MFn::Type filter = MFn::kInvalid,
                    Direction direction = kDownstream, Traversal traversal = kDepthFirst,
                    Level level = kPlugLevel);
    MStatus reset();

    bool isDone(MStatus* status = nullptr) const;
    MStatus next();
    MObject currentItem(MStatus* status = nullptr) const;
    MObject thisNode(MStatus* status = nullptr) const { return currentItem(status); }
    MObject rootNode(MStatus* status = nullptr) const;
    MFn::Type currentFilter() const { return filter_; }
    Direction currentDirection() const { return direction_; }
    Traversal currentTraversal() const { return traversal_; }
    Level currentLevel() const { return level_; }

private:
    MStatus build(const MObject& root, const MPlug* rootPlug);

    MObject root_;
    MPlug rootPlug_;
    bool fromPlug_ = false;
    MFn::Type filter_ = MFn::kInvalid;
    Direction direction_ = kDownstream;
    Traversal traversal_ = kDepthFirst;
    Level level_ = kNodeLevel;
    std::vector<MObject> order_;
    size_t pos_ = 0;
};
