#pragma once
#include <maya/MObject.h>
#include <maya/MPlug.h>
#include <maya/MStatus.h>
#include <maya/MString.h>
#include <maya/MStringArray.h>
#include <maya/MTypes.h>

#include <vector>

// An ordered list of nodes and plugs, without duplicates.
class OPENMAYA_EXPORT MSelectionList {
public:
    enum MergeStrategy { kMergeNormal, kXORWithList, kRemoveFromList };

    MSelectionList() = default;

    // Adds what a name matches: an exact node name, a path whose last part is a node name,
    // "node.attr[..]" for a plug, or a pattern with '*' and '?' (every match, in creation
    // order). Fails, adding nothing, when nothing matches.
    MStatus add(const MString& matchString, bool searchChildNamespacesToo = false);
    MStatus add(const MObject& node, bool mergeWithExisting = false);
    MStatus add(const MPlug& plug, bool mergeWithExisting = true);
    MStatus merge(const MSelectionList& other, MergeStrategy strategy = kMergeNormal);
    MStatus remove(unsigned int index);
    MStatus clear();

    unsigned int length(MStatus* status = nullptr) const;
    bool isEmpty(MStatus* status = nullptr) const { return length(status) == 0; }
    MStatus getDependNode(unsigned int index, MObject& node) const;
    MStatus getPlug(unsigned int index, MPlug& plug) const;
    bool hasItem(const MObject& node, MStatus* status = nullptr) const;
    // The items as names ("node" or "node.attr").
    MStatus getSelectionStrings(MStringArray& strings) const;
    MStatus getSelectionStrings(unsigned int index, MStringArray& strings) const;

    // Host side.
    struct Item {
        MObject node;
        MPlug plug;
        bool isPlug = false;
    };
    const std::vector<Item>& items() const { return items_; }
    // Drops items whose node is no longer in the scene.
    void dropDeleted();

private:
    bool contains(const Item& item) const;
    std::vector<Item> items_;
};
