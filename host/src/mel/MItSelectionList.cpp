/*
 * Walks a selection list, stopping only at items whose node has the function set asked for. skip()
 * leaves index_ either on a matching item or at the end; the constructor, next(), reset() and
 * setFilter() all finish through it, so the getters need only test isDone().
 */
#include <maya/MItSelectionList.h>

MItSelectionList::MItSelectionList(const MSelectionList& list, MFn::Type filter, MStatus* status)
    : list_(list), filter_(filter)
{
    skip();
    if (status) *status = MS::kSuccess;
}

void MItSelectionList::skip()
{
    // kInvalid stands for no filter. With a filter, a plug item is judged by its node.
    if (filter_ == MFn::kInvalid) return;
    while (index_ < list_.length() && !list_.items()[index_].node.hasFn(filter_))
        ++index_;
}

bool MItSelectionList::isDone(MStatus* status) const
{
    if (status) *status = MS::kSuccess;
    return index_ >= list_.length();
}

MStatus MItSelectionList::next()
{
    if (index_ < list_.length()) ++index_;
    skip();
    return MS::kSuccess;
}

MStatus MItSelectionList::reset()
{
    index_ = 0;
    skip();
    return MS::kSuccess;
}

MStatus MItSelectionList::setFilter(MFn::Type filter)
{
    filter_ = filter;
    return reset();
}

MStatus MItSelectionList::getDependNode(MObject& node) const
{
    if (isDone()) return MS::kFailure;
    node = list_.items()[index_].node;
    return MS::kSuccess;
}

MStatus MItSelectionList::getPlug(MPlug& plug) const
{
    if (isDone()) return MS::kFailure;
    // Also fails when the current item is a node rather than a plug.
    return list_.getPlug(index_, plug);
}

MStatus MItSelectionList::getStrings(MStringArray& strings) const
{
    if (isDone()) return MS::kFailure;
    return list_.getSelectionStrings(index_, strings);
}

MItSelectionList::selItemType MItSelectionList::itemType(MStatus* status) const
{
    if (status) *status = isDone() ? MS::kFailure : MS::kSuccess;
    if (isDone()) return kUnknownItem;
    return list_.items()[index_].isPlug ? kPlugSelectionItem : kDNselectionItem;
}
