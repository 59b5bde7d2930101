/*
 * Keeps an ordered list of nodes and plugs without duplicates. contains() defines when two items
 * are equal, and the add() overloads and merge() ask it before they append. Names are resolved to
 * nodes and plugs when they are added, so an item can outlast its node; dropDeleted() removes such
 * items.
 */
#include <maya/MSelectionList.h>

#include "dg/Graph.h"
#include "mel/MelNames.h"

using kx::dg::Graph;

bool MSelectionList::contains(const Item& item) const
{
    // A node and a plug on that node are different items, so both can be listed side by side.
    for (const auto& i : items_)
        if (i.isPlug == item.isPlug && (item.isPlug ? i.plug == item.plug : i.node == item.node)) return true;
    return false;
}

MStatus MSelectionList::add(const MString& matchString, bool)
{
    const std::string text = matchString.str();
    if (text.empty()) return MS::kInvalidParameter;
    // Text with a dot is looked up as a plug; other text may match several nodes, and finding none
    // is an error.
    if (text.find('.') != std::string::npos) {
        MStatus st;
        MPlug plug = Graph::instance().findPlug(MString(kx::mel::melNodePart(text)), &st);
        if (!st || plug.isNull()) return MS::kInvalidParameter;
        return add(plug);
    }
    std::vector<MObject> found = kx::mel::melMatchNodes(text);
    if (found.empty()) return MS::kInvalidParameter;
    for (const MObject& n : found)
        add(n);
    return MS::kSuccess;
}

MStatus MSelectionList::add(const MObject& node, bool)
{
    if (node.isNull()) return MS::kInvalidParameter;
    Item item;
    item.node = node;
    if (!contains(item)) items_.push_back(item);
    return MS::kSuccess;
}

MStatus MSelectionList::add(const MPlug& plug, bool)
{
    if (plug.isNull()) return MS::kInvalidParameter;
    Item item;
    // The node is filled in as well, so getDependNode() works on plug items and dropDeleted() can
    // test their node.
    item.node = plug.node();
    item.plug = plug;
    item.isPlug = true;
    if (!contains(item)) items_.push_back(item);
    return MS::kSuccess;
}

// The strategy is applied item by item. With a b here and b c in other, normal merging gives a b
// c, removal gives a, and XOR gives a c. Items that stay keep their order.
MStatus MSelectionList::merge(const MSelectionList& other, MergeStrategy strategy)
{
    for (const auto& item : other.items_) {
        bool present = contains(item);
        if (strategy == kMergeNormal && !present) {
            items_.push_back(item);
        } else if ((strategy == kRemoveFromList || strategy == kXORWithList) && present) {
            for (auto it = items_.begin(); it != items_.end(); ++it)
                if (it->isPlug == item.isPlug && (item.isPlug ? it->plug == item.plug : it->node == item.node)) {
                    // erase() invalidates the iterator, so the loop has to stop; one removal is
                    // enough as an item is listed once.
                    items_.erase(it);
                    break;
                }
        } else if (strategy == kXORWithList && !present) {
            items_.push_back(item);
        }
    }
    return MS::kSuccess;
}

MStatus MSelectionList::remove(unsigned int index)
{
    if (index >= items_.size()) return MS::kInvalidParameter;
    items_.erase(items_.begin() + index);
    return MS::kSuccess;
}

MStatus MSelectionList::clear()
{
    items_.clear();
    return MS::kSuccess;
}

unsigned int MSelectionList::length(MStatus* status) const
{
    if (status) *status = MS::kSuccess;
    return static_cast<unsigned int>(items_.size());
}

MStatus MSelectionList::getDependNode(unsigned int index, MObject& node) const
{
    if (index >= items_.size()) return MS::kInvalidParameter;
    node = items_[index].node;
    return MS::kSuccess;
}

MStatus MSelectionList::getPlug(unsigned int index, MPlug& plug) const
{
    if (index >= items_.size() || !items_[index].isPlug) return MS::kInvalidParameter;
    plug = items_[index].plug;
    return MS::kSuccess;
}

bool MSelectionList::hasItem(const MObject& node, MStatus* status) const
{
    if (status) *status = MS::kSuccess;
    // A plug on the node does not count as the node itself.
    for (const auto& i : items_)
        if (!i.isPlug && i.node == node) return true;
    return false;
}

MStatus MSelectionList::getSelectionStrings(MStringArray& strings) const
{
    strings.clear();
    for (unsigned k = 0; k < items_.size(); ++k) {
        MStringArray one;
        // Goes through a separate array because the indexed overload clears the one it is given.
        getSelectionStrings(k, one);
        for (unsigned j = 0; j < one.length(); ++j)
            strings.append(one[j]);
    }
    return MS::kSuccess;
}

MStatus MSelectionList::getSelectionStrings(unsigned int index, MStringArray& strings) const
{
    strings.clear();
    if (index >= items_.size()) return MS::kInvalidParameter;
    const Item& i = items_[index];
    strings.append(i.isPlug ? i.plug.name() : MString(kx::mel::melNodeName(i.node)));
    return MS::kSuccess;
}

void MSelectionList::dropDeleted()
{
    std::vector<Item> kept;
    for (auto& i : items_) {
        const kx::dg::Node* n = kx::dg::nodeOf(i.node);
        // An item goes when its node cannot be found or is no longer alive; the rest keep their
        // order.
        if (n && n->alive) kept.push_back(i);
    }
    items_.swap(kept);
}
