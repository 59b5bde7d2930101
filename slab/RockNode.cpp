/*
 * Runs a fracture engine as a Maya dependency node whose state carries over from frame to frame.
 * At the start of playback, or when a rebuild is due, a compute makes new mesh and surface models
 * from the inputs, hands the engine plain pointers to them, and has it build the pieces. On later
 * frames it refreshes the animated settings and the target surfaces, steps the engine, and
 * publishes mesh, debris and bake data. The node owns the models and the engine borrows them, so
 * the engine's pointers must be cleared before the models go. Attribute values reach the engine
 * through its public fields, which have to be filled before it is reset or stepped.
 */
#include "slab/RockNode.h"

#include "foundation/BakeData.h"
#include "foundation/DebrisData.h"
#include "foundation/NodeInstanceCounter.h"
#include "foundation/PluginBusy.h"
#include "foundation/Surface.h"
#include "slab/Rock.h"
#include "slab/RockMesh.h"

#include <maya/MArrayDataHandle.h>
#include <maya/MFnPluginData.h>
#include <maya/MGlobal.h>
#include <maya/MPlugArray.h>
#include <maya/MTransformationMatrix.h>

// The factory form that Maya's node registration expects; Maya owns the node it returns.
void* RockNode::creator()
{
    return new RockNode;
}

// The instance number is taken once for the node's lifetime; rebuild uses it as the rigid body id
// and publishes it on RBID.
RockNode::RockNode() : engine(std::make_unique<Rock>()), instanceNumber(takeNodeInstanceNumber()) {}

RockNode::~RockNode()
{
    // The engine borrows the models; let it go first.
    engine.reset();
    // The engine is already null here, so this call just destroys the models.
    releaseModels();
}

// Clears the engine's pointers before destroying what they point to, so that a live engine is not
// left with dangling ones. The connection flags go back to false as well, and rebuild sets them
// anew.
void RockNode::releaseModels()
{
    if (engine) {
        engine->rockMesh = nullptr;
        engine->sourceSurface = nullptr;
        for (ZqModel*& target : engine->targetSurfaces)
            target = nullptr;
    }
    rockMesh.reset();
    sourceSurface.reset();
    for (int i = 0; i < 4; ++i) {
        targetSurfaces[i].reset();
        targetConnected[i] = false;
    }
}

namespace {

// The numeric result of "playbackOptions -q -ast", run quietly and outside undo.
double animationStart()
{
    double start = 0.0;
    MGlobal::executeCommand("playbackOptions -q -ast", start, false, false);
    return start;
}

// Leaves map.node alone; rebuild fills that from the node connected to the map's attribute.
void copyMap(MDataBlock& data, const MObject& option, const MObject& file, MapSource& map)
{
    map.option = data.inputValue(option).asShort();
    map.file = data.inputValue(file).asString();
}

// One default key of a ramp. index is the logical element it is written to, not its place in the
// table, so the numbers may have gaps.
struct RampKey {
    float position;
    float value;
    int interpolation;
    unsigned index;
};

// Written into an empty ramp so that the user sees and edits them; there is no element 2.
const RampKey kDefaultRampKeys[] = {{0.0f, 0.0f, 3, 0}, {0.25f, 1.0f, 3, 1}, {0.75f, 1.0f, 3, 3}, {1.0f, 0.0f, 3, 4}};

} // namespace

// Gives the name of the node feeding the attribute, or an empty string when nothing is connected.
// It reads through nodeFn, which compute must have bound to this node first.
MString RockNode::connectedNodeName(const MObject& attribute) const
{
    MPlug plug = nodeFn.findPlug(attribute, true);
    MPlugArray sources;
    plug.connectedTo(sources, true, false);
    if (sources.length() == 0)
        return MString();
    return MFnDependencyNode(sources[0].node()).name();
}

// The requested plug does not steer the work: one pass serves the outputs together. Time decides
// what happens, with frames before the start left as they are, the start frame rebuilt, and later
// frames stepped from the state the last one left.
MStatus RockNode::compute(const MPlug& plug, MDataBlock& data)
{
    // This returns before anything is read or marked clean, so the engine's state is untouched.
    if (pluginBusy)
        return MS::kSuccess;

    // The helpers below look up plugs through these two, so they are bound before any input is
    // read.
    nodeFn.setObject(thisMObject());
    inputs.setNode(thisMObject());
    inputTime = data.inputValue(Time).asTime();
    const double start = animationStart();
    const double now = inputTime.value();

    const MObject outputs[] = {OutMesh, OutTranslation, NewDebris, BakeInfo};
    // Before the start there is nothing to simulate, so the outputs keep their last values and are
    // marked clean. A pending rebuild is let through, because without it there may be no built
    // state to keep.
    if (now < start && !needsRebuild) {
        for (const MObject& output : outputs)
            data.setClean(output);
        data.setClean(plug);
        return MS::kSuccess;
    }

    // Returning to the start discards the running simulation and builds afresh, which is what
    // makes a replay begin from the same state.
    if (now == start || needsRebuild)
        rebuild(data);
    readFrameInputs(data);
    // On the start frame rebuild has just read the targets. A rebuild forced at another time reads
    // them there and again here.
    if (now != start)
        readTargets(data);
    // An engine that failed to build is not stepped, but its debris and bake data are still
    // written. In the other case step calls writeOutputs itself.
    if (engine->notBuilt)
        writeOutputs(data);
    else
        step(data);

    // The outputs are cleaned together because one pass makes them. If one stayed dirty, asking
    // for it in the same frame would call compute again and step the simulation a second time.
    for (const MObject& output : outputs)
        data.setClean(output);
    MStatus status = data.setClean(plug);
    if (!status) {
        status.perror("Error in cleaning outputCurve plug: ");
        return status;
    }
    return MS::kSuccess;
}

// Replaces the models and refills the engine. The order matters: old models are released, new ones
// made and lent, settings read, and the engine reset last, since the build works from those
// fields.
MStatus RockNode::rebuild(MDataBlock& data)
{
    releaseModels();
    rockMesh = std::make_unique<RockMesh>(data.outputValue(OutMesh));
    sourceSurface = std::make_unique<Surface>(data.inputValue(SourceCG), 0, ReadInput{&inputs, &SourceCG});

    MArrayDataHandle targets = data.inputArrayValue(TargetCG);
    // elementCount counts the elements present, while elementIndex gives the logical slot, so a
    // sparse array still lands in the right places. Advancing in the loop header keeps a skipped
    // element from stalling the walk.
    for (unsigned i = 0; i < targets.elementCount(); ++i, targets.next()) {
        const unsigned index = targets.elementIndex();
        // The range test comes first because the index is then used on arrays of four.
        if (index >= 4 || !nodeFn.findPlug(TargetCG, true).elementByLogicalIndex(index).isConnected())
            continue;
        targetSurfaces[index] =
            std::make_unique<Surface>(targets.inputValue(), 0, ReadInput{&inputs, &TargetCG, static_cast<long>(index)});
        targetConnected[index] = true;
    }

    Rock& e = *engine;
    e.node = thisMObject();
    e.rockMesh = rockMesh.get();
    e.sourceSurface = sourceSurface.get();
    // A slot without a connection passes on a null pointer, which other code must test for.
    for (int i = 0; i < 4; ++i)
        e.targetSurfaces[i] = targetSurfaces[i].get();
    // readFrameInputs sets currentTime to the same value below, so a fresh build starts with no
    // time elapsed.
    e.previousTime = inputTime;

    e.meshType = data.inputValue(MeshType).asShort();
    e.trimEndU = data.inputValue(TrimEndU).asInt();
    e.trimStartU = data.inputValue(TrimStartU).asInt();
    e.trimStartV = data.inputValue(TrimStartV).asInt();
    e.trimEndV = data.inputValue(TrimEndV).asInt();
    e.fractureThreshold = inputs.single(data, FractureThreshold);
    e.fractureFile = data.inputValue(FractureFile).asString();
    e.fractureOption = data.inputValue(FractureOption).asShort();
    e.cellCountU = data.inputValue(FractureSizeU).asInt();
    e.cellCountV = data.inputValue(FractureSizeV).asInt();
    e.autoThreshold = data.inputValue(AutoFractureThresholdFlag).asBool();
    e.normalizeValues = data.inputValue(NormFractureThresholdFlag).asBool();
    e.hiLoThreshold = data.inputValue(FractureHiLoThresholdFlag).asBool();
    e.boxSizeU = data.inputValue(FractureBoxSizeU).asInt();
    e.boxSizeV = data.inputValue(FractureBoxSizeV).asInt();
    e.boxWrapOption = data.inputValue(FractureBoxWrapOption).asShort();

    copyMap(data, RigidOption, RigidFile, e.rigidMap);
    e.rigidMap.node = connectedNodeName(RigidMap);
    copyMap(data, StickyOption, StickyFile, e.stickyMap);
    e.stickyMap.node = connectedNodeName(StickyMap);
    copyMap(data, CracksOption, CracksFile, e.cracksMap);
    e.cracksMap.node = connectedNodeName(CracksMap);
    copyMap(data, ReleaseOption, ReleaseFile, e.releaseMap);
    e.releaseMap.node = connectedNodeName(ReleaseMap);
    e.optimizeOuterEdges = data.inputValue(OptimizeOuterEdgesFlag).asBool();

    // This takes in the modes, files and map names that stay fixed until the next rebuild.
    // readRamps refreshes the numeric part of the layers on every frame.
    readLayerSettings(data, upperLayer(), e.topoUpper);
    readLayerSettings(data, lowerLayer(), e.topoLower);
    readLayerSettings(data, innerLayer(), e.topoInner);
    readLayerSettings(data, outerLayer(), e.topoOuter);

    e.crackThreshold = inputs.real(data, CrackThreshold);
    e.sharedTensile = inputs.real(data, SharedTensile);
    e.unSharedOption = data.inputValue(UnSharedOption).asShort();
    e.useSharedVertices = data.inputValue(UseSharedVertices).asBool();
    e.minDebrisPercentage = data.inputValue(MinDebrisPercentage).asShort();
    e.useMinDebrisSize = data.inputValue(UseMinDebrisSize).asBool();
    // Each UV is an offset plus a share of a length.
    e.texUOffset = inputs.single(data, TexUOffset, InputCheck::kHalfFloat);
    e.texVOffset = inputs.single(data, TexVOffset, InputCheck::kHalfFloat);
    e.texULength = inputs.single(data, TexULength, InputCheck::kHalfFloat);
    e.texVLength = inputs.single(data, TexVLength, InputCheck::kHalfFloat);

    RigidBodySettings& rb = e.rbSettings;
    rb.id = instanceNumber;
    rb.solverDelay = data.inputValue(RBSolverDelay).asInt();
    rb.density = inputs.single(data, RBDensity);
    rb.bounciness = inputs.single(data, RBBounciness);
    rb.dynamicFriction = inputs.single(data, RBDynamicFriction);
    rb.staticFriction = inputs.single(data, RBStaticFriction);
    rb.linearDamping = inputs.single(data, RBLinearDamping);
    rb.angularDamping = inputs.single(data, RBAngularDamping);
    rb.standinOption = data.inputValue(RBStandinOption).asShort();

    MDataHandle rbid = data.outputValue(RBID);
    // Publishes the same number that the engine has as its rigid body id, so the two agree. RBID
    // is cleaned here because compute's list of outputs does not include it.
    rbid.set(instanceNumber);
    rbid.setClean();

    // These come after the connection flags are set, because readFrameInputs uses them to choose
    // its fallbacks, and before the reset, because the build needs values such as thickness and
    // bevel settings.
    readFrameInputs(data);
    readTargets(data);
    e.fractureMapNode = connectedNodeName(FractureMap);

    // A failed build leaves the engine unbuilt; compute tests that. The engine has said why.
    e.reset();

    // The data object is made once and kept across rebuilds. newDebrisData is a plain pointer into
    // what newDebrisObject holds, so the object must be kept for as long as the pointer is used.
    if (newDebrisObject.isNull()) {
        MFnPluginData fn;
        newDebrisObject = fn.create(DebrisData::id);
        newDebrisData = static_cast<DebrisData*>(fn.data());
        nodeFn.findPlug("NewDebris", true).setValue(newDebrisObject);
    }
    // The same arrangement as for the debris: the object is held by the node and the pointer
    // borrows from it.
    if (bakeInfoObject.isNull()) {
        MFnPluginData fn;
        bakeInfoObject = fn.create(BakeData::id);
        bakeInfoData = static_cast<BakeData*>(fn.data());
        nodeFn.findPlug(BakeInfo, true).setValue(bakeInfoObject);
    }
    // Cleared even when the build failed, so a bad setup is not built again on every frame. The
    // next try comes at the start frame or when the flag is set again.
    needsRebuild = false;
    return MS::kSuccess;
}

// Loads the settings that may change while the simulation runs. rebuild calls it before the
// engine's reset and compute calls it on every frame it processes, so a value read here takes
// effect without a rebuild. Fallbacks are applied to the engine's fields after reading, so they
// are worked out anew each time.
void RockNode::readFrameInputs(MDataBlock& data)
{
    Rock& e = *engine;
    e.currentTime = inputTime;
    e.normalOffset = inputs.length(data, NormalOffset);
    e.edgeDeltaFlag = data.inputValue(EdgeDeltaFlag).asBool();
    e.tensile = inputs.length(data, Tensile);
    e.thickness = inputs.length(data, Thickness);
    e.texThickness = inputs.real(data, TexThickness);
    e.sharedTensile = inputs.real(data, SharedTensile);
    e.unSharedOption = data.inputValue(UnSharedOption).asShort();
    e.debrisTrajectoryOption = data.inputValue(DebrisTrajectoryOption).asShort();
    e.debrisTensileOption = data.inputValue(DebrisTensileOption).asShort();
    e.debrisSnapOption = data.inputValue(DebrisSnapOption).asShort();
    e.debrisFlag = data.inputValue(DebrisFlag).asBool();
    e.debrisDamping = inputs.real(data, DebrisDamping);
    e.debrisInheritedRot = inputs.real(data, DebrisInheritedRot);
    e.debrisInheritedMot = inputs.real(data, DebrisInheritedMot);
    e.debrisRandRot = inputs.real(data, DebrisRandRot);
    e.debrisRandTraj = inputs.real(data, DebrisRandTraj);
    e.debrisRandVel = inputs.real(data, DebrisRandVel);
    e.seed = data.inputValue(Seed).asShort();
    e.crackThreshold = inputs.real(data, CrackThreshold);
    // The attribute is in thousandths: 5 reaches the engine as 0.005.
    e.crackUpperAmount = inputs.real(data, CrackUpperAmount) / 1000.0;
    e.crackLowerAmount = inputs.real(data, CrackLowerAmount) / 1000.0;
    e.crackNormalize = data.inputValue(CrackNormalizeFlag).asBool();
    e.relaxUpper = data.inputValue(RelaxUpper).asShort();
    e.relaxLower = data.inputValue(RelaxLower).asShort();
    e.secDebrisAmount = inputs.real(data, SecDebrisAmount);
    e.secDebrisTensile = inputs.length(data, SecDebrisTensile);
    e.secDebrisSnapAmt = data.inputValue(SecDebrisSnapAmt).asInt();
    e.secDebrisCrackAmt = data.inputValue(SecDebrisCrackAmt).asInt();
    e.secDebrisScaleMin = inputs.real(data, SecDebrisScaleMin);
    e.secDebrisScaleMax = inputs.real(data, SecDebrisScaleMax);
    e.secDebrisNormPos = data.inputValue(SecDebrisNormPosFlag).asBool();
    e.secDebrisRandPos = inputs.real(data, SecDebrisRandPos);
    e.secDebrisLength = inputs.length(data, SecDebrisLength);
    e.secDebrisWidth = inputs.length(data, SecDebrisWidth);
    e.secDebrisDamping = inputs.real(data, SecDebrisDamping);
    e.secDebrisRandRot = inputs.real(data, SecDebrisRandRot);
    e.secDebrisRandTraj = inputs.real(data, SecDebrisRandTraj);
    e.secDebrisRandVel = inputs.real(data, SecDebrisRandVel);
    e.secDebrisDirection = inputs.triple(data, SecDebrisDirection);
    e.secDebrisInheritedMot = inputs.real(data, SecDebrisInheritedMot);
    e.secDebrisRigidBody = data.inputValue(SecDebrisRigidBodyFlag).asBool() ? 1 : 0;
    e.secondaryFlag = data.inputValue(SecondaryFlag).asBool();
    e.cracksFlag = data.inputValue(CracksFlag).asBool();

    // Options that need a missing target fall back to the deform target; the attributes keep
    // what the user chose.
    if (!targetConnected[1]) {
        if (e.debrisTensileOption == 1)
            e.debrisTensileOption = 0;
        // Without target 1, trajectory options 2 and 3 drop by two, to 0 and 1; the other values
        // pass through unchanged.
        if (e.debrisTrajectoryOption == 2)
            e.debrisTrajectoryOption = 0;
        else if (e.debrisTrajectoryOption == 3)
            e.debrisTrajectoryOption = 1;
    }
    // Cracks depend on target slot 3 and secondary debris on slot 2, so each is switched off when
    // its slot has no connection.
    if (!targetConnected[3])
        e.cracksFlag = false;
    if (!targetConnected[2])
        e.secondaryFlag = false;

    readRamps(data);
}

void RockNode::readRamps(MDataBlock& data)
{
    Rock& e = *engine;
    // meshType is the value taken at the last rebuild, so changing the attribute has no effect
    // here until then.
    const bool softQuads = e.meshType == 2;
    e.bevelOffset = softQuads ? 0.0 : inputs.real(data, BevelOffset);
    e.bevelSegments = softQuads ? 0 : data.inputValue(BevelSegments).asShort();
    e.edgeSegments = softQuads ? 0 : data.inputValue(EdgeSegments).asShort();

    readLayerNumbers(data, upperLayer(), e.topoUpper);
    readLayerNumbers(data, lowerLayer(), e.topoLower);
    readLayerNumbers(data, innerLayer(), e.topoInner);
    // The inner and outer layers carry a ramp on top of their numbers; the upper and lower ones
    // have none.
    readRampLayer(data, innerRamp(), e.topoInner);
    readLayerNumbers(data, outerLayer(), e.topoOuter);
    readRampLayer(data, outerRamp(), e.topoOuter);

    e.topoRampPointsOption = data.inputValue(TopoRampPointsOption).asShort();
    // With the segment counts and the ramp option at zero, buildBevelStrip adds no side points,
    // which leaves a side one quad high from cap to cap.
    if (softQuads) {
        e.bevelSegments = 0;
        e.edgeSegments = 0;
        e.topoRampPointsOption = 0;
    }
}

// The two file attributes may be null, for a layer that has none, and give an empty name. The
// other attribute pointers are used without a test, so they must be set. Ending with
// readLayerNumbers means one call fills the layer's map settings and numbers.
void RockNode::readLayerSettings(MDataBlock& data, const LayerAttributes& a, TopoLayer& layer)
{
    layer.blendMode = data.inputValue(*a.blendMode).asShort();
    layer.blendControl = data.inputValue(*a.blendControl).asShort();
    layer.beforeOption = data.inputValue(*a.beforeOption).asShort();
    layer.beforeFile = a.beforeFile ? data.inputValue(*a.beforeFile).asString() : MString();
    layer.beforeMap = connectedNodeName(*a.beforeMap);
    layer.afterOption = data.inputValue(*a.afterOption).asShort();
    layer.afterFile = a.afterFile ? data.inputValue(*a.afterFile).asString() : MString();
    layer.afterMap = connectedNodeName(*a.afterMap);
    readLayerNumbers(data, a, layer);
}

// Kept apart from readLayerSettings so that these values can be animated: readRamps calls it per
// frame, without looking up connections and file names again.
void RockNode::readLayerNumbers(MDataBlock& data, const LayerAttributes& a, TopoLayer& layer)
{
    layer.beforeScale = inputs.real(data, *a.beforeScale);
    layer.beforeOffset = inputs.real(data, *a.beforeOffset);
    layer.beforeGamma = inputs.real(data, *a.beforeGamma);
    layer.beforeThreshold = inputs.real(data, *a.beforeThreshold);
    layer.afterScale = inputs.real(data, *a.afterScale);
    layer.afterOffset = inputs.real(data, *a.afterOffset);
    layer.afterGamma = inputs.real(data, *a.afterGamma);
    layer.afterThreshold = inputs.real(data, *a.afterThreshold);
}

// Reads a layer's ramp into three arrays that share an index, then builds the ramp from them. An
// empty ramp attribute is first given the default keys.
void RockNode::readRampLayer(MDataBlock& data, const RampAttributes& a, TopoLayer& layer)
{
    // Every border of the layer takes the ramp.
    layer.borderFlags = 255;
    layer.rampSampleFlag = data.inputValue(*a.sampleFlag).asBool();
    layer.rampInputBias = inputs.single(data, *a.inputBias);
    layer.rampScale = inputs.single(data, *a.scale);

    // This runs on every frame, so without clearing, the keys would pile up from one frame to the
    // next.
    layer.rampPositions.clear();
    layer.rampValues.clear();
    layer.rampInterpolations.clear();
    MPlug ramp = nodeFn.findPlug(*a.ramp, true);
    if (ramp.numElements() > 0) {
        MArrayDataHandle keys = data.inputArrayValue(*a.ramp);
        for (unsigned i = 0; i < keys.elementCount(); ++i, keys.next()) {
            MDataHandle key = keys.inputValue();
            // The logical index names the element to inputs.element, and it can differ from i once
            // the user has deleted a key.
            const unsigned index = keys.elementIndex();
            layer.rampPositions.append(
                static_cast<float>(inputs.element(*a.position, index, key.child(*a.position).asFloat(), 0.0)));
            layer.rampValues.append(
                static_cast<float>(inputs.element(*a.value, index, key.child(*a.value).asFloat(), 0.0)));
            layer.rampInterpolations.append(key.child(*a.interpolation).asShort());
        }
    } else {
        // The defaults become ordinary values the user sees, edits and saves.
        for (const RampKey& key : kDefaultRampKeys) {
            // Asking for a logical element that does not exist creates it, so the next read finds
            // elements and takes the other branch. This pass does not go back to read them, which
            // is why the keys are also added to the layer directly.
            MPlug element = ramp.elementByLogicalIndex(key.index);
            element.child(*a.position).setValue(key.position);
            element.child(*a.value).setValue(key.value);
            element.child(*a.interpolation).setValue(key.interpolation);
            layer.rampPositions.append(key.position);
            layer.rampValues.append(key.value);
            layer.rampInterpolations.append(key.interpolation);
        }
    }
    layer.ramp.setFromRamp(layer.rampPositions, layer.rampValues, layer.rampInterpolations, layer.rampInputBias,
                           1.0f);
}

// Refreshes the existing models with this frame's data instead of making new ones, so the engine's
// pointers stay valid. A target connected since the last rebuild is not picked up, because the
// flags and models come from there.
MStatus RockNode::readTargets(MDataBlock& data)
{
    if (rockMesh)
        rockMesh->readFromHandle(data.outputValue(OutMesh));
    if (sourceSurface)
        sourceSurface->readFromHandle(data.inputValue(SourceCG));
    MArrayDataHandle targets = data.inputArrayValue(TargetCG);
    for (unsigned index = 0; index < 4; ++index) {
        if (!targetConnected[index] || !targetSurfaces[index])
            continue;
        // Slots are found by logical index. If the element cannot be reached, the surface keeps
        // what it last read.
        if (targets.jumpToElement(index))
            targetSurfaces[index]->readFromHandle(targets.inputValue());
    }
    return MS::kSuccess;
}

// Advances the simulation by one frame: matrices first, then the engine's step, then mesh, UVs and
// other outputs. compute calls it only when the engine is built.
MStatus RockNode::step(MDataBlock& data)
{
    Rock& e = *engine;
    // A default MMatrix is the identity, so without a deform target the piece transform has no
    // effect.
    MMatrix deformTransform;
    if (targetSurfaces[0])
        deformTransform =
            inputs.matrixValue(TargetCG, "the transform of TargetCG[0]", targetSurfaces[0]->geometryMatrix);
    e.transform = MTransformationMatrix(deformTransform);
    e.damageMatrix = inputs.matrix(data, DamageMatrix);
    // Maya multiplies row vectors, so the left matrix acts first: a point goes through the damage
    // matrix and then the deform transform.
    e.worldDamageMatrix = e.damageMatrix * deformTransform;

    if (rockMesh) {
        e.step();
        noteSecondaryHeld();
        // The mesh is created after the step so that it shows this frame's points, and the UVs are
        // added before it is set on the output.
        MObject mesh = rockMesh->createOutput();
        e.copyUVsToMesh(mesh);
        data.outputValue(OutMesh).set(mesh);
    }
    writeOutputs(data);
    // The frame is shifted last, once the results have been written out.
    e.shiftFrame(inputTime);
    return MS::kSuccess;
}

// The three lists and the engine's secondaryHeld share one index, 0 for the amount, 1 for snap and
// 2 for crack, so a new kind has to be added at the same place in all of them.
void RockNode::noteSecondaryHeld()
{
    const Rock& e = *engine;
    const MObject* counts[3] = {&SecDebrisAmount, &SecDebrisSnapAmt, &SecDebrisCrackAmt};
    const double values[3] = {e.secDebrisAmount, static_cast<double>(e.secDebrisSnapAmt),
                              static_cast<double>(e.secDebrisCrackAmt)};
    // Said when a frame held them, once for the value: a frame that releases nothing says
    // nothing about a count that is still too large.
    for (int kind = 0; kind < 3; ++kind)
        if (e.secondaryHeld[kind])
            inputs.noteHeld(*counts[kind], values[kind], true,
                            "asks for more secondary pieces than a Slab makes: a piece gives at most " +
                                std::to_string(Rock::kMostSecondaryPerPiece) + " at a time and a frame " +
                                std::to_string(Rock::kMostSecondaryPerStep) + " in all");
}

// Publishes debris and bake data, after a step or on its own when the engine is not built. The
// mesh output is not set here; step does that.
void RockNode::writeOutputs(MDataBlock& data)
{
    Rock& e = *engine;
    // The data pointers are null until a rebuild has created their objects.
    if (newDebrisData) {
        newDebrisData->copyFrom(e.debris);
        data.outputValue(NewDebris).set(newDebrisObject);
    }

    // Cleared first so that nothing from the previous frame is left if there is no mesh to read
    // from.
    e.bake.clear();
    if (rockMesh) {
        e.bake.slabFaceIds = rockMesh->faceIds();
        e.bake.slabFaceVisible = rockMesh->faceCapFlags();
        e.bake.slabFaceTypes = rockMesh->faceTypes();
        e.bake.slabPoints = rockMesh->restPoints();
        e.bake.slabNormals = rockMesh->pointNormals();
    }
    if (bakeInfoData) {
        bakeInfoData->copyFrom(e.bake);
        // Set after copyFrom so that the copy cannot replace it.
        bakeInfoData->hasSlabMesh = true;
        data.outputValue(BakeInfo).set(bakeInfoObject);
    }
}
