/*
 * Steps through the nodes of the scene in serial order, stopping at those that match a filter. The
 * position is a serial number, and each step asks the live graph for the node after it, so nothing
 * is collected beforehand.
 */
#include <maya/MItDependencyNodes.h>

#include "dg/Graph.h"

using namespace kx::dg;

MItDependencyNodes::MItDependencyNodes(MFn::Type filter, MStatus* status)
{
    MStatus st = reset(filter);
    if (status)
        *status = st;
}

MStatus MItDependencyNodes::reset(MFn::Type filter)
{
    filter_ = filter;
    serial_ = 0;
    current_ = Graph::instance().nodeAfter(0);
    settle();
    return MS::kSuccess;
}

// Moves forward to the first node that matches the filter.
void MItDependencyNodes::settle()
{
    while (!current_.isNull()) {
        // Recorded for rejected nodes too; without it the lookup below would return the same node
        // forever.
        serial_ = nodeOf(current_)->serial;
        if (filter_ == MFn::kInvalid || current_.hasFn(filter_))
            return;
        current_ = Graph::instance().nodeAfter(serial_);
    }
}

bool MItDependencyNodes::isDone(MStatus* status) const
{
    if (status)
        *status = MS::kSuccess;
    return current_.isNull();
}

MStatus MItDependencyNodes::next()
{
    if (current_.isNull())
        return MS::kFailure;
    // Continues from the stored number, not from the node object held in current_.
    current_ = Graph::instance().nodeAfter(serial_);
    settle();
    return MS::kSuccess;
}

MObject MItDependencyNodes::item(MStatus* status) const
{
    if (status)
        *status = current_.isNull() ? MS::kFailure : MS::kSuccess;
    return current_;
}
