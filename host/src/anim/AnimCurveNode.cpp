/*
 * Defines the four concrete animation curve node types and ties their keys to the dependency
 * graph. Evaluation runs from the input attribute through compute and the key curve to the output.
 * The keys are not attributes, so the graph cannot notice an edit by itself: code that changes
 * them must call keysChanged afterwards.
 */
#include "anim/AnimCurveNode.h"

#include "dg/Graph.h"
#include "dg/Node.h"
#include "dg/Registry.h"

#include <maya/MDataBlock.h>
#include <maya/MDataHandle.h>
#include <maya/MFnNumericAttribute.h>
#include <maya/MFnUnitAttribute.h>

namespace kx::anim {
namespace {

// Each Kind gets its own class and with it its own static input and output, so the node types
// never share attribute objects.
template <AnimCurveNode::Kind K>
class Curve : public AnimCurveNode {
public:
    Curve() : AnimCurveNode(K) {}
    static void* creator() { return new Curve(); }

    static MStatus initialize()
    {
        MFnUnitAttribute unitFn;
        MFnNumericAttribute numFn;
        // Only UU is driven by a plain number; the other kinds take time.
        if (K == UU)
            input = numFn.create("input", "i", MFnNumericData::kDouble, 0.0);
        else
            input = unitFn.create("input", "i", MFnUnitAttribute::kTime, 0.0);
        if (K == TL)
            output = unitFn.create("output", "o", MFnUnitAttribute::kDistance, 0.0);
        else if (K == TA)
            output = unitFn.create("output", "o", MFnUnitAttribute::kAngle, 0.0);
        else
            output = numFn.create("output", "o", MFnNumericData::kDouble, 0.0);
        MFnAttribute outFn(output);
        // The output is derived from the keys, so it can be neither set nor driven from outside,
        // and it is not saved.
        outFn.setWritable(false);
        outFn.setStorable(false);
        MStatus st = addAttribute(input);
        if (st)
            st = addAttribute(output);
        // Both attributes must already be on the node type before the dependency is declared.
        // Without it, a change of time would not dirty the output.
        if (st)
            st = attributeAffects(input, output);
        return st;
    }

    static MObject input;
    static MObject output;
};

template <AnimCurveNode::Kind K> MObject Curve<K>::input;
template <AnimCurveNode::Kind K> MObject Curve<K>::output;

using CurveTL = Curve<AnimCurveNode::TL>;
using CurveTA = Curve<AnimCurveNode::TA>;
using CurveTU = Curve<AnimCurveNode::TU>;
using CurveUU = Curve<AnimCurveNode::UU>;

// Ids spell the type names' initials; the abstract base has none.
dg::NodeTypeRegistrar base({"animCurve", 0, nullptr, nullptr, "dependNode", MFn::kAnimCurve, MPxNode::kDependNode});
// Registrars in one source file are constructed from top to bottom, so the abstract parent comes
// before the types that name it.
dg::NodeTypeRegistrar tl({"animCurveTL", 0x4143544c, &CurveTL::creator, &CurveTL::initialize, "animCurve",
                          MFn::kAnimCurveTimeToDistance, MPxNode::kDependNode});
dg::NodeTypeRegistrar ta({"animCurveTA", 0x41435441, &CurveTA::creator, &CurveTA::initialize, "animCurve",
                          MFn::kAnimCurveTimeToAngular, MPxNode::kDependNode});
dg::NodeTypeRegistrar tu({"animCurveTU", 0x41435455, &CurveTU::creator, &CurveTU::initialize, "animCurve",
                          MFn::kAnimCurveTimeToUnitless, MPxNode::kDependNode});
dg::NodeTypeRegistrar uu({"animCurveUU", 0x41435555, &CurveUU::creator, &CurveUU::initialize, "animCurve",
                          MFn::kAnimCurveUnitlessToUnitless, MPxNode::kDependNode});

} // namespace

const MObject& AnimCurveNode::inputAttribute() const
{
    switch (kind_) {
    case TL: return CurveTL::input;
    case TA: return CurveTA::input;
    case TU: return CurveTU::input;
    // UU leaves the switch so that the function ends in a return for any value of kind_.
    case UU: break;
    }
    return CurveUU::input;
}

const MObject& AnimCurveNode::outputAttribute() const
{
    switch (kind_) {
    case TL: return CurveTL::output;
    case TA: return CurveTA::output;
    case TU: return CurveTU::output;
    case UU: break;
    }
    return CurveUU::output;
}

// In Maya's API a node's MObject is not yet attached while the constructor runs, so the time
// connection is made in this later hook. UU curves start unconnected.
void AnimCurveNode::postConstructor()
{
    if (!timeInput())
        return;
    dg::Graph::instance().connectTimeToNew(hostNode(), inputAttribute());
}

MStatus AnimCurveNode::compute(const MPlug& plug, MDataBlock& block)
{
    // This status tells the caller that the plug is not computed here.
    if (!(plug == outputAttribute()))
        return MS::kUnknownParameter;
    // Inputs and outputs are in internal units: seconds in, centimetres or radians out.
    const double x = block.inputValue(inputAttribute()).asDouble();
    // With linear keys (0 s, 0) and (1 s, 10) on a TL curve, input 0.5 gives 5 centimetres. A
    // curve without keys gives 0.
    block.outputValue(outputAttribute()).set(curve_.evaluate(x));
    block.setClean(plug);
    return MS::kSuccess;
}

// One call after a batch of edits is enough, as setKeyframe does after adding all its times to a
// curve.
void AnimCurveNode::keysChanged()
{
    dg::Node* node = hostNode();
    if (!node)
        return;
    if (dg::Cell* cell = node->directCell(dg::attributeOf(outputAttribute())))
        dg::Graph::instance().makeDirty(cell);
}

AnimCurveNode* AnimCurveNode::from(const MObject& object)
{
    const dg::Node* node = dg::nodeOf(object);
    // These tests are what make the unchecked cast below valid. Callers take null to mean that the
    // object is not a curve.
    if (!node || !node->px || !node->type->hasFn(MFn::kAnimCurve) || node->type->abstract)
        return nullptr;
    return static_cast<AnimCurveNode*>(node->px);
}

} // namespace kx::anim
