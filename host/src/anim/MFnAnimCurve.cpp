/*
 * Implements the function set that creates, edits and reads animation curve nodes. The methods
 * that read or edit keys look the node up from obj_ afresh with AnimCurveNode::from, and report
 * kInvalidParameter when there is no curve, its input is of the wrong kind or the index is out of
 * range. Key positions reach the node's AnimCurve as seconds for time input and as plain numbers
 * otherwise. Every successful edit ends with keysChanged() so that the output is recomputed.
 * Creation goes through the caller's modifier when there is one, and straight to the graph when
 * there is not.
 */
#include <maya/MFnAnimCurve.h>

#include "anim/AnimCurveNode.h"
#include "dg/Graph.h"

#include <maya/MDGModifier.h>
#include <maya/MFnUnitAttribute.h>
#include <maya/MPlugArray.h>

using kx::anim::AnimCurveNode;
using kx::anim::Tangent;

namespace {

// Callers may pass a null ReturnStatus when they do not want the status.
void setStatus(MStatus* s, MStatus v)
{
    if (s)
        *s = v;
}

// The number is carried across unchanged, so both enums must give the same tangent the same value.
Tangent tangent(MFnAnimCurve::TangentType t) { return static_cast<Tangent>(t); }

// Only the four types the node implements have a name; any other value gives null, which create()
// reports as kInvalidParameter.
const char* curveTypeName(MFnAnimCurve::AnimCurveType type)
{
    switch (type) {
    case MFnAnimCurve::kAnimCurveTA: return "animCurveTA";
    case MFnAnimCurve::kAnimCurveTL: return "animCurveTL";
    case MFnAnimCurve::kAnimCurveTU: return "animCurveTU";
    case MFnAnimCurve::kAnimCurveUU: return "animCurveUU";
    default: return nullptr;
    }
}

} // namespace

MFnAnimCurve::MFnAnimCurve(const MObject& node, MStatus* ReturnStatus)
{
    setStatus(ReturnStatus, setObject(node));
}

// Attaches to the curve that drives the plug. The flags ask connectedTo for incoming connections
// only, and a plug has at most one, so the first entry is enough. An undriven plug gives
// kNotFound.
MFnAnimCurve::MFnAnimCurve(const MPlug& plug, MStatus* ReturnStatus)
{
    MPlugArray sources;
    plug.connectedTo(sources, true, false);
    setStatus(ReturnStatus, sources.length() ? setObject(sources[0].node()) : MStatus(MS::kNotFound));
}

bool MFnAnimCurve::accepts(const MObject& object) const { return AnimCurveNode::from(object) != nullptr; }

MObject MFnAnimCurve::create(AnimCurveType animCurveType, MDGModifier* modifier, MStatus* ReturnStatus)
{
    const char* name = curveTypeName(animCurveType);
    if (!name) {
        setStatus(ReturnStatus, MS::kInvalidParameter);
        return MObject();
    }
    MStatus st;
    MObject node = modifier ? modifier->createNode(MString(name), &st)
                            : kx::dg::Graph::instance().createNode(MString(name), MString(), &st);
    // Attaching to the new node here is what lets the plug overload call findPlug on it straight
    // afterwards.
    if (st)
        st = setObject(node);
    setStatus(ReturnStatus, st);
    return st ? node : MObject();
}

// Chooses the curve type by the unit of the plug's attribute: distance gives animCurveTL, angle
// gives animCurveTA, and the rest, plain numbers included, gives animCurveTU. It never makes an
// animCurveUU.
MObject MFnAnimCurve::create(const MPlug& plug, MDGModifier* modifier, MStatus* ReturnStatus)
{
    AnimCurveType type = kAnimCurveTU;
    // Tells whether the attribute is a unit attribute at all; unitType() is asked only when it is.
    MStatus isUnit;
    MFnUnitAttribute unitFn(plug.attribute(), &isUnit);
    if (isUnit && unitFn.unitType() == MFnUnitAttribute::kDistance)
        type = kAnimCurveTL;
    else if (isUnit && unitFn.unitType() == MFnUnitAttribute::kAngle)
        type = kAnimCurveTA;
    MStatus st;
    MObject node = create(type, modifier, &st);
    if (st) {
        const MPlug output = findPlug("output");
        st = modifier ? modifier->connect(output, plug) : kx::dg::Graph::instance().connect(output, plug);
        // Without a modifier the node already exists, so a failed connection deletes it and
        // detaches the function set rather than leave a stray curve. With a modifier nothing is
        // taken back here.
        if (!st && !modifier) {
            kx::dg::Graph::instance().deleteNode(node, false);
            setObject(MObject());
        }
    }
    setStatus(ReturnStatus, st);
    return st ? node : MObject();
}

// The cast works because AnimCurveNode::Kind uses the numbers of AnimCurveType; the two must
// change together.
MFnAnimCurve::AnimCurveType MFnAnimCurve::animCurveType(MStatus* ReturnStatus) const
{
    const AnimCurveNode* n = AnimCurveNode::from(obj_);
    setStatus(ReturnStatus, n ? MS::kSuccess : MS::kInvalidParameter);
    return n ? static_cast<AnimCurveType>(n->kind()) : kAnimCurveUnknown;
}

bool MFnAnimCurve::isTimeInput(MStatus* ReturnStatus) const
{
    const AnimCurveNode* n = AnimCurveNode::from(obj_);
    setStatus(ReturnStatus, n ? MS::kSuccess : MS::kInvalidParameter);
    // False can mean a number-input curve or no curve at all; only the status tells them apart.
    return n && n->timeInput();
}

bool MFnAnimCurve::isUnitlessInput(MStatus* ReturnStatus) const
{
    const AnimCurveNode* n = AnimCurveNode::from(obj_);
    setStatus(ReturnStatus, n ? MS::kSuccess : MS::kInvalidParameter);
    return n && !n->timeInput();
}

unsigned int MFnAnimCurve::numKeys(MStatus* ReturnStatus) const
{
    const AnimCurveNode* n = AnimCurveNode::from(obj_);
    setStatus(ReturnStatus, n ? MS::kSuccess : MS::kInvalidParameter);
    return n ? static_cast<unsigned>(n->curve().size()) : 0u;
}

// Returns the index that AnimCurve::add reports for the key. The 0 returned on failure is also a
// valid index, so callers must check the status.
unsigned int MFnAnimCurve::addKey(const MTime& time, double value, TangentType tangentInType,
                                  TangentType tangentOutType, MAnimCurveChange*, MStatus* ReturnStatus)
{
    AnimCurveNode* n = AnimCurveNode::from(obj_);
    if (!n || !n->timeInput()) {
        setStatus(ReturnStatus, MS::kInvalidParameter);
        return 0;
    }
    // Keys are stored in seconds whatever unit the MTime carries: frame 48 at 24 frames per second
    // is stored as 2.0.
    const size_t index =
        n->curve().add(time.as(MTime::kSeconds), value, tangent(tangentInType), tangent(tangentOutType));
    n->keysChanged();
    setStatus(ReturnStatus, MS::kSuccess);
    return static_cast<unsigned>(index);
}

// Takes animCurveUU nodes only, since on a time-input curve the bare number would be read as
// seconds.
unsigned int MFnAnimCurve::addKey(double unitlessInput, double value, TangentType tangentInType,
                                  TangentType tangentOutType, MAnimCurveChange*, MStatus* ReturnStatus)
{
    AnimCurveNode* n = AnimCurveNode::from(obj_);
    if (!n || n->timeInput()) {
        setStatus(ReturnStatus, MS::kInvalidParameter);
        return 0;
    }
    const size_t index = n->curve().add(unitlessInput, value, tangent(tangentInType), tangent(tangentOutType));
    n->keysChanged();
    setStatus(ReturnStatus, MS::kSuccess);
    return static_cast<unsigned>(index);
}

MStatus MFnAnimCurve::addKeyframe(const MTime& time, double value, MAnimCurveChange* change)
{
    return addKeyframe(time, value, kTangentGlobal, kTangentGlobal, change);
}

MStatus MFnAnimCurve::addKeyframe(const MTime& time, double value, TangentType tangentInType,
                                  TangentType tangentOutType, MAnimCurveChange* change)
{
    MStatus st;
    addKey(time, value, tangentInType, tangentOutType, change, &st);
    return st;
}

MStatus MFnAnimCurve::remove(unsigned int index, MAnimCurveChange*)
{
    AnimCurveNode* n = AnimCurveNode::from(obj_);
    // An empty curve refuses every index, because its size is 0.
    if (!n || index >= n->curve().size())
        return MS::kInvalidParameter;
    n->curve().remove(index);
    n->keysChanged();
    return MS::kSuccess;
}

double MFnAnimCurve::evaluate(const MTime& atTime, MStatus* ReturnStatus) const
{
    // The overload called next leaves value untouched on failure, so this 0.0 is what the caller
    // then gets.
    double value = 0.0;
    setStatus(ReturnStatus, evaluate(atTime, value));
    return value;
}

MStatus MFnAnimCurve::evaluate(const MTime& atTime, double& value, MAnimCurveChange*) const
{
    const AnimCurveNode* n = AnimCurveNode::from(obj_);
    if (!n || !n->timeInput())
        return MS::kInvalidParameter;
    value = n->curve().evaluate(atTime.as(MTime::kSeconds));
    return MS::kSuccess;
}

MStatus MFnAnimCurve::evaluate(const double& atUnitlessInput, double& value, MAnimCurveChange*) const
{
    const AnimCurveNode* n = AnimCurveNode::from(obj_);
    if (!n || n->timeInput())
        return MS::kInvalidParameter;
    value = n->curve().evaluate(atUnitlessInput);
    return MS::kSuccess;
}

MTime MFnAnimCurve::time(unsigned int index, MStatus* ReturnStatus) const
{
    const AnimCurveNode* n = AnimCurveNode::from(obj_);
    if (!n || !n->timeInput() || index >= n->curve().size()) {
        setStatus(ReturnStatus, MS::kInvalidParameter);
        return MTime();
    }
    setStatus(ReturnStatus, MS::kSuccess);
    // The result carries the UI unit instead of the stored seconds: a key at 2.0 seconds reads as
    // 48 when the UI runs at 24 frames per second.
    const MTime::Unit ui = MTime::uiUnit();
    return MTime(MTime(n->curve().key(index).x, MTime::kSeconds).as(ui), ui);
}

double MFnAnimCurve::unitlessInput(unsigned int index, MStatus* ReturnStatus) const
{
    const AnimCurveNode* n = AnimCurveNode::from(obj_);
    if (!n || n->timeInput() || index >= n->curve().size()) {
        setStatus(ReturnStatus, MS::kInvalidParameter);
        return 0.0;
    }
    setStatus(ReturnStatus, MS::kSuccess);
    return n->curve().key(index).x;
}

// Needs no check of the input kind, as only the key's y is read.
double MFnAnimCurve::value(unsigned int index, MStatus* ReturnStatus) const
{
    const AnimCurveNode* n = AnimCurveNode::from(obj_);
    if (!n || index >= n->curve().size()) {
        setStatus(ReturnStatus, MS::kInvalidParameter);
        return 0.0;
    }
    setStatus(ReturnStatus, MS::kSuccess);
    return n->curve().key(index).y;
}

MStatus MFnAnimCurve::setValue(unsigned int index, double value, MAnimCurveChange*)
{
    AnimCurveNode* n = AnimCurveNode::from(obj_);
    if (!n || index >= n->curve().size())
        return MS::kInvalidParameter;
    n->curve().setValue(index, value);
    n->keysChanged();
    return MS::kSuccess;
}

// The status judges the curve, not the search: when no key matches, the result is false with
// kSuccess and index keeps its old value.
bool MFnAnimCurve::find(const MTime& time, unsigned int& index, MStatus* ReturnStatus) const
{
    const AnimCurveNode* n = AnimCurveNode::from(obj_);
    setStatus(ReturnStatus, n && n->timeInput() ? MS::kSuccess : MS::kInvalidParameter);
    size_t i = 0;
    if (!n || !n->timeInput() || !n->curve().find(time.as(MTime::kSeconds), i))
        return false;
    index = static_cast<unsigned>(i);
    return true;
}

bool MFnAnimCurve::find(double unitlessInput, unsigned int& index, MStatus* ReturnStatus) const
{
    const AnimCurveNode* n = AnimCurveNode::from(obj_);
    setStatus(ReturnStatus, n && !n->timeInput() ? MS::kSuccess : MS::kInvalidParameter);
    size_t i = 0;
    if (!n || n->timeInput() || !n->curve().find(unitlessInput, i))
        return false;
    index = static_cast<unsigned>(i);
    return true;
}
