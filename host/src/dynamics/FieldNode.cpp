/*
 * Computes the force that a field puts on sets of points, as a graph node whose inputData and
 * outputForce arrays are matched by logical index. A pull on outputForce reaches compute, which
 * gathers the settings once and then runs computeElement for one index or for each existing one;
 * fieldForces does the arithmetic. The kinds share this code and the common attributes, and
 * FieldOf gives each kind its creator and starting values. The attribute statics are filled during
 * type initialization, so the base type has to be initialized before the init functions that refer
 * to outputForce.
 */
#include "dynamics/FieldNode.h"

#include "dg/ArrayData.h"
#include "dg/Registry.h"

#include <maya/MArrayDataHandle.h>
#include <maya/MDataBlock.h>
#include <maya/MDataHandle.h>
#include <maya/MFnCompoundAttribute.h>
#include <maya/MFnNumericAttribute.h>
#include <maya/MFnTypedAttribute.h>
#include <maya/MFnUnitAttribute.h>
#include <maya/MPlug.h>
#include <maya/MPoint.h>

#include <memory>

namespace kx {
namespace dynamics {

MObject FieldNode::magnitude, FieldNode::attenuation, FieldNode::maxDistance, FieldNode::useMaxDistance;
MObject FieldNode::direction, FieldNode::directionX, FieldNode::directionY, FieldNode::directionZ;
MObject FieldNode::inputData, FieldNode::inputPositions, FieldNode::inputVelocities, FieldNode::inputMass,
    FieldNode::deltaTime;
MObject FieldNode::outputForce;
MObject FieldNode::airSpeed, FieldNode::dragUseDirection, FieldNode::turbulenceFrequency,
    FieldNode::turbulencePhase;

namespace {

// The double default also serves boolean attributes, where 0.0 means off. The function set is
// local, so a caller who wants limits must attach another one to the returned object, as
// initialize does for attenuation.
MObject number(const char* longName, const char* shortName, MFnNumericData::Type type, double value)
{
    MFnNumericAttribute fn;
    MObject a = fn.create(longName, shortName, type, value);
    fn.setKeyable(true);
    return a;
}

// Stops at the first attribute that fails and returns that status; the ones before it stay added.
MStatus addAll(std::initializer_list<MObject> attributes)
{
    for (const MObject& a : attributes) {
        MStatus st = MPxNode::addAttribute(a);
        if (!st)
            return st;
    }
    return MS::kSuccess;
}

// Returns null when the plug holds no vector array, which computeElement treats as missing input.
// The pointer borrows the array inside the data object, so it must not be kept beyond the
// evaluation.
const MVectorArray* vectorsOf(MDataBlock& block, const MPlug& plug)
{
    const auto* d = kx::objectAs<dg::VectorArrayData>(block.inputValue(plug).data());
    return d ? &d->array : nullptr;
}

const MDoubleArray* doublesOf(MDataBlock& block, const MPlug& plug)
{
    const auto* d = kx::objectAs<dg::DoubleArrayData>(block.inputValue(plug).data());
    return d ? &d->array : nullptr;
}

struct KindDefaults {
    double magnitude, attenuation;
    MVector direction;
};

// Starting values for a new node of the given kind, applied by FieldOf::postConstructor. The
// return after the switch is reached only by a value outside the listed kinds.
KindDefaults defaultsOf(FieldKind kind)
{
    switch (kind) {
    case FieldKind::Gravity: return {9.8, 0.0, MVector(0.0, -1.0, 0.0)};
    case FieldKind::Uniform: return {1.0, 1.0, MVector(1.0, 0.0, 0.0)};
    case FieldKind::Radial: return {1.0, 1.0, MVector(0.0, 0.0, 0.0)};
    case FieldKind::Drag: return {0.05, 1.0, MVector(1.0, 0.0, 0.0)};
    case FieldKind::Air: return {4.0, 1.0, MVector(0.0, 1.0, 0.0)};
    case FieldKind::Turbulence: return {5.0, 1.0, MVector(0.0, 0.0, 0.0)};
    }
    return {1.0, 0.0, MVector()};
}

} // namespace

MStatus FieldNode::initialize()
{
    magnitude = number("magnitude", "mag", MFnNumericData::kDouble, 1.0);
    attenuation = number("attenuation", "att", MFnNumericData::kDouble, 0.0);
    {
        MFnNumericAttribute fn(attenuation);
        fn.setMin(0.0);
    }
    maxDistance = number("maxDistance", "max", MFnNumericData::kDouble, 20.0);
    useMaxDistance = number("useMaxDistance", "umd", MFnNumericData::kBoolean, 0.0);
    {
        // A function set acts on the attribute it created last, so setKeyable here applies to the
        // compound direction and not to its three children.
        MFnNumericAttribute fn;
        directionX = fn.create("directionX", "dx", MFnNumericData::kDouble, 0.0);
        directionY = fn.create("directionY", "dy", MFnNumericData::kDouble, -1.0);
        directionZ = fn.create("directionZ", "dz", MFnNumericData::kDouble, 0.0);
        direction = fn.create("direction", "d", directionX, directionY, directionZ);
        fn.setKeyable(true);
    }
    {
        MFnTypedAttribute typed;
        inputPositions = typed.create("inputPositions", "inp", MFnData::kVectorArray);
        inputVelocities = typed.create("inputVelocities", "inv", MFnData::kVectorArray);
        inputMass = typed.create("inputMass", "inm", MFnData::kDoubleArray);
        MFnUnitAttribute unit;
        deltaTime = unit.create("deltaTime", "dt", MFnUnitAttribute::kTime, 0.0);
        MFnCompoundAttribute compound;
        inputData = compound.create("inputData", "ind");
        compound.addChild(inputPositions);
        compound.addChild(inputVelocities);
        compound.addChild(inputMass);
        compound.addChild(deltaTime);
        // By now the children have been created by other function sets, so these two flags land on
        // inputData alone: one element per connected set of points, and nothing written to the
        // saved scene.
        compound.setArray(true);
        compound.setStorable(false);

        // Reusing typed moves it on to outputForce, so the settings below leave inputPositions,
        // inputVelocities and inputMass untouched.
        outputForce = typed.create("outputForce", "of", MFnData::kVectorArray);
        typed.setArray(true);
        typed.setWritable(false);
        typed.setStorable(false);
        typed.setUsesArrayDataBuilder(true);
    }
    // Children are added along with their compound, so directionX, inputPositions and the like
    // must not be listed here.
    MStatus st = addAll({magnitude, attenuation, maxDistance, useMaxDistance, direction, inputData, outputForce});
    if (!st)
        return st;
    // The two matrices are included because the field's position comes from its world transform:
    // moving the node or one of its parents has to dirty the forces too.
    for (const MObject& in : {magnitude, attenuation, maxDistance, useMaxDistance, direction, inputData, worldMatrix,
                              parentMatrix})
        attributeAffects(in, outputForce);
    return MS::kSuccess;
}

FieldSettings FieldNode::settings(MDataBlock& block)
{
    FieldSettings s;
    s.kind = kind_;
    s.magnitude = block.inputValue(magnitude).asDouble();
    s.attenuation = block.inputValue(attenuation).asDouble();
    s.maxDistance = block.inputValue(maxDistance).asDouble();
    s.useMaxDistance = block.inputValue(useMaxDistance).asBool();
    s.direction = block.inputValue(direction).asVector();
    // Sending the origin through the world matrix keeps only the translation, parents included. A
    // field at (2, 0, 0) under a parent moved by (0, 3, 0) gets position (2, 3, 0).
    const MPoint origin = MPoint() * worldMatrixOf(thisMObject());
    s.position = MVector(origin.x, origin.y, origin.z);
    // These attributes are added only to their own node type, so each may be read only when kind_
    // matches. For other kinds the members keep what FieldSettings starts with.
    switch (kind_) {
    case FieldKind::Air: s.speed = block.inputValue(airSpeed).asDouble(); break;
    case FieldKind::Drag: s.useDirection = block.inputValue(dragUseDirection).asBool(); break;
    case FieldKind::Turbulence:
        s.frequency = block.inputValue(turbulenceFrequency).asDouble();
        s.phase = block.inputValue(turbulencePhase).asVector();
        break;
    default: break;
    }
    return s;
}

MStatus FieldNode::compute(const MPlug& plug, MDataBlock& block)
{
    if (plug.attribute() != outputForce)
        return TransformNode::compute(plug, block);
    // The settings don't depend on the element, so they are read once and shared by all elements
    // of this evaluation.
    const FieldSettings s = settings(block);
    if (plug.isElement())
        return computeElement(plug.logicalIndex(), block, s);
    // The whole array: every element that exists.
    MIntArray indices;
    // Logical indices can be sparse. With elements 0 and 4 the list is {0, 4}, and counting from 0
    // to 1 instead would miss element 4.
    MPlug(plug).getExistingArrayAttributeIndices(indices);
    for (unsigned i = 0; i < indices.length(); ++i)
        computeElement(static_cast<unsigned>(indices[i]), block, s);
    return MS::kSuccess;
}

// Pairs inputData[index] with outputForce[index]. Without positions the result is an empty array,
// still stored and marked clean; missing velocities or masses are passed to fieldForces as empty
// arrays, so it has to cope with lengths that differ from the number of positions.
MStatus FieldNode::computeElement(unsigned index, MDataBlock& block, const FieldSettings& s)
{
    const MPlug in = MPlug(thisMObject(), inputData).elementByLogicalIndex(index);
    const MVectorArray* positions = vectorsOf(block, in.child(inputPositions));
    const MVectorArray* velocities = vectorsOf(block, in.child(inputVelocities));
    const MDoubleArray* masses = doublesOf(block, in.child(inputMass));
    // A new data object is made on every evaluation, so the array handed out last time is not
    // overwritten in place.
    auto out = std::make_shared<dg::VectorArrayData>();
    if (positions)
        fieldForces(s, *positions, velocities ? *velocities : MVectorArray(), masses ? *masses : MDoubleArray(),
                    out->array);
    const MPlug outPlug = MPlug(thisMObject(), outputForce).elementByLogicalIndex(index);
    block.outputValue(outPlug).set(MObject(std::shared_ptr<kx::Object>(out)));
    block.setClean(outPlug);
    return MS::kSuccess;
}

namespace {

// The creator takes no arguments, so the kind has to be part of the type; each instantiation
// supplies a distinct creator function for its registrar.
template <FieldKind Kind>
class FieldOf : public FieldNode {
public:
    FieldOf() : FieldNode(Kind) {}
    static void* creator() { return new FieldOf(); }
    // The values are set here because thisMObject() is not usable in a constructor. They go to the
    // plugs of this one node, since the attributes and their defaults are shared by all kinds: a
    // new gravity field gets magnitude 9.8 although the attribute's default is 1.0.
    void postConstructor() override
    {
        // Each kind starts with its own strength, falloff and direction.
        const KindDefaults d = defaultsOf(Kind);
        MPlug(thisMObject(), magnitude).setValue(d.magnitude);
        MPlug(thisMObject(), attenuation).setValue(d.attenuation);
        MPlug(thisMObject(), directionX).setValue(d.direction.x);
        MPlug(thisMObject(), directionY).setValue(d.direction.y);
        MPlug(thisMObject(), directionZ).setValue(d.direction.z);
    }
};

// For kinds that add nothing to the attributes of their parent type "field".
MStatus noExtras() { return MS::kSuccess; }

// The dependency names outputForce, which FieldNode::initialize creates, so that has to have run
// already. A failed addAttribute skips the dependency and its status is returned.
MStatus initAir()
{
    FieldNode::airSpeed = number("speed", "spd", MFnNumericData::kDouble, 5.0);
    MStatus st = MPxNode::addAttribute(FieldNode::airSpeed);
    if (st)
        st = MPxNode::attributeAffects(FieldNode::airSpeed, FieldNode::outputForce);
    return st;
}

MStatus initDrag()
{
    FieldNode::dragUseDirection = number("useDirection", "ud", MFnNumericData::kBoolean, 0.0);
    MStatus st = MPxNode::addAttribute(FieldNode::dragUseDirection);
    if (st)
        st = MPxNode::attributeAffects(FieldNode::dragUseDirection, FieldNode::outputForce);
    return st;
}

// The phase is a compound of three doubles so that settings can read it as one vector. Each later
// step runs only if the one before succeeded, so the first failure is what the caller gets.
MStatus initTurbulence()
{
    FieldNode::turbulenceFrequency = number("frequency", "frq", MFnNumericData::kDouble, 1.0);
    MFnNumericAttribute fn;
    MObject x = fn.create("phaseX", "phx", MFnNumericData::kDouble, 0.0);
    MObject y = fn.create("phaseY", "phy", MFnNumericData::kDouble, 0.0);
    MObject z = fn.create("phaseZ", "phz", MFnNumericData::kDouble, 0.0);
    FieldNode::turbulencePhase = fn.create("phase", "ph", x, y, z);
    fn.setKeyable(true);
    MStatus st = addAll({FieldNode::turbulenceFrequency, FieldNode::turbulencePhase});
    if (st)
        st = MPxNode::attributeAffects(FieldNode::turbulenceFrequency, FieldNode::outputForce);
    if (st)
        st = MPxNode::attributeAffects(FieldNode::turbulencePhase, FieldNode::outputForce);
    return st;
}

// The base type has no creator; it holds the common attributes and is named as the parent by the
// six concrete types below.
dg::NodeTypeRegistrar fieldType({"field", 0, nullptr, &FieldNode::initialize, "transform", MFn::kField,
                                 MPxNode::kFieldNode});
dg::NodeTypeRegistrar gravityType({"gravityField", 0x58475246, &FieldOf<FieldKind::Gravity>::creator, &noExtras,
                                   "field", MFn::kGravityField, MPxNode::kFieldNode});
dg::NodeTypeRegistrar uniformType({"uniformField", 0x58554e46, &FieldOf<FieldKind::Uniform>::creator, &noExtras,
                                   "field", MFn::kUniformField, MPxNode::kFieldNode});
dg::NodeTypeRegistrar radialType({"radialField", 0x58524446, &FieldOf<FieldKind::Radial>::creator, &noExtras,
                                  "field", MFn::kRadialField, MPxNode::kFieldNode});
dg::NodeTypeRegistrar dragType({"dragField", 0x58445246, &FieldOf<FieldKind::Drag>::creator, &initDrag, "field",
                                MFn::kDragField, MPxNode::kFieldNode});
dg::NodeTypeRegistrar airType({"airField", 0x58414946, &FieldOf<FieldKind::Air>::creator, &initAir, "field",
                               MFn::kAirField, MPxNode::kFieldNode});
dg::NodeTypeRegistrar turbulenceType({"turbulenceField", 0x58545546, &FieldOf<FieldKind::Turbulence>::creator,
                                      &initTurbulence, "field", MFn::kTurbulenceField, MPxNode::kFieldNode});

} // namespace

} // namespace dynamics
} // namespace kx
