/*
 * Walks the DAG below a root path, depth first or breadth first, and hands out one path at a time.
 * A reset puts the root in current_ and empties pending_; next() adds the children of the current
 * entry to pending_ and takes the following entry from it until one passes the filter. Depth first
 * uses pending_ as a stack, breadth first as a queue read through head_. Once done_ is set, the
 * item, path and name accessors report failure.
 */
#include <maya/MItDag.h>

#include "dag/Hierarchy.h"

using kx::dag::Hierarchy;

MItDag::MItDag(TraversalType type, MFn::Type filter, MStatus* status)
{
    MStatus st = reset(Hierarchy::instance().world(), type, filter);
    if (status)
        *status = st;
}

MStatus MItDag::reset()
{
    return reset(root_, type_, filter_);
}

MStatus MItDag::reset(const MObject& root, TraversalType type, MFn::Type filter)
{
    MDagPath p;
    MStatus st = MDagPath::getAPathTo(root, p);
    if (!st)
        return st;
    return reset(p, type, filter);
}

MStatus MItDag::reset(const MDagPath& root, TraversalType type, MFn::Type filter)
{
    // A type other than kBreadthFirst becomes depth first, so type_ holds one of two values.
    type_ = type == kBreadthFirst ? kBreadthFirst : kDepthFirst;
    filter_ = filter;
    root_ = root;
    pending_.clear();
    head_ = 0;
    current_ = Entry{root, 0};
    done_ = false;
    pruned_ = false;
    // The root may itself fail the filter; the walk then starts at the first accepted descendant,
    // or is done at once.
    skipFiltered();
    return MS::kSuccess;
}

bool MItDag::accepted(const Entry& e) const
{
    return filter_ == MFn::kInvalid || e.path.node().hasFn(filter_);
}

void MItDag::expand(const Entry& e)
{
    // A shape's children form its underworld, which walks do not enter.
    if (e.path.node().hasFn(MFn::kShape))
        return;
    const std::vector<MObject> kids = Hierarchy::instance().children(e.path.node());
    if (type_ == kDepthFirst) {
        // Pushed last child first, because next() takes from the back: for A, B, C the stack holds
        // C, B, A and A comes out first.
        for (size_t i = kids.size(); i-- > 0;) {
            Entry c{e.path, e.depth + 1};
            c.path.push(kids[i]);
            pending_.push_back(c);
        }
    } else {
        for (const MObject& k : kids) {
            Entry c{e.path, e.depth + 1};
            c.path.push(k);
            pending_.push_back(c);
        }
    }
}

MStatus MItDag::next()
{
    if (done_)
        return MS::kFailure;
    do {
        // Children are added only when the caller moves on, which gives prune() its chance to keep
        // them out. The flag lasts for one step.
        if (!pruned_)
            expand(current_);
        pruned_ = false;
        if (type_ == kDepthFirst) {
            if (pending_.empty()) {
                // Running off the end still succeeds; a further call fails.
                done_ = true;
                return MS::kSuccess;
            }
            current_ = pending_.back();
            pending_.pop_back();
        } else {
            if (head_ >= pending_.size()) {
                done_ = true;
                return MS::kSuccess;
            }
            current_ = pending_[head_++];
        }
    } while (!accepted(current_));
    return MS::kSuccess;
}

void MItDag::skipFiltered()
{
    if (!accepted(current_))
        next();
}

void MItDag::prune() { pruned_ = true; }

bool MItDag::isDone(MStatus* status) const
{
    if (status)
        *status = MS::kSuccess;
    return done_;
}

MObject MItDag::currentItem(MStatus* status) const
{
    if (status)
        *status = done_ ? MS::kFailure : MS::kSuccess;
    return done_ ? MObject() : current_.path.node();
}

MStatus MItDag::getPath(MDagPath& path) const
{
    if (done_)
        return MS::kFailure;
    path = current_.path;
    return MS::kSuccess;
}

MString MItDag::fullPathName(MStatus* status) const
{
    if (status)
        *status = done_ ? MS::kFailure : MS::kSuccess;
    return done_ ? MString() : current_.path.fullPathName();
}

MString MItDag::partialPathName(MStatus* status) const
{
    if (status)
        *status = done_ ? MS::kFailure : MS::kSuccess;
    return done_ ? MString() : current_.path.partialPathName();
}

unsigned int MItDag::depth(MStatus* status) const
{
    if (status)
        *status = done_ ? MS::kFailure : MS::kSuccess;
    return current_.depth;
}

MObject MItDag::root(MStatus* status)
{
    if (status)
        *status = MS::kSuccess;
    return root_.node();
}

MItDag::TraversalType MItDag::getType(MStatus* status) const
{
    if (status)
        *status = MS::kSuccess;
    return type_;
}
