/*
 * Produces the particles an emitter gives to each of its outputs for one step. compute passes
 * requests for the output attribute to emitInto, one output element at a time, and leaves other
 * plugs to TransformNode. emitInto turns rate and step length into a whole number of particles and
 * stores their positions and velocities as array data on the element. The remainder stays in
 * carried_ under the output's index, so a result depends on the evaluations before it.
 */
#include "dynamics/PointEmitter.h"

#include "dg/Registry.h"
#include "nodes/DagNode.h"

#include <maya/MArrayDataBuilder.h>
#include <maya/MArrayDataHandle.h>
#include <maya/MDataBlock.h>
#include <maya/MDataHandle.h>
#include <maya/MFnArrayAttrsData.h>
#include <maya/MPlug.h>
#include <maya/MPoint.h>
#include <maya/MTime.h>
#include <maya/MVectorArray.h>

#include <cmath>

namespace kx {
namespace dynamics {

namespace {

// Reads one element of an array input by logical index, or gives the fallback when that element
// does not exist. The member pointer picks the accessor, so the same code serves times and flags.
template <typename Value>
Value elementValue(MDataBlock& block, const MObject& attribute, unsigned index, Value fallback,
                   Value (MDataHandle::*as)() const)
{
    MArrayDataHandle array = block.inputArrayValue(attribute);
    if (!array.jumpToElement(index))
        return fallback;
    MDataHandle h = array.inputValue();
    return (h.*as)();
}

// Far more than any frame should emit: a huge rate or step must not exhaust memory.
constexpr double kMaxPerStep = 1.0e6;

} // namespace

MStatus PointEmitter::compute(const MPlug& plug, MDataBlock& block)
{
    if (plug.attribute() != MPxEmitterNode::mOutput)
        return TransformNode::compute(plug, block);
    if (plug.isElement())
        return emitInto(plug.logicalIndex(), block);
    // A request for the whole array walks the physical elements but emits by logical index: with
    // elements 0 and 5 present, e runs over 0 and 1 while emitInto receives 0 and 5.
    MArrayDataHandle outputs = block.outputArrayValue(MPxEmitterNode::mOutput);
    for (unsigned e = 0; e < outputs.elementCount(); ++e) {
        outputs.jumpToArrayElement(e);
        emitInto(outputs.elementIndex(), block);
    }
    return MS::kSuccess;
}

MStatus PointEmitter::emitInto(unsigned index, MDataBlock& block)
{
    const MTime now = block.inputValue(MPxEmitterNode::mCurrentTime).asTime();
    const MTime start = elementValue(block, MPxEmitterNode::mStartTime, index, MTime(), &MDataHandle::asTime);
    const MTime step = elementValue(block, MPxEmitterNode::mDeltaTime, index, MTime(), &MDataHandle::asTime);
    const bool full = elementValue(block, MPxEmitterNode::mIsFull, index, false, &MDataHandle::asBool);
    const double rate = block.inputValue(MPxEmitterNode::mRate).asDouble();
    const double speed = block.inputValue(MPxEmitterNode::mSpeed).asDouble();
    const MVector direction(block.inputValue(MPxEmitterNode::mDirectionX).asDouble(), block.inputValue(MPxEmitterNode::mDirectionY).asDouble(),
                            block.inputValue(MPxEmitterNode::mDirectionZ).asDouble());

    // At or before the start time the remainder is dropped, so a replay does not begin with a
    // leftover from the last run.
    if (now <= start)
        carried_[index] = 0.0;
    // With rate 10 and a step of 0.25 s, 2.5 particles are owed: 2 are emitted and 0.5 is carried.
    // The next step owes 3.0 and emits 3.
    double owed = carried_[index] + rate * step.as(MTime::kSeconds);
    // A NaN, infinite or negative amount, or a full shape, emits nothing and also clears the
    // remainder, so no backlog builds up while the shape is full.
    if (!std::isfinite(owed) || owed < 0.0 || full)
        owed = 0.0;
    const double count = std::floor(std::min(owed, kMaxPerStep));
    carried_[index] = owed - count;

    MFnArrayAttrsData fn;
    MObject data = fn.create();
    MVectorArray& positions = fn.vectorArray("position");
    MVectorArray& velocities = fn.vectorArray("velocity");
    const MPoint origin = MPoint() * nodes::DagNode::worldMatrixOf(thisMObject());
    // The direction's length does not scale the speed: (0, 2, 0) at speed 3 gives (0, 3, 0). A
    // zero direction cannot be normalised and gives particles at rest.
    const MVector velocity = direction.length() > 0.0 ? direction.normal() * speed : MVector();
    for (double i = 0; i < count; ++i) {
        positions.append(MVector(origin.x, origin.y, origin.z));
        velocities.append(velocity);
    }

    MArrayDataHandle outputs = block.outputArrayValue(MPxEmitterNode::mOutput);
    // The builder starts from the existing elements, so adding this one keeps the other outputs.
    MArrayDataBuilder builder = outputs.builder();
    MDataHandle element = builder.addElement(index);
    element.set(data);
    outputs.set(builder);
    block.setClean(MPlug(thisMObject(), MPxEmitterNode::mOutput).elementByLogicalIndex(index));
    return MS::kSuccess;
}

namespace {
// Emitters are transforms in the scene; plug-in emitter types derive from this one.
dg::NodeTypeRegistrar registrar({"pointEmitter", 0x58454d54, &PointEmitter::creator,
                                 &MPxEmitterNode::initializeEmitterAttributes, "transform", MFn::kEmitter,
                                 MPxNode::kEmitterNode});
} // namespace

} // namespace dynamics
} // namespace kx
