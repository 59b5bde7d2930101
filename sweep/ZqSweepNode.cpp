/*
 * Drives a sweep engine from Maya's dependency graph: each evaluation picks one of four routes,
 * namely hold, republish, rebuild or advance. A rebuild makes fresh models from the connected
 * inputs, lends them to the engine as raw pointers and records the curve shapes it was laid out
 * for. Later frames refill those same models, check them against the recorded shapes and step the
 * engine, and both routes meet in one output pass. The node owns the models and the engine only
 * borrows them, so loans are taken back before a model is deleted. Settings fall into two groups:
 * those fixed until the next rebuild and those read again on every advancing frame.
 */
#include "sweep/ZqSweepNode.h"

#include "foundation/NodeInstanceCounter.h"

#include <maya/MArrayDataHandle.h>
#include <maya/MFnIntArrayData.h>
#include <maya/MFnPluginData.h>
#include <maya/MGlobal.h>
#include <maya/MMatrix.h>
#include <maya/MPlugArray.h>

#include <cstdio>
#include <string>

// Maya identifies the node type by this number in saved binary scenes, so changing it would stop
// those scenes from finding their sweep nodes.
const MTypeId ZqSweepNode::id(0x1073BC);
const char* const ZqSweepNode::typeName = "Sweep";

void* ZqSweepNode::creator()
{
    return new ZqSweepNode;
}

// The engine is made once and lives as long as the node: a rebuild resets it in place, so
// sweepEngine() can dereference it at any time before destruction. The instance number is also
// taken once, and each rebuild hands it out as RBID.
ZqSweepNode::ZqSweepNode() : engine(std::make_unique<ZqSweep>()), nodeNumber(takeNodeInstanceNumber()) {}

ZqSweepNode::~ZqSweepNode()
{
    // The engine borrows the models: it lets go of them before they are deleted.
    detachEngine();
    // From here the engine holds no model pointer, so the order among the models is free. The
    // engine itself goes last because detachEngine() writes through it.
    sourceModel.reset();
    for (auto& target : targetModels)
        target.reset();
    outCurveModel.reset();
    pathModel.reset();
    profileModel.reset();
    sweepMeshModel.reset();
    engine.reset();
}

// Decides the route from three things: whether the current time is the animation start, whether a
// rebuild is pending, and what BlockFlag or the engine's finished flag says. The start frame and a
// pending rebuild override both flags, so a blocked or finished sweep still restarts when playback
// returns to the start.
MStatus ZqSweepNode::compute(const MPlug& plug, MDataBlock& block)
{
    // Done at every evaluation because a Maya node has no valid MObject yet while its constructor
    // runs. The input checker needs the node before the first attribute is read through it.
    nodeFn.setObject(thisMObject());
    inputs.setNode(thisMObject());
    ensureFaderKeys();
    currentTime = block.inputValue(Time).asTime();

    // A failed query gives no start: the node then only rebuilds when one is pending.
    double start = 0.0;
    const MStatus queried = MGlobal::executeCommand("playbackOptions -q -ast", start, false, false);
    // The comparison is exact. With an animation start of 1, time 1 rebuilds, while a subframe
    // such as 1.25 takes one of the other routes.
    const bool atStart = queried && currentTime.value() == start;

    // Blocked: no geometry input is pulled and the engine stands still, so the curve and mesh
    // plugs keep their last values. Only the pieces are emptied. The null plug tells
    // markOutputsClean() to clean its fixed list and nothing more.
    if (!atStart && !needsRebuild && block.inputValue(BlockFlag).asBool()) {
        withholdDebris();
        return markOutputsClean(block, MPlug());
    }
    // A finished engine is not advanced and its models are not rebound, but its pieces and the
    // face bookkeeping are still published from the state it stopped in.
    if (!atStart && !needsRebuild && engine->finished) {
        publishDebrisAndBake(block);
        return markOutputsClean(block, plug);
    }

    // The status of rebuild() is not needed here: on failure engineReady is false, and
    // writeOutputs() then skips the mesh and the curve but still marks BakeInfo as having no mesh.
    if (atStart || needsRebuild) {
        rebuild(block);
        writeOutputs(block);
    } else {
        // Attributes are read before the models are rebound, so a frame whose curves no longer fit
        // still refreshes the engine's settings. It does not advance the engine or write new
        // outputs, and the last mesh stays on its plug.
        readAttributes(block);
        noteLateEndTilt();
        if (rebindModels(block)) {
            updateEngine(block);
            writeOutputs(block);
        } else {
            withholdDebris();
        }
    }
    return markOutputsClean(block, plug);
}

// One evaluation serves several outputs, so the five listed here are cleaned together whichever
// was asked for. Otherwise Maya would call compute() again for each of them and could step the
// engine more than once in a frame. The requested plug is cleaned separately, since it may be
// another one, such as RBID.
MStatus ZqSweepNode::markOutputsClean(MDataBlock& block, const MPlug& plug)
{
    const MObject node = thisMObject();
    for (const MObject* output : {&OutCurve, &OutMesh, &OutTranslation, &NewDebris, &BakeInfo})
        block.setClean(MPlug(node, *output));
    if (plug.isNull())
        return MS::kSuccess;
    const MStatus st = block.setClean(plug);
    if (!st) {
        st.perror("Error in cleaning outputCurve plug: ");
        return st;
    }
    return MS::kSuccess;
}

// Clears the shared data object in place, so readers of the plug see an empty list without a new
// object being set. Before the first rebuild there is no object and nothing to clear.
void ZqSweepNode::withholdDebris()
{
    if (newDebrisData)
        newDebrisData->clear();
}

// Gives an untouched ramp a falling line from 1 at position 0 to 0 at position 1. A ramp with even
// one key is left alone, so keys set by a user or loaded from a scene survive.
void ZqSweepNode::ensureFaderKeys()
{
    MPlug fader(thisMObject(), RecoilFader);
    if (fader.numElements() != 0)
        return;
    struct Key {
        float position, value;
    };
    const Key keys[] = {{0.0f, 1.0f}, {1.0f, 0.0f}};
    for (unsigned i = 0; i < 2; ++i) {
        MPlug element = fader.elementByLogicalIndex(i);
        element.child(RecoilFader_interp).setValue(1);
        element.child(RecoilFader_FloatValue).setValue(keys[i].value);
        element.child(RecoilFader_Position).setValue(keys[i].position);
    }
}

// Follows the plug upstream and returns the name of the node feeding it, or an empty string when
// nothing does. readRecoilRamp() relies on the empty string to mean that there is no graph.
MString ZqSweepNode::connectedNodeName(const MPlug& plug) const
{
    MPlugArray sources;
    // The two flags ask for connections in which this plug is the destination, and leave out those
    // in which it is the source.
    plug.connectedTo(sources, true, false);
    if (sources.length() == 0)
        return MString();
    return MFnDependencyNode(sources[0].node()).name();
}

void ZqSweepNode::detachEngine()
{
    engine->pathCurve = nullptr;
    engine->outCurve = nullptr;
    engine->sourceSurface = nullptr;
    engine->deformTarget = nullptr;
    engine->pressureTarget = nullptr;
    engine->secondaryTarget = nullptr;
    engine->setPath(nullptr);
    engine->profile = nullptr;
    engine->sweepMesh = nullptr;
}

// Runs only after the required inputs were found. The pressure and secondary targets are optional,
// and an empty model pointer simply lends the engine null.
void ZqSweepNode::pointEngineAtModels()
{
    engine->deformTarget = targetModels[0].get();
    engine->pressureTarget = targetModels[1].get();
    engine->secondaryTarget = targetModels[2].get();
    engine->sourceSurface = sourceModel.get();
    engine->pathCurve = pathModel.get();
    engine->setPath(pathModel.get());
    engine->outCurve = outCurveModel.get();
    engine->setProfile(profileModel.get());
    engine->sweepMesh = sweepMeshModel.get();
}

bool ZqSweepNode::hasSweepInputs() const
{
    // A model exists when its plug was connected at the rebuild, but its object stays null when
    // the connection delivers no geometry. Both must hold for the input to count. Targets 1 and 2
    // are left out because the sweep can run without them.
    const auto bound = [](const ZqModel* model) { return model && !model->object.isNull(); };
    return bound(pathModel.get()) && bound(profileModel.get()) && bound(sourceModel.get()) &&
           bound(targetModels[0].get());
}

// Copies the settings that hold from one rebuild to the next. A change to any of them in the
// middle of the animation has no effect until the start frame comes round, unlike the values in
// readAttributes().
void ZqSweepNode::copyResetSettings(MDataBlock& block)
{
    ZqSweep& e = *engine;
    e.SubDividePath = block.inputValue(SubDividePath).asShort();
    e.CutsOption = block.inputValue(CutsOption).asShort();
    e.FirstCut = block.inputValue(FirstCut).asShort();
    e.SecondCut = block.inputValue(SecondCut).asShort();
    e.ThirdCut = block.inputValue(ThirdCut).asShort();
    e.MinRandomCut = block.inputValue(MinRandomCut).asShort();
    e.MaxRandomCut = block.inputValue(MaxRandomCut).asShort();
    e.StickyBaseFlag = block.inputValue(StickyBaseFlag).asBool();
    MObject cuts = block.inputValue(ArrayCut).data();
    // An ArrayCut that was never set has null data, which becomes an empty list, since the
    // function set cannot be attached to a null object.
    e.ArrayCut = cuts.isNull() ? MIntArray() : MFnIntArrayData(cuts).array();
    e.QuadFlag = block.inputValue(QuadFlag).asBool();
    e.CrackDepth = inputs.real(block, CrackDepth);
    e.CracksPerLength = inputs.real(block, CracksPerLength);
    e.CapOption = block.inputValue(CapOption).asShort();
    e.CapTopFlag = block.inputValue(CapTopFlag).asBool();
    e.CapBottomFlag = block.inputValue(CapBottomFlag).asBool();
    e.CapInteriorFlag = block.inputValue(CapInteriorFlag).asBool();
    e.RBID = nodeNumber;
    e.RBSolverDelay = block.inputValue(RBSolverDelay).asInt();
    e.RBDensity = inputs.single(block, RBDensity);
    e.RBBounciness = inputs.single(block, RBBounciness);
    e.RBDynamicFriction = inputs.single(block, RBDynamicFriction);
    e.RBStaticFriction = inputs.single(block, RBStaticFriction);
    e.RBLinearDamping = inputs.single(block, RBLinearDamping);
    e.RBAngularDamping = inputs.single(block, RBAngularDamping);
    e.RBStandinOption = block.inputValue(RBStandinOption).asShort();
    block.outputValue(RBID).set(static_cast<int>(nodeNumber));
}

// Makes each published object on the first rebuild only. The raw pointer belongs to the data
// inside the MObject, so the node keeps the MObject as a member beside it, and later passes write
// through the pointer.
void ZqSweepNode::createDataObjects(MDataBlock& block)
{
    if (!newDebrisData) {
        MFnPluginData fn;
        newDebrisObject = fn.create(DebrisData::id);
        newDebrisData = static_cast<DebrisData*>(fn.data());
        block.outputValue(NewDebris).set(newDebrisObject);
    }
    if (!bakeData) {
        MFnPluginData fn;
        bakeObject = fn.create(BakeData::id);
        bakeData = static_cast<BakeData*>(fn.data());
        block.outputValue(BakeInfo).set(bakeObject);
    }
}

// The order matters: loans back, models dropped, reset settings copied, new models made, per-frame
// attributes read, then engine reset, update and cuts. It returns failure when a required input is
// missing, after settings and data objects are in place but before the engine is touched.
MStatus ZqSweepNode::rebuild(MDataBlock& block)
{
    detachEngine();
    sourceModel.reset();
    for (auto& target : targetModels)
        target.reset();
    outCurveModel.reset();
    pathModel.reset();
    profileModel.reset();
    sweepMeshModel.reset();
    // A new sweep mesh counts its writes afresh.
    bakeFacesAt = bakePointsAt = 0;

    copyResetSettings(block);

    const MObject node = thisMObject();
    for (bool& connected : targetConnected)
        connected = false;
    // The surfaces are evaluated at the same rail samples frame after frame; they keep what they
    // evaluated while their shape stays.
    if (MPlug(node, SourceCG).isConnected()) {
        sourceModel = std::make_unique<Surface>(block.inputValue(SourceCG), 0, ReadInput{&inputs, &SourceCG});
        sourceModel->keepEvaluations(true);
    }
    MArrayDataHandle targets = block.inputArrayValue(TargetCG);
    // The loop counts physical elements, while the role of a target follows its logical index.
    // With only TargetCG[0] and TargetCG[2] present, k = 1 gives index 2 and fills
    // targetModels[2], leaving slot 1 empty. Elements above 2 have no role, and an element can
    // outlive its connection, so the plug is checked too.
    for (unsigned k = 0; k < targets.elementCount(); ++k, targets.next()) {
        const unsigned index = targets.elementIndex();
        if (index > 2 || !MPlug(node, TargetCG).elementByLogicalIndex(index).isConnected())
            continue;
        targetModels[index] =
            std::make_unique<Surface>(targets.inputValue(), 0, ReadInput{&inputs, &TargetCG, static_cast<long>(index)});
        targetModels[index]->keepEvaluations(true);
        targetConnected[index] = true;
    }
    if (MPlug(node, InProfile).isConnected())
        profileModel = std::make_unique<Curve>(block.inputValue(InProfile), 0, ReadInput{&inputs, &InProfile});
    if (MPlug(node, InCurve).isConnected())
        pathModel = std::make_unique<Curve>(block.inputValue(InCurve), 0, ReadInput{&inputs, &InCurve});
    outCurveModel = std::make_unique<Curve>(block.outputValue(OutCurve), 1);
    sweepMeshModel = std::make_unique<SweepMesh>(block.outputValue(OutMesh));

    MPlug graph(node, RecoilGraph);
    // The name is taken only here, so a graph connected during playback comes into use at the next
    // rebuild.
    if (graph.isConnected())
        recoilGraphName = connectedNodeName(graph);

    // Has to follow the target loop and the graph lookup: it downgrades options according to
    // targetConnected and chooses the recoil source by recoilGraphName.
    readAttributes(block);
    block.outputValue(OutTranslation).set(0.0, 0.0, 0.0);
    createDataObjects(block);

    engineReady = hasSweepInputs();
    std::string missing; // which of the four inputs the sweep needs gives it nothing, and why
    // Builds one readable list of causes. With InCurve unconnected and InProfile connected but
    // empty, it reads "InCurve is not connected, InProfile is connected but gives no geometry".
    for (const auto& in : {std::make_pair("InCurve", static_cast<const ZqModel*>(pathModel.get())),
                           std::make_pair("InProfile", static_cast<const ZqModel*>(profileModel.get())),
                           std::make_pair("SourceCG", static_cast<const ZqModel*>(sourceModel.get())),
                           std::make_pair("TargetCG[0]", static_cast<const ZqModel*>(targetModels[0].get()))})
        if (!in.second || in.second->object.isNull())
            missing += std::string(missing.empty() ? "" : ", ") + in.first +
                       (in.second ? " is connected but gives no geometry" : " is not connected");
    // Said once while the same inputs are missing, not at every start frame.
    inputs.noteCondition(&InCurve, !engineReady,
                         "the sweep needs a curve on InCurve and InProfile and a surface on SourceCG and "
                         "TargetCG[0]: " + missing + "; the sweep waits for the next start frame");
    if (!engineReady) {
        // Clearing the flag stops a full rebuild from being tried on each frame while inputs are
        // missing. Until the start frame, rebindModels() fails on engineReady instead.
        needsRebuild = false;
        return MS::kFailure;
    }

    // The output rail begins as a copy of the path, made before the engine receives either curve.
    outCurveModel->copyFrom(*pathModel);
    pointEngineAtModels();
    // These counts, degrees and the form are what the engine is laid out for. rebindModels()
    // compares each later frame with them.
    pathCvCount = pathModel->pointCount();
    pathDegree = pathModel->degree;
    profileCvCount = profileModel->pointCount();
    profileDegree = profileModel->degree;
    profileForm = ZqRail::profileFormOf(profileModel.get());

    // A fan needs a centre, which only a closed profile has.
    if (engine->CapOption == 1 && !engine->profileClosed) {
        std::fprintf(stderr, "Sweep %s: \"Center Point\" caps need a closed profile; the open profile's ends "
                             "are capped with \"Single Polygon\"\n",
                     name().asChar());
        // Only the engine's copy changes, not the attribute. copyResetSettings() reads CapOption
        // again at the next rebuild, so the fan returns once the profile is closed.
        engine->CapOption = 0;
    }
    // Remembers the state this reset works with, so noteLateEndTilt() can tell a flag switched on
    // afterwards. Clearing the two notices lets each rebuild report again.
    rotEndAtReset = engine->RotEndFlag;
    rotEndNoticeGiven = false;
    meshRefused = false;

    // Needs the settings, the models and the cap choice already in place. The held-crack flag is
    // read only after it, and the update below runs before the cuts are made.
    engine->reset();
    inputs.noteHeld(CracksPerLength, engine->CracksPerLength, engine->crackCountsHeld,
                    "asks for more cracks than a sweep holds: each profile edge takes at most " +
                        std::to_string(ZqRail::kMostCracksPerEdge) + " and the profile " +
                        std::to_string(ZqRail::kMostCracks) + " in all");
    engine->update(MTime(currentTime));
    switch (engine->CutsOption) {
    case 0:
        engine->randomCuts();
        break;
    // This choice also stores the engine's resulting cut list in the node's own ArrayCut. Marking
    // the plug clean keeps the stored list as its current value, and copyResetSettings() reads it
    // at the next rebuild unless a connection feeds ArrayCut.
    case 1: {
        engine->triCut();
        MFnIntArrayData cutsFn;
        MObject cuts = cutsFn.create(engine->ArrayCut);
        MDataHandle out = block.outputValue(ArrayCut);
        out.set(cuts);
        block.setClean(MPlug(node, ArrayCut));
        break;
    }
    case 2:
        engine->arrayCuts();
        break;
    default:
        engine->triCut();
        break;
    }
    noteTextureDerivation();
    needsRebuild = false;
    return MS::kSuccess;
}

// Reports against the attribute the user controls, because that is the one to change. With
// OvTexUStepFlag on, the driver is TexUStep with its value, and the message says that it makes a
// TexULength that is too large and that TexULength is kept.
void ZqSweepNode::noteTextureDerivation()
{
    const ZqSweep& e = *engine;
    // The step drives with the override on and derives the length; off, the other way round.
    const auto note = [&](bool stepDrives, const MObject& step, const MObject& length, double stepValue,
                          double lengthValue, bool held, const char* stepName, const char* lengthName) {
        const MObject& driver = stepDrives ? step : length;
        inputs.noteHeld(driver, stepDrives ? stepValue : lengthValue, held,
                        std::string("makes a ") + (stepDrives ? lengthName : stepName) +
                            " beyond what a texture coordinate holds: it keeps " +
                            (stepDrives ? lengthName : stepName) + " as it is");
    };
    note(e.OvTexUStepFlag, TexUStep, TexULength, e.TexUStep, e.TexULength, e.texUDerivationHeld, "TexUStep",
         "TexULength");
    note(e.OvTexVStepFlag, TexVStep, TexVLength, e.TexVStep, e.TexVLength, e.texVDerivationHeld, "TexVStep",
         "TexVLength");
}

// Reads what may change from frame to frame, and is called by rebuild() and by each advancing
// frame. Numeric values mostly pass through the input checker, while flags, options and whole
// numbers come straight from the data block. The corrections at the end change only the engine's
// copies, so the attributes keep the user's choice.
void ZqSweepNode::readAttributes(MDataBlock& block)
{
    ZqSweep& e = *engine;
    e.nodeTime = currentTime;
    const auto flag = [&](const MObject& a) { return block.inputValue(a).asBool(); };
    const auto real = [&](const MObject& a) { return inputs.real(block, a); };
    const auto length = [&](const MObject& a) { return inputs.length(block, a); };
    const auto single = [&](const MObject& a) { return inputs.single(block, a); };
    const auto whole = [&](const MObject& a) { return block.inputValue(a).asShort(); };
    e.SweepFlag = flag(SweepFlag);
    e.BendFlag = flag(BendFlag);
    e.EvenTexUFlag = flag(EvenTexUFlag);
    e.EvenTexVFlag = flag(EvenTexVFlag);
    e.OvTexUStepFlag = flag(OvTexUStepFlag);
    e.OvTexVStepFlag = flag(OvTexVStepFlag);
    e.DebrisFlag = flag(DebrisFlag);
    e.RigidDebrisFlag = flag(RigidDebrisFlag);
    e.SecondaryFlag = flag(SecondaryFlag);
    e.RotEndFlag = flag(RotEndFlag);
    e.UseRecoilGraphFlag = flag(UseRecoilGraphFlag);
    e.BendMagnitude = real(BendMagnitude);
    e.NormalOffset = length(NormalOffset);
    e.AngleOffset = real(AngleOffset);
    e.Tensile = length(Tensile);
    e.DebrisDamping = real(DebrisDamping);
    e.DebrisInheritedRot = real(DebrisInheritedRot);
    e.DebrisInheritedMot = real(DebrisInheritedMot);
    e.DebrisRandRot = real(DebrisRandRot);
    e.DebrisRandTraj = real(DebrisRandTraj);
    e.DebrisRandVel = real(DebrisRandVel);
    e.SecDebrisAmt = real(SecDebrisAmt);
    e.SecDebrisTensile = length(SecDebrisTensile);
    e.SecDebrisScaleMin = real(SecDebrisScaleMin);
    e.SecDebrisScaleMax = real(SecDebrisScaleMax);
    e.SecDebrisRandPos = real(SecDebrisRandPos);
    e.SecDebrisLength = length(SecDebrisLength);
    e.SecDebrisWidth = length(SecDebrisWidth);
    e.SecDebrisDamping = real(SecDebrisDamping);
    e.SecDebrisInheritedRot = real(SecDebrisInheritedRot);
    e.SecDebrisRandRot = real(SecDebrisRandRot);
    e.SecDebrisRandTraj = real(SecDebrisRandTraj);
    e.SecDebrisRandVel = real(SecDebrisRandVel);
    e.SecDebrisInheritedMot = real(SecDebrisInheritedMot);
    e.RotBtmHorizontal = real(RotBtmHorizontal);
    e.RotBtmVertical = real(RotBtmVertical);
    e.RotTopHorizontal = real(RotTopHorizontal);
    e.RotTopVertical = real(RotTopVertical);
    e.RecoilDelta = real(RecoilDelta);
    e.SecDebrisDirection = inputs.triple(block, SecDebrisDirection);
    // Each UV is an offset plus a share of a length.
    const auto texture = [&](const MObject& a) { return inputs.single(block, a, InputCheck::kHalfFloat); };
    e.TexUOffset = texture(TexUOffset);
    e.TexVOffset = texture(TexVOffset);
    e.TexULength = texture(TexULength);
    e.TexVLength = texture(TexVLength);
    e.TexUStep = texture(TexUStep);
    e.TexVStep = texture(TexVStep);
    e.RecoilMagnitude = single(RecoilMagnitude);
    e.RecoilFrequency = single(RecoilFrequency);
    e.DebrisTensileOption = whole(DebrisTensileOption);
    e.DebrisTrajectoryOption = whole(DebrisTrajectoryOption);
    e.Seed = whole(Seed);
    e.RecoilOption = whole(RecoilOption);
    e.SecDebrisSnapAmt = block.inputValue(SecDebrisSnapAmt).asInt();
    e.FractureFile = block.inputValue(FractureFile).asString();
    e.RigidSecDebrisFlag = flag(RigidSecDebrisFlag) ? 1 : 0;


    // Without a pressure target the pressure choices act on the deform target; without a
    // secondary target there is nothing to shed secondary debris against.
    if (!targetConnected[1]) {
        // Each pressure choice falls back to its deform counterpart: tensile 1 becomes 0,
        // trajectory 2 becomes 0 and 3 becomes 1. targetConnected is set at a rebuild, so a
        // pressure target connected during playback counts from the next start frame.
        if (e.DebrisTensileOption == 1)
            e.DebrisTensileOption = 0;
        if (e.DebrisTrajectoryOption == 2)
            e.DebrisTrajectoryOption = 0;
        else if (e.DebrisTrajectoryOption == 3)
            e.DebrisTrajectoryOption = 1;
    }
    if (!targetConnected[2])
        e.SecondaryFlag = false;

    // Comes after UseRecoilGraphFlag has been read, because it may switch that flag off again.
    readRecoilRamp(block);

    e.breakHold = false;
    if (flag(DebrisDelayFlag)) {
        const int delay = block.inputValue(DebrisDelay).asInt();
        const int frame = static_cast<int>(currentTime.value());
        // Breaking is held except on frames divisible by the delay. With a delay of 5, frame 10
        // gives 10 % 5 = 0 and is free, while frame 12 gives 2 and is held. Subframes are cut to
        // whole frames, so 10.5 counts as 10. The zero test comes first, which prevents a division
        // by zero and means no hold.
        e.breakHold = delay != 0 && frame % delay != 0;
    }
}

// Speaks only when the flag is on now but was off at the last rebuild, and then once until the
// next rebuild. It stays silent while the sweep lacks inputs, since no ring is being tilted then.
void ZqSweepNode::noteLateEndTilt()
{
    // The end tilt moves the rings at once, but its texture shift is made only at a reset.
    if (!engine->RotEndFlag || rotEndAtReset || !engineReady || rotEndNoticeGiven)
        return;
    std::fprintf(stderr, "Sweep %s: RotEndFlag tilts the ends now; their texture follows at the next start frame\n",
                 name().asChar());
    rotEndNoticeGiven = true;
}

// Fills the engine's ramp from one of two sources: the animation curve found at the rebuild, or
// the RecoilFader keys. Without a curve name the graph flag is dropped, so the fader keys take
// over.
void ZqSweepNode::readRecoilRamp(MDataBlock& block)
{
    ZqSweep& e = *engine;
    if (recoilGraphName.length() == 0)
        e.UseRecoilGraphFlag = false;
    if (e.UseRecoilGraphFlag) {
        e.recoilRamp.setFromAnimCurve(recoilGraphName);
        return;
    }
    faderPositions.clear();
    faderValues.clear();
    faderInterps.clear();
    MArrayDataHandle keys = block.inputArrayValue(RecoilFader);
    // Each key appends to all three lists, which keeps them the same length and in step. Keys are
    // passed on in element order and are not sorted by position here, while the checker receives
    // the logical index that names the key on the node.
    for (unsigned k = 0; k < keys.elementCount(); ++k, keys.next()) {
        MDataHandle key = keys.inputValue();
        const unsigned index = keys.elementIndex();
        faderPositions.append(static_cast<float>(
            inputs.element(RecoilFader_Position, index, key.child(RecoilFader_Position).asFloat(), 0.0)));
        faderValues.append(static_cast<float>(
            inputs.element(RecoilFader_FloatValue, index, key.child(RecoilFader_FloatValue).asFloat(), 0.0)));
        faderInterps.append(key.child(RecoilFader_interp).asShort());
    }
    faderBias = inputs.single(block, RecoilFaderInputBias);
    faderTimeSpan = block.inputValue(RecoilFaderTimeSpan).asTime();
    e.recoilRamp.setFromRamp(faderPositions, faderValues, faderInterps, faderBias, faderTimeSpan.value());
}

// Refills the existing models from this frame's data and refuses the frame when the path or
// profile no longer has the recorded shape. A path rebuilt with 8 CVs that arrives with 9 fails
// here on each frame until it has 8 again or the start frame rebuilds. The recorded numbers are
// not updated on failure.
MStatus ZqSweepNode::rebindModels(MDataBlock& block)
{
    const MObject node = thisMObject();
    if (!engineReady || !pathModel || !MPlug(node, InCurve).isConnected())
        return MS::kFailure;
    pathModel->readFromHandle(block.inputValue(InCurve));
    if (pathModel->pointCount() != pathCvCount || pathModel->degree != pathDegree)
        return MS::kFailure;
    if (!profileModel || !MPlug(node, InProfile).isConnected())
        return MS::kFailure;
    profileModel->readFromHandle(block.inputValue(InProfile));
    if (profileModel->pointCount() != profileCvCount || profileModel->degree != profileDegree)
        return MS::kFailure;
    // The segments' faces index the rings laid out at the rebuild: a profile of the same CV count
    // but another number of distinct points, or another closed or periodic form, would not fit them.
    if (ZqRail::profileFormOf(profileModel.get()) != profileForm)
        return MS::kFailure;

    // Data handles belong to the current evaluation's data block, so the output handles are
    // fetched anew. The mesh needs only its handle, as its content is made again in
    // writeOutputs().
    if (outCurveModel)
        outCurveModel->readFromHandle(block.outputValue(OutCurve));
    if (sweepMeshModel)
        sweepMeshModel->dataHandle = block.outputValue(OutMesh);

    // No null test is needed: engineReady, checked at the top, is true only if the rebuild found a
    // source model and the first target.
    sourceModel->readFromHandle(block.inputValue(SourceCG));
    MArrayDataHandle targets = block.inputArrayValue(TargetCG);
    for (unsigned i = 0; i < 3; ++i) {
        if (!targetConnected[i] || !targetModels[i])
            continue;
        // Jumps by logical index, matching the slots filled at the rebuild. A target that was
        // present then and has lost its element fails the whole frame, because the engine would
        // otherwise work with last frame's surface.
        if (!targets.jumpToElement(i))
            return MS::kFailure;
        targetModels[i]->readFromHandle(targets.inputValue());
    }
    // Each frame starts again from the current path, so the displacement of one frame is not added
    // to the next. The engine is then given the refilled models through the same calls as at the
    // rebuild.
    outCurveModel->copyFrom(*pathModel);
    pointEngineAtModels();
    return MS::kSuccess;
}

// Called only after rebindModels() has succeeded, since the engine works through the models lent
// there.
MStatus ZqSweepNode::updateEngine(MDataBlock&)
{
    engine->update(MTime(currentTime));
    return MS::kSuccess;
}

// Shared by the rebuild and the advance. The target transforms are set before the break test, the
// mesh is built after it, and the pieces are published once it is known whether they may leave. It
// also runs when inputs are missing, so each use of a model is guarded.
MStatus ZqSweepNode::writeOutputs(MDataBlock& block)
{
    ZqSweep& e = *engine;
    const MMatrix geometry = targetModels[0] ? inputs.matrixValue(TargetCG, "the transform of TargetCG[0]",
                                                                  targetModels[0]->geometryMatrix)
                                             : MMatrix();
    e.targetTransform = MTransformationMatrix(geometry);
    e.damageMatrix = inputs.matrix(block, DamageMatrix);
    // Maya multiplies row vectors from the left, so a point goes through the damage matrix first
    // and the target's transform second. Without a first target the geometry matrix is the
    // identity and the product is the damage matrix alone.
    e.damageTargetMatrix = e.damageMatrix * geometry;

    if (engineReady && e.SweepFlag && sweepMeshModel && profileModel) {
        e.breakTest();
        MObject mesh = sweepMeshModel->createWithUVs();
        // Once the segments' mesh has been refused, the empty mesh left when the last of them
        // broke off is no mesh of this sweep either: its pieces are the refused segments.
        const bool built = sweepMeshModel->status == MS::kSuccess &&
                           !(meshRefused && sweepMeshModel->polygonCount == 0);
        // Suppose one frame's mesh is refused and on the next the last segments break off: the
        // status is then success with 0 polygons, yet built stays false, so pieces stay withheld
        // and nothing is printed twice. Without an earlier refusal, the same empty mesh counts as
        // built and its pieces are released.
        if (built) {
            meshRefused = false;
        } else {
            // Nothing stands where the segments were: their bookkeeping and their pieces would
            // describe a mesh that does not exist.
            e.debrisData.clear();
            if (!meshRefused)
                std::fprintf(stderr,
                             "Sweep %s: no mesh could be built from the profile (%d distinct points) along the "
                             "path: %s; BakeInfo is not valid and no pieces are released until a mesh is built\n",
                             name().asChar(), static_cast<int>(e.profilePointCount),
                             sweepMeshModel->status.errorString().asChar());
            meshRefused = true;
        }
        block.outputValue(OutMesh).set(mesh);
        if (bakeData)
            bakeData->hasSlabMesh = built;
    } else if (bakeData) {
        bakeData->hasSlabMesh = false;
    }

    const MObject node = thisMObject();
    // Writes the derived half of each texture pair back to the node, so the user sees the length
    // that follows from the step, or the step that follows from the length. The driving attribute
    // is left as entered.
    if (e.OvTexUStepFlag)
        MPlug(node, TexULength).setValue(e.TexULength);
    else
        MPlug(node, TexUStep).setValue(e.TexUStep);
    if (e.OvTexVStepFlag)
        MPlug(node, TexVLength).setValue(e.TexVLength);
    else
        MPlug(node, TexVStep).setValue(e.TexVStep);

    publishDebrisAndBake(block);
    if (engineReady && outCurveModel)
        outCurveModel->createOutput();
    // Comes last, so the break test, the mesh and the published pieces all use the engine's state
    // before this frame is latched.
    e.latchFrame(MTime(currentTime));
    return MS::kSuccess;
}

// Refills the two shared objects from the engine and the mesh. Pieces are copied on every call,
// while the larger face and point lists are copied only when the mesh's write counters have moved.
void ZqSweepNode::publishDebrisAndBake(MDataBlock& block)
{
    if (newDebrisData) {
        // The pieces of this evaluation go straight into the one data object, with no snapshot
        // of them made and dropped on the way.
        newDebrisData->copyFrom(engine->debrisData);
        block.outputValue(NewDebris).set(newDebrisObject);
    }
    if (!bakeData)
        return;
    bakeData->pathSampleCount = engine->sampleCount;
    bakeData->profilePointCount = engine->profilePointCount;
    MVectorArray& normals = bakeData->slabNormals;
    if (sweepMeshModel) {
        // Copied again only when the mesh wrote its lists since the last copy (or the copies no
        // longer have the lengths they were given).
        const SweepMesh& mesh = *sweepMeshModel;
        const unsigned long long faces = mesh.faceListsWritten();
        // A count of 0 means the mesh has recorded no write, so the lists are copied to be sure.
        // rebuild() sets bakeFacesAt to 0 for the same reason: if the old mesh was copied at count
        // 3 and the new one also reached 3, lists of equal length would otherwise be taken as
        // current.
        if (faces == 0 || faces != bakeFacesAt || bakeData->slabFaceIds.length() != mesh.faceIds.length() ||
            bakeData->slabFaceVisible.length() != mesh.faceFlags.length() ||
            bakeData->slabFaceTypes.length() != mesh.faceTypes.length()) {
            bakeData->slabFaceIds = mesh.faceIds;
            bakeData->slabFaceVisible = mesh.faceFlags;
            bakeData->slabFaceTypes = mesh.faceTypes;
            bakeFacesAt = faces;
        }
        const unsigned long long points = mesh.referencePointsWritten();
        // Points have their own counter because they can change while the faces stay the same. The
        // normals are sized from the points, so their length is checked here too, and they are
        // reset to zero with each copy.
        if (points == 0 || points != bakePointsAt || bakeData->slabPoints.length() != mesh.referencePoints.length() ||
            normals.length() != mesh.referencePoints.length()) {
            bakeData->slabPoints = mesh.referencePoints;
            // Zeros written over the list in place: it keeps its storage from frame to frame.
            normals.setLength(bakeData->slabPoints.length());
            for (unsigned i = 0; i < normals.length(); ++i)
                normals[i] = MVector::zero;
            bakePointsAt = points;
        }
    } else {
        bakeData->slabFaceIds.clear();
        bakeData->slabFaceVisible.clear();
        bakeData->slabFaceTypes.clear();
        bakeData->slabPoints.clear();
        normals.clear();
        bakeFacesAt = bakePointsAt = 0;
    }
    block.outputValue(BakeInfo).set(bakeObject);
}
