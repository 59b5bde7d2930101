#pragma once
// The host's field nodes (gravityField, uniformField, radialField, dragField, airField,
// turbulenceField). A field is a transform in the scene; whatever feeds inputData[k] (a particle
// shape's fieldData, a plug-in node's compound of the same shape) gets the force on each of its
// points back on outputForce[k].
#include "dynamics/FieldForce.h"
#include "nodes/TransformNode.h"

namespace kx {
namespace dynamics {

class FieldNode : public nodes::TransformNode {
public:
    explicit FieldNode(FieldKind kind) : kind_(kind) {}
    MStatus compute(const MPlug& plug, MDataBlock& block) override;
    Type type() const override { return kFieldNode; }

    static MStatus initialize();

    static MObject magnitude, attenuation, maxDistance, useMaxDistance;
    static MObject direction, directionX, directionY, directionZ;
    static MObject inputData, inputPositions, inputVelocities, inputMass, deltaTime;
    static MObject outputForce;
    // Type-specific settings.
    static MObject airSpeed, dragUseDirection, turbulenceFrequency, turbulencePhase;

    // The field's settings as they stand (pulls its inputs and world position).
    FieldSettings settings(MDataBlock& block);

private:
    MStatus computeElement(unsigned index, MDataBlock& block, const FieldSettings& settings);
    FieldKind kind_;
};

} // namespace dynamics
} // namespace kx
