#pragma once
// The "transform" node: translate, rotate (in its rotate order), scale, shear and pivots compose
// its local matrix (see MTransformationMatrix for the order of the parts).
#include "nodes/DagNode.h"

#include <maya/MTransformationMatrix.h>

namespace kx {
namespace nodes {

class TransformNode : public DagNode {
public:
    static void* creator() { return new TransformNode(); }
    static MStatus initialize();
    MMatrix localMatrix(MDataBlock& block) override;

    // The node's channels as a transformation (pulling connected inputs), and back.
    static MTransformationMatrix transformationOf(const MObject& node);
    static MStatus setTransformation(const MObject& node, const MTransformationMatrix& tm);

    static MObject translate, rotate, rotateOrder, scale, shear;
    static MObject rotatePivot, rotatePivotTranslate, scalePivot, scalePivotTranslate, rotateAxis;
};

} // namespace nodes
} // namespace kx
