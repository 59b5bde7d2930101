#pragma once
#include <maya/MDGModifier.h>

// A modifier that also builds the DAG: nodes created under a parent (a shape without one gets a
// new transform, which is returned) and reparenting, all taken back by undoIt.
class OPENMAYA_EXPORT MDagModifier : public MDGModifier {
public:
    MDagModifier() = default;
    // Types that are not DAG nodes are created as MDGModifier would.
    MObject createNode(const MString& type, const MObject& parent = MObject::kNullObj, MStatus* status = nullptr);
    MObject createNode(const MTypeId& typeId, const MObject& parent = MObject::kNullObj, MStatus* status = nullptr);
    // A null or world parent moves the node to the top level.
    MStatus reparentNode(const MObject& node, const MObject& newParent = MObject::kNullObj);
    // Deletes a node; a DAG node takes everything below it along (deepest first).
    MStatus deleteNode(const MObject& node);
};
