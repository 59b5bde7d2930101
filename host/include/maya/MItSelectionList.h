#pragma once
#include <maya/MFn.h>
#include <maya/MObject.h>
#include <maya/MPlug.h>
#include <maya/MSelectionList.h>
#include <maya/MStatus.h>
#include <maya/MString.h>

// Walks a selection list, optionally only the items of one function-set type.
class OPENMAYA_EXPORT MItSelectionList {
public:
    enum selItemType { kUnknownItem, kDagSelectionItem, kAnimSelectionItem, kDNselectionItem, kPlugSelectionItem };

    MItSelectionList(const MSelectionList& list, MFn::Type filter = MFn::kInvalid, MStatus* status = nullptr);

    bool isDone(MStatus* status = nullptr) const;
    MStatus next();
    MStatus reset();
    MStatus setFilter(MFn::Type filter);
    MStatus getDependNode(MObject& node) const;
    MStatus getPlug(MPlug& plug) const;
    MStatus getStrings(MStringArray& strings) const;
    selItemType itemType(MStatus* status = nullptr) const;

private:
    void skip();
    MSelectionList list_;
    MFn::Type filter_;
    unsigned int index_ = 0;
};
