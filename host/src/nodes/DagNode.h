#pragma once
// Base of the host's DAG node types: display flags, instance groups and the matrices every DAG
// node publishes. A plain DAG node has an identity local matrix; transforms override it.
//
// worldMatrix[0] = matrix * parentMatrix[0] (or just matrix when the node does not inherit its
// parent's transform); parentMatrix[0] is the first parent's worldMatrix[0]. Instances beyond the
// first share instance 0's matrices.
#include <maya/MMatrix.h>
#include <maya/MObject.h>
#include <maya/MPxNode.h>

namespace kx {
namespace dg {
class Attribute;
}
namespace nodes {

class DagNode : public MPxNode {
public:
    static void* creator() { return new DagNode(); }
    static MStatus initialize();
    MStatus compute(const MPlug& plug, MDataBlock& block) override;

    // Local matrix of this node from its current attribute values.
    virtual MMatrix localMatrix(MDataBlock& block);

    // Local matrix of any DAG node (identity unless it is a transform); pulls inputs.
    static MMatrix localMatrixOf(const MObject& node);
    // World matrix of instance 0; pulls what it needs.
    static MMatrix worldMatrixOf(const MObject& node);

    // Whether a change of this attribute moves the node's DAG children.
    static bool movesChildren(const dg::Attribute* a);
    // Marks the world matrices of the node and its descendants stale, with everything computed
    // from them (after a reparent or a change above).
    static void dirtyWorldMatrices(const MObject& node);

    static MObject visibility, templated, intermediateObject, useObjectColor, objectColor;
    static MObject matrix, inverseMatrix, worldMatrix, worldInverseMatrix, parentMatrix, parentInverseMatrix;
    static MObject inheritsTransform;
    static MObject instObjGroups, objectGroups, objectGroupId, objectGrpCompList, objectGrpColor;
    static MObject drawOverride, overrideDisplayType, overrideEnabled, overrideVisibility;
};

} // namespace nodes
} // namespace kx
