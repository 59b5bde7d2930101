#include "rigid/solver/ZqRigidSolver.h"

#include "BuildConfig.h"
#include "foundation/DebrisSolverData.h"
#include "foundation/ZqConstraintData.h"
#include "physics/ZqEngineChoice.h"
#include "physics/ZqSolver.h"
#include "rigid/solver/EngineLeaves.h"

#include <maya/MArrayDataBuilder.h>
#include <maya/MArrayDataHandle.h>
#include <maya/MDataBlock.h>
#include <maya/MDistance.h>
#include <maya/MFnAttribute.h>
#include <maya/MFnPluginData.h>
#include <maya/MGlobal.h>
#include <maya/MPlug.h>
#include <maya/MPlugArray.h>
#include <maya/MPoint.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <new>

const MTypeId ZqRigidSolver::id(0x1073CA);
const char* const ZqRigidSolver::typeName = "ZqSolver";

namespace {

// What the settings may be. Sub-steps: at least one, and a bound on the work of one evaluation
// however far the time jumps. The longest step: positive, and at most a second.
const InputCheck::Range kSubStepRange{1.0, 1000.0};
const InputCheck::Range kTimeStepRange{0.00001, 1.0};
// A scale the engine can carry both ways: it and its inverse floats.
const InputCheck::Range kScaleRange{1.0 / 3.4e38, 3.4e38};
// Lengths and speeds handed to the engine: not negative, and within the engines' reach.
const InputCheck::Range kReachRange{0.0, SolverUnits::kReach};
// Friction scalings: not negative; the bounce threshold: a speed at most 0, within reach.
const InputCheck::Range kScalingRange{0.0, 3.4e38};
const InputCheck::Range kBounceRange{-SolverUnits::kReach, 0.0};

} // namespace

ZqRigidSolver::ZqRigidSolver() = default;

ZqRigidSolver::~ZqRigidSolver()
{
    tearDown();
}

void* ZqRigidSolver::creator()
{
    return new (std::nothrow) ZqRigidSolver;
}

MBoundingBox ZqRigidSolver::boundingBox() const
{
    const double zero = MDistance::uiToInternal(0.0);
    return MBoundingBox(MPoint(zero, zero, zero), MPoint(zero, zero, zero));
}

MStatus ZqRigidSolver::compute(const MPlug& plug, MDataBlock& block)
{
    fnNode.setObject(thisMObject());
    check.setNode(thisMObject());
    currentTime = block.inputValue(Time).asTime();
    double start = 0.0;
    // Without an answer the last start time known stands.
    if (MGlobal::executeCommand("playbackOptions -q -ast", start, false, false)) {
        startTime = start;
        haveStartTime = true;
    }

    if (!blockOutputs(block)) {
        // Pulls the DebrisSolvers before anything below reads their pools.
        block.inputArrayValue(DebrisNodeInfo);
        resetEvaluation = resetPending_ || (haveStartTime && currentTime.value() == startTime);
        if (resetEvaluation)
            reset(block);
        else
            dropStalePieceBodies();

        updateExternalBodies(block);
        applyBodyInputs(block);
        writeFieldOutputs(block);
        applyFieldForces(block);
        updateConstraints(block);
        step(block);
        writeDebrisOutputs(block);
        writeBodyOutputs(block);
        addDebrisPieces();
        // No pool of another node is kept past the evaluation.
        for (DebrisSource& source : debrisSources)
            source = DebrisSource();
    }

    block.outputArrayValue(DebrisEmitInfo).setAllClean();
    block.outputArrayValue(OutDetailInfo).setAllClean();
    status = block.setClean(plug);
    if (!status) {
        status.perror("Error in cleaning outSurface plug: ");
        return status;
    }
    return MS::kSuccess;
}

namespace {

void deactivate(DebrisSolverData& data)
{
    data.active = false;
}

void deactivate(ZqRigidBodyData& data)
{
    data.valid = false;
}

// Gives every element the output array holds a new data object of the type whose active flag is
// false.
template <typename Data>
void emptyOutputs(MDataBlock& block, const MObject& attribute)
{
    MArrayDataHandle array = block.outputArrayValue(attribute);
    MArrayDataBuilder builder = array.builder();
    const unsigned count = array.elementCount();
    for (unsigned i = 0; i < count; ++i) {
        array.jumpToArrayElement(i);
        const unsigned index = array.elementIndex();
        MFnPluginData fn;
        MObject object = fn.create(Data::id);
        if (auto* data = static_cast<Data*>(fn.data()))
            deactivate(*data);
        builder.addElement(index).set(object);
    }
    array.set(builder);
    array.setAllClean();
}

} // namespace

bool ZqRigidSolver::blockOutputs(MDataBlock& block)
{
    if (!block.inputValue(BlockFlag).asBool())
        return false;
    emptyOutputs<DebrisSolverData>(block, DebrisEmitInfo);
    emptyOutputs<ZqRigidBodyData>(block, OutDetailInfo);
    return true;
}

void ZqRigidSolver::collectLinks(MArrayDataHandle array, const MObject& attribute, const MObject* partner,
                                 MIntArray& indices, MIntArray* partnerConnected)
{
    indices.clear();
    if (partnerConnected)
        partnerConnected->clear();
    const MPlug plug(thisMObject(), attribute);
    const MPlug partnerPlug = partner ? MPlug(thisMObject(), *partner) : MPlug();
    // The count is read again after each element: the array may change while it is walked.
    for (unsigned i = 0; i < array.elementCount(); ++i) {
        array.jumpToArrayElement(i);
        const unsigned index = array.elementIndex();
        if (!plug.elementByLogicalIndex(index).isConnected())
            continue;
        indices.append(static_cast<int>(index));
        if (partnerConnected)
            partnerConnected->append(partnerPlug.elementByLogicalIndex(index).isConnected() ? 1 : 0);
    }
}

void ZqRigidSolver::say(const std::string& text) const
{
    MGlobal::displayWarning(MString(("ZqSolver " + std::string(fnNode.name().asChar()) + ": " + text).c_str()));
}

MString ZqRigidSolver::sourceNodeName(const MObject& attribute, unsigned index) const
{
    MPlugArray sources;
    MPlug(thisMObject(), attribute).elementByLogicalIndex(index).connectedTo(sources, true, false);
    if (sources.length() == 0)
        return MString();
    const MPlug source = sources[0];
    MFnDependencyNode feeding(source.node());
    // A glue solver hands on, element for element, what feeds its InDetailInfo.
    if (source.isElement() && MFnAttribute(source.attribute()).name() == "OutDetailInfo") {
        MStatus found;
        const MPlug in = feeding.findPlug("InDetailInfo", &found);
        MPlugArray upstream;
        if (found && in.elementByLogicalIndex(source.logicalIndex()).connectedTo(upstream, true, false) &&
            upstream.length() > 0)
            return MFnDependencyNode(upstream[0].node()).name();
    }
    return feeding.name();
}

MStatus ZqRigidSolver::reset(MDataBlock& block)
{
    framesPerSecond = MTime(1.0, MTime::kSeconds).as(MTime::uiUnit());

    // Debris links: every connected DebrisEmitInfo element, and whether its DebrisNodeInfo
    // partner is connected.
    collectLinks(block.outputArrayValue(DebrisEmitInfo), DebrisEmitInfo, &DebrisNodeInfo, debrisLinks,
                 &debrisInputConnected);
    debrisSources.assign(debrisLinks.length(), DebrisSource());
    // Each scene publishes new objects; within it each link refills its own.
    debrisOutputs.assign(debrisLinks.length(), PublishedDebris());
    refusedFieldLinks.clear();

    const SaidRefusals saidOfColliders = saidRefusals(externals_);
    const SaidRefusals saidOfBodies = saidRefusals(bodies_);
    createScene(block);
    buildExternalBodies(block, saidOfColliders);
    buildBodies(block, saidOfBodies);
    indexBodiesById();
    buildConstraints(block);
    resetPending_ = false;
    return MS::kSuccess;
}

float ZqRigidSolver::timeDelta()
{
    const float now = static_cast<float>(currentTime.as(MTime::kSeconds));
    float dt = now - previousTime;
    previousTime = now;
    return dt < 0.0f ? 0.0f : dt;
}

void ZqRigidSolver::step(MDataBlock& block)
{
    const float dt = timeDelta();
    // Read whole: a count past 16 bits must not wrap into a negative or zero sub-step limit. The
    // sub-steps one evaluation takes are bounded, however far the time jumps.
    const int maxSubSteps = static_cast<int>(
        check.value(MaxSubSteps, block.inputValue(MaxSubSteps).asInt(), 8.0, kSubStepRange));
    // A step longer than a second is no step a simulation takes: beyond it the bodies stand
    // still until that much time has gone by.
    const float maxTimeStep = check.single(block, MaxTimeStep, kTimeStepRange);
    if (scene_)
        scene_->simulate(dt, maxSubSteps, maxTimeStep);
    keptVisualizeFlag = block.inputValue(VisualizeFlag).asBool();
}

// Scene ------------------------------------------------------------------------------------

void ZqRigidSolver::tearDown()
{
    // Bodies first: each takes itself out of the scene's world, which must still exist.
    bodies_.clear();
    externals_.clear();
    deletePieceBodies();
    if (scene_) {
        scene_->release();
        scene_.reset();
    }
}

void ZqRigidSolver::createScene(MDataBlock& block)
{
    tearDown();
    std::string fallback;
    engine_ = static_cast<std::int16_t>(ZqEngineChoice::resolve(block.inputValue(SolverOption).asInt(), &fallback));
    if (!fallback.empty())
        say(fallback);
    if (engine_ == ZqScene::kPhysx)
        createPhysxScene(block);
    else
        createBulletScene(block);
}

void ZqRigidSolver::setSceneGravity(MDataBlock& block)
{
    Zq::ZqVector<float> gravity = defaultGravity;
    if (block.inputValue(GravityFlag).asBool()) {
        const float3& read = block.inputValue(Gravity).asFloat3();
        const MVector g = check.namedTriple(fnNode, "Gravity", MVector(read[0], read[1], read[2]), MVector());
        gravity = Zq::ZqVector<float>(static_cast<float>(g.x), static_cast<float>(g.y), static_cast<float>(g.z), 1.0f);
    }
    scene_->setGravity(gravity);
    timeDelta();
}

void ZqRigidSolver::takeSolverScale(MDataBlock& block)
{
    // Every length crosses into the engine times the scale and comes back divided by it, in
    // float: a scale that float cannot carry both ways would turn every body into infinities.
    const double scale = check.real(block, SolverScale, kScaleRange);
    units.scale = SolverUnits::usable(scale) ? scale : 1.0;
}

void ZqRigidSolver::createBulletScene(MDataBlock& block)
{
    takeSolverScale(block);
    scene_ = EngineLeaves::newScene(ZqScene::kBullet);
    if (scene_)
        setSceneGravity(block);
}

void ZqRigidSolver::createPhysxScene(MDataBlock& block)
{
#if KOLVEX_WITH_PHYSX
    takeSolverScale(block);
    const float s = units.factor();
    // Lengths and speeds the engine takes times the scale: each within the engines' reach.
    physxSolver->setParameter(1, s * check.single(block, DefaultSkinWidth, kReachRange));
    physxSolver->setParameter(8, block.inputValue(ContinuousCDFlag).asBool() ? 1.0f : 0.0f);
    applyPhysxParameters(block);
    if (block.inputValue(SleepFlag).asBool()) {
        // Squared for the engine: a speed within reach stays a float.
        const float linear = check.single(block, SleepLinearVel, kReachRange);
        const float angular = check.single(block, SleepAngularVel, kReachRange);
        physxSolver->setParameter(2, linear * linear);
        physxSolver->setParameter(3, angular * angular);
    }
    physxSolver->setParameter(6, check.single(block, StaticFrictionScaling, kScalingRange));
    physxSolver->setParameter(5, check.single(block, DynamicFrictionScaling, kScalingRange));
    physxSolver->setParameter(4, s * check.single(block, BounceThreshold, kBounceRange));
    scene_ = EngineLeaves::newScene(ZqScene::kPhysx);
    if (!scene_)
        return;
    scene_->groundPlane = block.inputValue(GroundPlaneFlag).asBool();
    scene_->initialize();
    setSceneGravity(block);
#else
    createBulletScene(block);
#endif
}

void ZqRigidSolver::applyPhysxParameters(MDataBlock& block)
{
#if KOLVEX_WITH_PHYSX
    // Switch (index into the visualisation table) and the engine parameter it sets.
    static const int kRead[][2] = {{0, 10},  {1, 11},  {2, 12},  {3, 13},  {4, 14},  {12, 22}, {17, 27},
                                   {18, 28}, {19, 29}, {23, 33}, {24, 34}, {25, 35}, {26, 36}, {27, 37},
                                   {28, 38}, {29, 39}, {30, 40}, {31, 41}, {32, 42}, {33, 43}, {34, 45},
                                   {36, 47}, {37, 48}, {38, 49}, {41, 68}};
    physxSolver->setParameter(9, static_cast<float>(check.single(block, VisualizeScale, kReachRange) * units.scale));
    for (const auto& entry : kRead)
        physxSolver->setParameter(entry[1], block.inputValue(Visualization[entry[0]]).asBool() ? 1.0f : 0.0f);
#else
    (void)block;
#endif
}

// Constraints ------------------------------------------------------------------------------

void ZqRigidSolver::buildConstraints(MDataBlock& block)
{
    MArrayDataHandle array = block.inputArrayValue(ConstraintInfo);
    collectLinks(array, ConstraintInfo, nullptr, constraintLinks, nullptr);
    for (unsigned k = 0; k < constraintLinks.length(); ++k) {
        if (!array.jumpToElement(static_cast<unsigned>(constraintLinks[k])))
            continue;
        const auto* data = dynamic_cast<const ZqConstraintData*>(array.inputValue().asPluginData());
        if (!data || !data->active)
            continue;
        // The glued bodies are searched first; the external table decides only for an id
        // that no glued body carries.
        auto locate = [this](std::int32_t bodyId) -> ZqExternalActor* {
            int at = bodies_.find(bodyId);
            if (at >= 0)
                return &bodies_[static_cast<std::size_t>(at)];
            at = externals_.find(bodyId);
            return at >= 0 ? &externals_[static_cast<std::size_t>(at)] : nullptr;
        };
        ZqExternalActor* a = locate(data->bodyIdA);
        ZqExternalActor* b = locate(data->bodyIdB);
        if (!a || !b || !a->valid || !b->valid)
            continue;
        for (auto [record, mode] : {std::pair{a, data->breakModeA}, std::pair{b, data->breakModeB}}) {
            if (mode != 2)
                continue;
            record->actor->clearKinematic();
            record->woken = true;
        }
    }
}

void ZqRigidSolver::updateConstraints(MDataBlock& block)
{
    // Reading the array is what makes the connected sources evaluate; nothing else changes.
    MArrayDataHandle array = block.inputArrayValue(ConstraintInfo);
    for (unsigned i = 0; i < array.elementCount(); ++i) {
        array.jumpToArrayElement(i);
        array.inputValue();
    }
}
