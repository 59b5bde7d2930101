#pragma once
#include <maya/MBoundingBox.h>
#include <maya/MDagPath.h>
#include <maya/MFnDependencyNode.h>
#include <maya/MMatrix.h>

class MDagPathArray;

// Function set on a DAG node, attached to the node or to one of its paths.
class OPENMAYA_EXPORT MFnDagNode : public MFnDependencyNode {
public:
    enum { kNextPos = 255 };

    MFnDagNode() = default;
    MFnDagNode(const MObject& node, MStatus* status = nullptr);
    MFnDagNode(const MDagPath& path, MStatus* status = nullptr);
    MFn::Type type() const override { return MFn::kDagNode; }
    MStatus setObject(const MObject& node) override;
    virtual MStatus setObject(const MDagPath& path);

    // Creates a node of the type under parent (a new transform when a shape has none).
    MObject create(const MString& type, const MObject& parent = MObject::kNullObj, MStatus* status = nullptr);
    MObject create(const MString& type, const MString& name, const MObject& parent = MObject::kNullObj,
                   MStatus* status = nullptr);

    unsigned int parentCount(MStatus* status = nullptr) const;
    MObject parent(unsigned int index, MStatus* status = nullptr) const;
    unsigned int childCount(MStatus* status = nullptr) const;
    MObject child(unsigned int index, MStatus* status = nullptr) const;
    MStatus addChild(MObject& child, unsigned int index = kNextPos, bool keepExistingParents = false);
    MStatus removeChild(MObject& child);
    bool hasParent(const MObject& node, MStatus* status = nullptr) const;
    bool hasChild(const MObject& node, MStatus* status = nullptr) const;
    bool isChildOf(const MObject& node, MStatus* status = nullptr) const;
    bool isParentOf(const MObject& node, MStatus* status = nullptr) const;
    MObject dagRoot(MStatus* status = nullptr);

    MStatus getPath(MDagPath& path) const;
    MStatus getAllPaths(MDagPathArray& paths) const;
    MDagPath dagPath(MStatus* status = nullptr) const;
    bool isInstanced(bool indirect = true, MStatus* status = nullptr) const;
    unsigned int instanceCount(bool total, MStatus* status = nullptr) const;
    MString fullPathName(MStatus* status = nullptr) const;
    MString partialPathName(MStatus* status = nullptr) const;

    MMatrix transformationMatrix(MStatus* status = nullptr) const;
    // Object-space box of the node's geometry, with its children's boxes for a transform.
    MBoundingBox boundingBox(MStatus* status = nullptr) const;

    bool isIntermediateObject(MStatus* status = nullptr) const;
    MStatus setIntermediateObject(bool isIntermediate);
    bool inUnderWorld(MStatus* status = nullptr) const;
    int objectColor(MStatus* status = nullptr) const;
    MStatus setObjectColor(int color);
    bool usingObjectColor(MStatus* status = nullptr) const;
    MStatus setUseObjectColor(bool useObjectColor);

protected:
    bool accepts(const MObject& object) const override;
    // The path the set was attached with, or the first path to the node.
    MDagPath path() const;

    MDagPath path_;
    bool hasPath_ = false;
};
