#pragma once
#include <maya/MFn.h>
#include <maya/MObject.h>
#include <maya/MStatus.h>

// Walks every node of the scene in creation order, optionally only those of one kind.
// Nodes deleted during the walk are skipped; the walk goes on after them.
class OPENMAYA_EXPORT MItDependencyNodes {
public:
    MItDependencyNodes(MFn::Type filter = MFn::kInvalid, MStatus* status = nullptr);
    MStatus reset(MFn::Type filter = MFn::kInvalid);
    bool isDone(MStatus* status = nullptr) const;
    MStatus next();
    MObject item(MStatus* status = nullptr) const;
    MObject thisNode(MStatus* status = nullptr) const { return item(status); }

private:
    void settle();
    MFn::Type filter_ = MFn::kInvalid;
    MObject current_;
    unsigned long long serial_ = 0;
};
