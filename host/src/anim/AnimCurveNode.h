#pragma once
// The animation curve node types: animCurveTL (time to distance), animCurveTA (time to angle),
// animCurveTU (time to number) and animCurveUU (number to number). Each maps its "input" to its
// "output" through the keys it holds. A time-input curve is driven by the scene time: it is
// connected from time1.outTime when created.
#include "anim/AnimCurve.h"

#include <maya/MObject.h>
#include <maya/MPxNode.h>

namespace kx::anim {

class AnimCurveNode : public MPxNode {
public:
    // Which of the four types; also the MFnAnimCurve::AnimCurveType value.
    enum Kind { TA = 0, TL = 1, TU = 3, UU = 7 };

    explicit AnimCurveNode(Kind kind) : kind_(kind) {}

    MStatus compute(const MPlug& plug, MDataBlock& block) override;
    void postConstructor() override;

    Kind kind() const { return kind_; }
    bool timeInput() const { return kind_ != UU; }
    const MObject& inputAttribute() const;
    const MObject& outputAttribute() const;

    const AnimCurve& curve() const { return curve_; }
    // For changing the keys; call keysChanged() afterwards so that the output is recomputed.
    AnimCurve& curve() { return curve_; }
    void keysChanged();

    // Looks up the node behind an object; null when it is not an animation curve.
    static AnimCurveNode* from(const MObject& node);

private:
    Kind kind_;
    AnimCurve curve_;
};

} // namespace kx::anim
