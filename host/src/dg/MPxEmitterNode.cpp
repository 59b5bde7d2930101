/*
 * Declares the attributes shared by emitter node types and records what their output depends on.
 * The static handles stay null until initializeEmitterAttributes has run, and they belong to the
 * class, not to single nodes. Attributes are created, given their flags and added first; the
 * dependencies come last, because they need both ends to exist on the node type.
 */
#include <maya/MPxEmitterNode.h>

#include "dg/Registry.h"

#include <maya/MFnNumericAttribute.h>
#include <maya/MFnTypedAttribute.h>
#include <maya/MFnUnitAttribute.h>

MObject MPxEmitterNode::mOutput;
MObject MPxEmitterNode::mCurrentTime;
MObject MPxEmitterNode::mStartTime;
MObject MPxEmitterNode::mDeltaTime;
MObject MPxEmitterNode::mSeed;
MObject MPxEmitterNode::mIsFull;
MObject MPxEmitterNode::mInheritFactor;
MObject MPxEmitterNode::mRate;
MObject MPxEmitterNode::mSpeed;
MObject MPxEmitterNode::mDirection;
MObject MPxEmitterNode::mDirectionX;
MObject MPxEmitterNode::mDirectionY;
MObject MPxEmitterNode::mDirectionZ;
MObject MPxEmitterNode::mMinDistance;
MObject MPxEmitterNode::mMaxDistance;

MPxEmitterNode::MPxEmitterNode() = default;
MPxEmitterNode::~MPxEmitterNode() = default;

namespace {

// Creates one numeric attribute and adds it to the node type being set up. Array attributes are
// left out of the keyable set, so passing array as true also turns keying off.
MObject numeric(const char* ln, const char* sn, MFnNumericData::Type t, double def, bool array = false)
{
    MFnNumericAttribute fn;
    MObject a = fn.create(ln, sn, t, def);
    fn.setKeyable(!array);
    fn.setArray(array);
    MPxNode::addAttribute(a);
    return a;
}

MObject colour(const char* ln, const char* sn)
{
    MFnNumericAttribute fn;
    MObject a = fn.createColor(ln, sn);
    // Sets a mid grey over the three components, before the attribute is added.
    fn.setDefault(0.5f, 0.5f, 0.5f);
    MPxNode::addAttribute(a);
    return a;
}

} // namespace

MStatus MPxEmitterNode::initializeEmitterAttributes()
{
    MFnUnitAttribute unit;
    mCurrentTime = unit.create("currentTime", "ct", MFnUnitAttribute::kTime, 0.0);
    addAttribute(mCurrentTime);
    mStartTime = unit.create("startTime", "stt", MFnUnitAttribute::kTime, 0.0);
    // A function set acts on the attribute it created last, so this flag applies to startTime and
    // currentTime stays a single value. Reordering these lines would move the flag.
    unit.setArray(true);
    addAttribute(mStartTime);
    mDeltaTime = unit.create("deltaTime", "dt", MFnUnitAttribute::kTime, 0.0);
    unit.setArray(true);
    addAttribute(mDeltaTime);

    // The trailing true makes these per-element inputs, like the start and delta times, while rate
    // and speed below have one value for the whole node.
    mSeed = numeric("seed", "sd", MFnNumericData::kInt, 0, true);
    mIsFull = numeric("isFull", "ifl", MFnNumericData::kBoolean, 0, true);
    mInheritFactor = numeric("inheritFactor", "inh", MFnNumericData::kDouble, 0, true);
    mRate = numeric("rate", "rat", MFnNumericData::kDouble, 100.0);
    mSpeed = numeric("speed", "spd", MFnNumericData::kDouble, 1.0);

    MFnNumericAttribute fn;
    mDirectionX = fn.create("directionX", "dx", MFnNumericData::kDouble, 1.0);
    mDirectionY = fn.create("directionY", "dy", MFnNumericData::kDouble, 0.0);
    mDirectionZ = fn.create("directionZ", "dz", MFnNumericData::kDouble, 0.0);
    // The components must exist before the compound that groups them. Their defaults 1, 0, 0 make
    // the emitter point along X, and adding the compound brings its children along.
    mDirection = fn.create("direction", "d", mDirectionX, mDirectionY, mDirectionZ);
    fn.setKeyable(true);
    addAttribute(mDirection);

    mMinDistance = numeric("minDistance", "min", MFnNumericData::kDouble, 0.0);
    mMaxDistance = numeric("maxDistance", "max", MFnNumericData::kDouble, 0.0);
    // The handles of this group are not kept in statics, and the group does not appear in the
    // dependency list at the end.
    numeric("normalSpeed", "nsp", MFnNumericData::kDouble, 1.0);
    numeric("tangentSpeed", "tsp", MFnNumericData::kDouble, 0.0);
    numeric("speedRandom", "srnd", MFnNumericData::kDouble, 0.0);
    numeric("enableTextureRate", "etr", MFnNumericData::kBoolean, 0);
    colour("textureRate", "tra");
    numeric("inheritColor", "ic", MFnNumericData::kBoolean, 0);
    numeric("inheritOpacity", "iop", MFnNumericData::kBoolean, 0);
    colour("particleColor", "pc");
    numeric("useLuminance", "ulu", MFnNumericData::kBoolean, 0);
    numeric("invertOpacity", "iot", MFnNumericData::kBoolean, 0);
    numeric("emitFromDark", "efd", MFnNumericData::kBoolean, 0);

    MFnTypedAttribute typed;
    mOutput = typed.create("output", "ot", MFnData::kDynArrayAttrs);
    typed.setArray(true);
    // Lets a compute method build the output elements through an array data builder. The output is
    // also closed to incoming connections and left out of saved scenes, since it is computed.
    typed.setUsesArrayDataBuilder(true);
    typed.setWritable(false);
    typed.setStorable(false);
    addAttribute(mOutput);

    // A change to one of these inputs marks the output as needing a new compute. The list holds
    // pointers to the statics, so it must run after they have been assigned.
    for (MObject* in : {&mCurrentTime, &mStartTime, &mDeltaTime, &mSeed, &mIsFull, &mInheritFactor, &mRate,
                        &mSpeed, &mDirection, &mMinDistance, &mMaxDistance})
        attributeAffects(*in, mOutput);
    return MS::kSuccess;
}
