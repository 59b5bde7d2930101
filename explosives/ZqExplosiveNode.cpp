/*
 * Gathers the settings of one explosive, its points and its four ramps into a data object
 * published on Clip. initialize creates the attributes, adds them to the node and then declares
 * which of them dirty Clip. compute fills the ramps that are still empty, copies every input into
 * the explosiveData member, lets connected matrices replace the typed centre and origin, and
 * publishes a copy of that member. Since the member lives as long as the node, each run has to
 * overwrite or clear whatever it holds.
 */
#include "explosives/ZqExplosiveNode.h"

#include "foundation/AttributeError.h"

#include <maya/MArrayDataHandle.h>
#include <maya/MDataHandle.h>
#include <maya/MFnAttribute.h>
#include <maya/MFnData.h>
#include <maya/MFnDependencyNode.h>
#include <maya/MFnEnumAttribute.h>
#include <maya/MFnGenericAttribute.h>
#include <maya/MFnMatrixAttribute.h>
#include <maya/MFnMesh.h>
#include <maya/MFnMessageAttribute.h>
#include <maya/MFnNumericAttribute.h>
#include <maya/MFnNumericData.h>
#include <maya/MFnNurbsCurve.h>
#include <maya/MFnNurbsSurface.h>
#include <maya/MFnPluginData.h>
#include <maya/MFnTypedAttribute.h>
#include <maya/MFnUnitAttribute.h>
#include <maya/MFnVectorArrayData.h>
#include <maya/MMatrix.h>
#include <maya/MPlugArray.h>
#include <maya/MPoint.h>
#include <maya/MSpace.h>
#include <maya/MTransformationMatrix.h>
#include <maya/MVectorArray.h>

// Binary scene files identify the node type by this id, so it must stay the same for saved scenes
// to load.
const MTypeId ZqExplosiveNode::id(0x1073B6);
const char* const ZqExplosiveNode::typeName = "Explosive";

MObject ZqExplosiveNode::BlockFlag;
MObject ZqExplosiveNode::ShockWaveFlag;
MObject ZqExplosiveNode::ShockOriginFlag;
MObject ZqExplosiveNode::BendOption;
MObject ZqExplosiveNode::PushFlag;
MObject ZqExplosiveNode::DeformFlag;
MObject ZqExplosiveNode::PressureFlag;
MObject ZqExplosiveNode::SecondaryFlag;
MObject ZqExplosiveNode::CracksFlag;
RampAttribute ZqExplosiveNode::QuarbWave;
MObject ZqExplosiveNode::UseQuarbWaveGraphFlag;
MObject ZqExplosiveNode::QuarbWaveGraph;
MObject ZqExplosiveNode::QuarbWaveLength;
RampAttribute ZqExplosiveNode::QuarbEnvelope;
MObject ZqExplosiveNode::Magnitude;
MObject ZqExplosiveNode::Velocity;
MObject ZqExplosiveNode::Size;
MObject ZqExplosiveNode::Start;
MObject ZqExplosiveNode::NoiseMagnitude;
MObject ZqExplosiveNode::NoiseFrequency;
MObject ZqExplosiveNode::NoiseFaderTimeSpan;
RampAttribute ZqExplosiveNode::NoiseFader;
MObject ZqExplosiveNode::SineMagnitude;
MObject ZqExplosiveNode::SineFrequency;
MObject ZqExplosiveNode::SineFaderTimeSpan;
RampAttribute ZqExplosiveNode::SineFader;
MObject ZqExplosiveNode::RoundsPerMinute;
MObject ZqExplosiveNode::ShotOption;
MObject ZqExplosiveNode::UseVertFlag;
MObject ZqExplosiveNode::UseOriginFlag;
MObject ZqExplosiveNode::Origin;
MObject ZqExplosiveNode::Center;
MObject ZqExplosiveNode::Clip;
MObject ZqExplosiveNode::QuarbGeometry;
MObject ZqExplosiveNode::QuarbVectors;
MObject ZqExplosiveNode::QuarbMatrix;
MObject ZqExplosiveNode::OriginMatrix;

void* ZqExplosiveNode::creator()
{
    return new ZqExplosiveNode;
}

namespace {

const char* const kClass = "ZqExplosiveNode";
const char* const kOwner = "ERROR creating ZqExplosiveNode";

// A numeric attribute; the message names it by messageName.
MObject createNumber(const char* longName, const char* shortName, MFnNumericData::Type type, double value,
                     bool keyable, MStatus& status, const MString& message)
{
    // The attribute is returned whether or not creation worked. Failure shows only in status, so
    // initialize tests it after each call.
    MFnNumericAttribute fn;
    MObject attribute = fn.create(longName, shortName, type, value, &status);
    if (failed(status, message))
        return attribute;
    if (keyable)
        fn.setKeyable(true);
    return attribute;
}

MObject createSoftNumber(const char* longName, const char* shortName, MFnNumericData::Type type, double value,
                         double softMin, double softMax, MStatus& status)
{
    MFnNumericAttribute fn;
    MObject attribute = fn.create(longName, shortName, type, value, &status);
    if (failed(status, attributeError(kClass, longName)))
        return attribute;
    // Soft limits set the range of the slider only; a typed or connected value may lie outside. A
    // Magnitude of 500 is accepted although its slider ends at 150, so readers of the data cannot
    // rely on these ranges.
    fn.setSoftMin(softMin);
    fn.setSoftMax(softMax);
    fn.setKeyable(true);
    return attribute;
}

// Makes the attribute a pure input: its value is not saved with the scene, and it cannot serve as
// the source of a connection. The flags are set through fn, so fn must still be attached to the
// attribute when this is called.
MObject createInput(MFnAttribute& fn, const MObject& attribute)
{
    fn.setStorable(false);
    fn.setReadable(false);
    return attribute;
}

// One key of a ramp's initial shape. The interpolation number is written to the ramp's interp
// child as it stands.
struct DefaultKey {
    float position;
    float value;
    int interpolation;
};

void writeDefaultKeys(const MPlug& ramp, const RampAttribute& attributes, const DefaultKey* keys, unsigned count)
{
    // A ramp with even one key is left alone, so keys set by the user or loaded from a scene
    // survive, and calling this on every evaluation adds nothing after the first time.
    if (ramp.numElements() != 0)
        return;
    for (unsigned i = 0; i < count; ++i) {
        MPlug element = ramp.elementByLogicalIndex(i);
        element.child(attributes.interp).setValue(keys[i].interpolation);
        element.child(attributes.value).setValue(keys[i].value);
        element.child(attributes.position).setValue(keys[i].position);
    }
}

MVector worldTranslation(MDataHandle handle)
{
    // Keeps only the position of the matrix; rotation and scale have no effect on the result. A
    // matrix that rotates and then moves by (3, 4, 5) gives (3, 4, 5).
    return MTransformationMatrix(handle.asMatrix()).getTranslation(MSpace::kWorld);
}

} // namespace

// Runs in three stages whose order matters: attributes are created, then added to the node, then
// linked to Clip. attributeAffects accepts only attributes that already belong to the node. The
// first failure ends the function with its status.
MStatus ZqExplosiveNode::initialize()
{
    MStatus st;
    const MFnNumericData::Type boolean = MFnNumericData::kBoolean;

    BlockFlag = createNumber("BlockFlag", "bkf", boolean, 0, false, st, attributeError(kClass, "blockFlag"));
    if (!st) return st;
    ShockWaveFlag = createNumber("ShockWaveFlag", "swf", boolean, 1, false, st, attributeError(kClass, "ShockWaveFlag"));
    if (!st) return st;
    ShockOriginFlag =
        createNumber("ShockOriginFlag", "sof", boolean, 0, false, st, attributeError(kClass, "ShockOriginFlag"));
    if (!st) return st;

    MFnEnumAttribute enumeration;
    BendOption = enumeration.create("BendOption", "bop", 0, &st);
    if (failed(st, "ERROR creating ZqExplosive data attribute (Bend Option)"))
        return st;
    // These numbers are what compute hands on as bendOption and what scenes store, so an entry can
    // be renamed but not renumbered. The deformer bends rows for 1 and 2 and columns for 3 and 4.
    enumeration.addField("No Bend", 0);
    enumeration.addField("Bend Positive U", 1);
    enumeration.addField("Bend Negative U", 2);
    enumeration.addField("Bend Positive V", 3);
    enumeration.addField("Bend Negative V", 4);

    PushFlag = createNumber("PushFlag", "psf", boolean, 0, false, st, attributeError(kClass, "PushFlag"));
    if (!st) return st;
    DeformFlag = createNumber("DeformFlag", "dfg", boolean, 1, false, st, attributeError(kClass, "TargetFlag"));
    if (!st) return st;
    PressureFlag = createNumber("PressureFlag", "pfg", boolean, 0, false, st, attributeError(kClass, "pressureFlag"));
    if (!st) return st;
    SecondaryFlag = createNumber("SecondaryFlag", "sfg", boolean, 0, false, st, attributeError(kClass, "secondaryFlag"));
    if (!st) return st;
    CracksFlag = createNumber("CracksFlag", "cfg", boolean, 0, false, st, attributeError(kClass, "cracksFlag"));
    if (!st) return st;

    MFnGenericAttribute generic;
    QuarbGeometry = generic.create("QuarbGeometry", "geo", &st);
    if (failed(st, attributeError(kClass, "QuarbGeometry")))
        return st;
    // readPoints has one case for each of these three types. A type accepted here without a case
    // there would connect but contribute no points.
    generic.addAccept(MFnData::kNurbsSurface);
    generic.addAccept(MFnData::kMesh);
    generic.addAccept(MFnData::kNurbsCurve);
    createInput(generic, QuarbGeometry);

    MFnTypedAttribute typed;
    QuarbVectors = typed.create("QuarbVectors", "vecs", MFnData::kVectorArray, MObject::kNullObj, &st);
    if (failed(st, attributeError(kClass, "QuarbVectors")))
        return st;
    createInput(typed, QuarbVectors);

    MFnMatrixAttribute matrix;
    QuarbMatrix = matrix.create("QuarbMatrix", "mtx", MFnMatrixAttribute::kDouble, &st);
    if (failed(st, attributeError(kClass, "QuarbMatrix")))
        return st;
    // Has to come before OriginMatrix is created, because the same function set is then attached
    // to that attribute instead.
    createInput(matrix, QuarbMatrix);

    Magnitude = createSoftNumber("Magnitude", "mag", MFnNumericData::kDouble, 100.0, 0.0, 150.0, st);
    if (!st) return st;
    Size = createSoftNumber("Size", "siz", MFnNumericData::kDouble, 100.0, 0.0, 150.0, st);
    if (!st) return st;
    Velocity = createSoftNumber("Velocity", "vel", MFnNumericData::kDouble, 30.0, 0.0, 100.0, st);
    if (!st) return st;

    st = QuarbWave.create({"QuarbWave", "bs", "bsp", "bsfv", "bsin", "bsib"}, kOwner,
                          "ERROR creating ZqExplosive");
    if (!st) return st;
    UseQuarbWaveGraphFlag =
        createNumber("UseQuarbWaveGraphFlag", "ubsg", boolean, 0, false, st, attributeError(kClass, "UseQuarbWaveGraph"));
    if (!st) return st;
    MFnMessageAttribute message;
    // A message attribute carries no value, only the connection. compute follows that connection
    // to get the name of the node at its other end.
    QuarbWaveGraph = message.create("QuarbWaveGraph", "bsg", &st);
    if (failed(st, attributeError(kClass, "QuarbWaveGraph")))
        return st;
    message.setStorable(false);
    QuarbWaveLength = createSoftNumber("QuarbWaveLength", "bswl", MFnNumericData::kDouble, 50.0, 1.0, 300.0, st);
    if (!st) return st;

    st = QuarbEnvelope.create({"QuarbEnvelope", "be", "bep", "befv", "bein", "beib"}, kOwner,
                              "ERROR creating ZqExplosive");
    if (!st) return st;

    NoiseMagnitude = createSoftNumber("NoiseMagnitude", "nmag", MFnNumericData::kFloat, 0.0, 0.0, 2.0, st);
    if (!st) return st;
    {
        // Set up like createSoftNumber, with the slider from 0 to 10, but with its own error text.
        MFnNumericAttribute fn;
        NoiseFrequency = fn.create("NoiseFrequency", "nfq", MFnNumericData::kFloat, 1.0, &st);
        if (failed(st, "create attribute"))
            return st;
        fn.setSoftMin(0.0);
        fn.setSoftMax(10.0);
        fn.setKeyable(true);
    }
    NoiseFaderTimeSpan = createSoftNumber("NoiseFaderTimeSpan", "nfts", MFnNumericData::kDouble, 10.0, 1.0, 60.0, st);
    if (!st) return st;
    st = NoiseFader.create({"NoiseFader", "nfd", "nfp", "nfv", "nfin", "nfib"}, kOwner, kOwner);
    if (!st) return st;

    SineMagnitude = createSoftNumber("SineMagnitude", "smag", MFnNumericData::kFloat, 0.0, 0.0, 5.0, st);
    if (!st) return st;
    SineFrequency = createSoftNumber("SineFrequency", "sfq", MFnNumericData::kFloat, 1.0, 0.0, 10.0, st);
    if (!st) return st;
    SineFaderTimeSpan = createSoftNumber("SineFaderTimeSpan", "sfts", MFnNumericData::kDouble, 10.0, 1.0, 60.0, st);
    if (!st) return st;
    st = SineFader.create({"SineFader", "sfd", "sfp", "sfv", "sfin", "sfib"}, kOwner, kOwner);
    if (!st) return st;

    RoundsPerMinute = createSoftNumber("RoundsPerMinute", "rpm", MFnNumericData::kInt, 0.0, 0.0, 1000.0, st);
    if (!st) return st;
    // Attaches the shared enum function set to the new attribute, so the fields added from here on
    // belong to ShotOption. The fields of BendOption had to be complete by now.
    ShotOption = enumeration.create("ShotOption", "sop", 0, &st);
    if (failed(st, attributeError(kClass, "ShotOption")))
        return st;
    enumeration.addField("Additive", 0);
    enumeration.addField("Maximum", 1);

    MFnUnitAttribute unit;
    // The default is one frame at 24 frames per second, that is 1/24 second, whatever the scene's
    // time unit. A scene running at 30 frames per second shows it as 1.25 frames.
    Start = unit.create("Start", "str", MTime(1.0, MTime::kFilm), &st);
    if (failed(st, attributeError(kClass, "Start")))
        return st;
    unit.setSoftMin(0.0);
    unit.setSoftMax(100.0);
    unit.setKeyable(true);

    UseVertFlag = createNumber("UseVertFlag", "uvf", boolean, 0, true, st, attributeError(kClass, "UseVertFlag"));
    if (!st) return st;
    UseOriginFlag = createNumber("UseOriginFlag", "uof", boolean, 0, true, st, attributeError(kClass, "UseOriginFlag"));
    if (!st) return st;
    // Holds three doubles that compute reads as one vector. It counts only while OriginMatrix is
    // unconnected; Center has the same relation to QuarbMatrix.
    Origin = createNumber("Origin", "org", MFnNumericData::k3Double, 0.0, true, st, attributeError(kClass, "Origin"));
    if (!st) return st;
    OriginMatrix = matrix.create("OriginMatrix", "omx", MFnMatrixAttribute::kDouble, &st);
    if (failed(st, attributeError(kClass, "OriginMatrix")))
        return st;
    createInput(matrix, OriginMatrix);
    Center = createNumber("Center", "ctr", MFnNumericData::k3Double, 0.0, true, st, attributeError(kClass, "Center"));
    if (!st) return st;

    // Clip is typed by the id of ZqExplosiveData, the same id compute uses to create the object it
    // stores here.
    Clip = typed.create("Clip", "clp", ZqExplosiveData::id, MObject::kNullObj, &st);
    if (failed(st, attributeError(kClass, "Clip")))
        return st;
    // Only compute fills Clip: it can be neither set by hand nor used as the destination of a
    // connection.
    typed.setWritable(false);

    // Pairs an attribute with the text reported when adding it fails. Pointers suffice because the
    // attributes are static members, already created at this point.
    struct Addition {
        const MObject* attribute;
        const char* tag;
    };
    // For each ramp only the ramp compound and the separate bias are listed; the position, value
    // and interpolation children come in with their compound.
    const Addition additions[] = {
        {&BlockFlag, "addAttribute1n"},
        {&ShockWaveFlag, "addAttribute2"},
        {&ShockOriginFlag, "addAttribute3"},
        {&BendOption, "addAttribute4"},
        {&PushFlag, "addAttribute4"},
        {&DeformFlag, "addAttribute5"},
        {&PressureFlag, "addAttribute6"},
        {&SecondaryFlag, "addAttribute7"},
        {&CracksFlag, "addAttribute8"},
        {&QuarbWave.ramp, "addAttribute9"},
        {&QuarbWave.inputBias, "addAttributeD"},
        {&UseQuarbWaveGraphFlag, "addAttributeE"},
        {&QuarbWaveGraph, "addAttributeF"},
        {&QuarbWaveLength, "addAttributeF"},
        {&QuarbEnvelope.ramp, "addAttributeH"},
        {&QuarbEnvelope.inputBias, "addAttributeL"},
        {&Magnitude, "addAttribute1"},
        {&Velocity, "addAttribute2"},
        {&Size, "addAttribute3"},
        {&Start, "addAttribute4"},
        {&NoiseMagnitude, "addAttribute"},
        {&NoiseFrequency, "addAttribute"},
        {&NoiseFaderTimeSpan, "addAttribute"},
        {&NoiseFader.ramp, "addAttribute"},
        {&NoiseFader.inputBias, "addAttribute"},
        {&SineMagnitude, "addAttribute"},
        {&SineFrequency, "addAttribute"},
        {&SineFaderTimeSpan, "addAttribute"},
        {&SineFader.ramp, "addAttribute"},
        {&SineFader.inputBias, "addAttribute"},
        {&RoundsPerMinute, "addAttribute"},
        {&ShotOption, "addAttribute"},
        {&UseVertFlag, "addAttribute"},
        {&UseOriginFlag, "addAttribute"},
        {&Origin, "addAttribute"},
        {&Center, "addAttribute"},
        {&Clip, "addAttribute"},
        {&QuarbGeometry, "addAttribute"},
        {&QuarbVectors, "addAttribute"},
        {&QuarbMatrix, "addAttribute"},
        {&OriginMatrix, "addAttribute"},
    };
    for (const Addition& a : additions) {
        st = addAttribute(*a.attribute);
        if (failed(st, a.tag))
            return st;
    }

    // Lists every attribute added above except Clip itself. A new input needs an entry in both
    // tables and a read in compute; left out of this one, a change to it would not make Maya
    // recompute Clip.
    const MObject* inputs[] = {
        &BlockFlag,
        &ShockWaveFlag,
        &ShockOriginFlag,
        &BendOption,
        &PushFlag,
        &Magnitude,
        &Velocity,
        &Size,
        &QuarbGeometry,
        &QuarbVectors,
        &QuarbMatrix,
        &OriginMatrix,
        &Start,
        &RoundsPerMinute,
        &ShotOption,
        &UseVertFlag,
        &UseOriginFlag,
        &Origin,
        &Center,
        &DeformFlag,
        &PressureFlag,
        &CracksFlag,
        &SecondaryFlag,
        &QuarbWave.ramp,
        &QuarbWaveLength,
        &QuarbWave.inputBias,
        &UseQuarbWaveGraphFlag,
        &QuarbWaveGraph,
        &QuarbEnvelope.ramp,
        &QuarbEnvelope.inputBias,
        &NoiseFader.ramp,
        &NoiseMagnitude,
        &NoiseFrequency,
        &NoiseFaderTimeSpan,
        &NoiseFader.inputBias,
        &SineFader.ramp,
        &SineMagnitude,
        &SineFrequency,
        &SineFaderTimeSpan,
        &SineFader.inputBias,
    };
    for (const MObject* input : inputs) {
        st = attributeAffects(*input, Clip);
        if (failed(st, "ZqExplosiveNode: attributeAffects"))
            return st;
    }
    return MS::kSuccess;
}

void ZqExplosiveNode::setDefaultRamps()
{
    // The wave rises from 0 to 1 at a quarter of its range and eases to 0.8 at 0.4. The envelope
    // holds 1 up to a quarter and falls to 0 at the end, and the faders run from 1 straight down
    // to 0 at the end.
    static const DefaultKey wave[] = {{0.0f, 0.0f, 2}, {0.25f, 1.0f, 2}, {0.4f, 0.8f, 2}};
    static const DefaultKey envelope[] = {{0.0f, 1.0f, 2}, {0.25f, 1.0f, 2}, {1.0f, 0.0f, 2}};
    static const DefaultKey fader[] = {{0.0f, 1.0f, 1}, {1.0f, 0.0f, 1}};
    const MObject node = thisMObject();
    // The last argument is the length of the key table and has to be changed along with it, since
    // writeDefaultKeys cannot check it. Both faders share one table.
    writeDefaultKeys(MPlug(node, QuarbWave.ramp), QuarbWave, wave, 3);
    writeDefaultKeys(MPlug(node, QuarbEnvelope.ramp), QuarbEnvelope, envelope, 3);
    writeDefaultKeys(MPlug(node, NoiseFader.ramp), NoiseFader, fader, 2);
    writeDefaultKeys(MPlug(node, SineFader.ramp), SineFader, fader, 2);
}

MString ZqExplosiveNode::connectedNodeName(const MPlug& plug)
{
    MPlugArray sources;
    // The flags ask for plugs that feed this one and leave out those it feeds. A destination has
    // at most one source, so the first entry is the whole answer; an unconnected plug gives an
    // empty name.
    plug.connectedTo(sources, true, false);
    if (sources.length() == 0)
        return MString();
    return MFnDependencyNode(sources[0].node()).name();
}

void ZqExplosiveNode::readPoints(MDataBlock& block)
{
    MPointArray& points = explosiveData.points;
    // The array belongs to the node and keeps its content between evaluations, so without clearing
    // it the points of each run would pile up on those of the last.
    points.clear();
    MDataHandle geometry = block.inputValue(QuarbGeometry);
    // The handle's type tells which kind of geometry is connected. Surfaces and curves give their
    // control vertices, which need not lie on the shape, while meshes give their vertices.
    switch (geometry.type()) {
    case MFnData::kNurbsSurface:
        MFnNurbsSurface(geometry.asNurbsSurface()).getCVs(points, MSpace::kWorld);
        break;
    case MFnData::kMesh:
        MFnMesh(geometry.asMesh()).getPoints(points, MSpace::kWorld);
        break;
    case MFnData::kNurbsCurve:
        MFnNurbsCurve(geometry.asNurbsCurve()).getCVs(points, MSpace::kWorld);
        break;
    // Without usable geometry the list stays empty at this stage, and the vectors below can still
    // supply points.
    default:
        break;
    }
    MFnVectorArrayData vectorsFn(block.inputValue(QuarbVectors).data());
    const MVectorArray vectors = vectorsFn.array();
    // Vectors join the geometry's points instead of replacing them. With 4 CVs and 2 vectors the
    // list has 6 points, the vectors at indices 4 and 5.
    for (unsigned i = 0; i < vectors.length(); ++i)
        points.append(MPoint(vectors[i]));
}

MStatus ZqExplosiveNode::compute(const MPlug& plug, MDataBlock& block)
{
    const MObject node = thisMObject();
    // Both calls come before any ramp is read: the ramp and bias reads below use the input check
    // with this node, and an empty ramp needs its default keys by then.
    inputs.setNode(node);
    setDefaultRamps();

    // The working object is reused from run to run, so a field not assigned below would silently
    // keep its earlier value.
    ZqExplosiveData& d = explosiveData;
    d.blockFlag = block.inputValue(BlockFlag).asBool();
    d.shockWaveFlag = block.inputValue(ShockWaveFlag).asBool();
    d.shockOriginFlag = block.inputValue(ShockOriginFlag).asBool();
    // Maya stores enum attributes as short, hence asShort here and for ShotOption.
    d.bendOption = block.inputValue(BendOption).asShort();
    d.pushFlag = block.inputValue(PushFlag).asBool();
    d.magnitude = block.inputValue(Magnitude).asDouble();
    d.velocity = block.inputValue(Velocity).asDouble();
    d.size = block.inputValue(Size).asDouble();
    d.start = block.inputValue(Start).asTime();
    d.roundsPerMinute = block.inputValue(RoundsPerMinute).asInt();
    d.shotOption = block.inputValue(ShotOption).asShort();
    d.useVertFlag = block.inputValue(UseVertFlag).asBool();
    d.useOriginFlag = block.inputValue(UseOriginFlag).asBool();
    d.origin = block.inputValue(Origin).asVector();
    d.center = block.inputValue(Center).asVector();
    d.deformFlag = block.inputValue(DeformFlag).asBool();
    d.pressureFlag = block.inputValue(PressureFlag).asBool();
    d.secondaryFlag = block.inputValue(SecondaryFlag).asBool();
    d.cracksFlag = block.inputValue(CracksFlag).asBool();

    // Comes after the typed values were read, so that a connected matrix wins. With Center at (0,
    // 0, 0) and a matrix that moves to (5, 0, 2), the centre becomes (5, 0, 2). Once the matrix is
    // disconnected, the typed value applies again.
    if (MPlug(node, QuarbMatrix).isConnected())
        d.center = worldTranslation(block.inputValue(QuarbMatrix));
    if (MPlug(node, OriginMatrix).isConnected())
        d.origin = worldTranslation(block.inputValue(OriginMatrix));

    readPoints(block);

    // Fills three parallel arrays in which one index stands for one key. The envelope and the two
    // faders are read in the same way, each with its own bias.
    QuarbWave.read(block.inputArrayValue(QuarbWave.ramp), d.wavePositions, d.waveValues, d.waveInterpolations, inputs);
    d.waveInputBias = inputs.single(block, QuarbWave.inputBias);
    // The flag does not choose anything here: the ramp keys and the graph's name are both
    // published, and the choice is left to whoever reads the data.
    d.useWaveGraphFlag = block.inputValue(UseQuarbWaveGraphFlag).asBool();
    d.waveLength = block.inputValue(QuarbWaveLength).asDouble();
    // Empty when no node is connected, even if the flag above is set.
    d.waveGraphName = connectedNodeName(MPlug(node, QuarbWaveGraph));

    QuarbEnvelope.read(block.inputArrayValue(QuarbEnvelope.ramp), d.envelopePositions, d.envelopeValues,
                       d.envelopeInterpolations, inputs);
    d.envelopeInputBias = inputs.single(block, QuarbEnvelope.inputBias);

    NoiseFader.read(block.inputArrayValue(NoiseFader.ramp), d.noiseFaderPositions, d.noiseFaderValues,
                    d.noiseFaderInterpolations, inputs);
    d.noiseFaderInputBias = inputs.single(block, NoiseFader.inputBias);
    d.noiseMagnitude = block.inputValue(NoiseMagnitude).asFloat();
    d.noiseFrequency = block.inputValue(NoiseFrequency).asFloat();
    d.noiseFaderTimeSpan = block.inputValue(NoiseFaderTimeSpan).asDouble();

    SineFader.read(block.inputArrayValue(SineFader.ramp), d.sineFaderPositions, d.sineFaderValues,
                   d.sineFaderInterpolations, inputs);
    d.sineFaderInputBias = inputs.single(block, SineFader.inputBias);
    d.sineMagnitude = block.inputValue(SineMagnitude).asFloat();
    d.sineFrequency = block.inputValue(SineFrequency).asFloat();
    d.sineFaderTimeSpan = block.inputValue(SineFaderTimeSpan).asDouble();

    // Each evaluation publishes a new object; the working one stays with the node.
    MFnPluginData dataFn;
    // A fresh object keeps later changes to the working member out of data already handed to other
    // nodes. It is filled before it goes on the Clip handle.
    outputData = dataFn.create(ZqExplosiveData::id);
    if (MPxData* published = dataFn.data())
        published->copy(explosiveData);
    MDataHandle out = block.outputValue(Clip);
    out.set(outputData);
    // Marks the plug as up to date, so Maya does not call compute for it again until one of the
    // inputs linked in initialize changes.
    block.setClean(plug);
    return MS::kSuccess;
}
