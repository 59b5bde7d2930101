#pragma once
#include <maya/MDGModifier.h>

// A modifier that also builds the DAG: nodes created under a parent (a shape without one gets a
// new transform, which is returned) and reparenting, all taken back by undoIt.
class OPENMAYA_EXPORT MDagModifier : public MDGModifier {
public:
    MDagModifier() = default;
    using MDGModifier::createNode;
    MObject createNode(const MString& type, const MObject& parent, MStatus* status = nullptr);
    MObject createNode(const MTypeId& typeId, const MObject& parent, MStatus* status = nullptr);
    // A null or world parent moves the node to the top level.
    MStatus reparentNode(const MObject& node, const MObject& newParent = MObject::kNullObj);
};
