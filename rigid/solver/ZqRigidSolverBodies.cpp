// The solver's rigid bodies and glued pieces: made at each reset, fed before each step and
// published after it.
#include "rigid/solver/ZqRigidSolver.h"

#include "rigid/solver/BodyMotion.h"
#include "rigid/solver/EngineLeaves.h"

#include <maya/MArrayDataBuilder.h>
#include <maya/MArrayDataHandle.h>
#include <maya/MDataBlock.h>
#include <maya/MDataHandle.h>
#include <maya/MFnPluginData.h>
#include <maya/MPlug.h>
#include <maya/MSpace.h>
#include <maya/MTransformationMatrix.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>

namespace {

// The data on an array element, when it is RigidBodyData.
const ZqRigidBodyData* rigidBodyData(MArrayDataHandle& array, unsigned index)
{
    if (!array.jumpToElement(index))
        return nullptr;
    return dynamic_cast<const ZqRigidBodyData*>(array.inputValue().asPluginData());
}

std::string numberText(double v)
{
    char text[32];
    std::snprintf(text, sizeof text, "%g", v);
    return text;
}

// Why a body's values cannot go to the engine, naming the ZqRigidBody attribute each comes
// from: the first value refused, or nothing while every value is one the engine can use.
class BodyCheck
{
public:
    explicit BodyCheck(const SolverUnits& units) : units(units) {}

    bool passed() const { return why.empty(); }
    // Refused with `text` unless `usable`.
    void holds(bool usable, const char* text)
    {
        if (why.empty() && !usable)
            why = text;
    }
    const std::string& reason() const { return why; }

    // A setting the engine takes as a float.
    void number(const char* name, double v)
    {
        if (!why.empty())
            return;
        if (!std::isfinite(v))
            why = std::string(name) + " " + numberText(v) + " is not a finite number";
        else if (!fitsFloat(v))
            why = std::string(name) + " " + numberText(v) + " is beyond what a float holds";
    }
    void numbers(const char* name, double x, double y, double z)
    {
        for (double v : {x, y, z})
            number(name, v);
    }
    // A length or a position: within the engines' reach once in their units.
    void length(const char* name, double v)
    {
        number(name, v);
        if (why.empty() && !units.withinReach(v, 0.0, 0.0))
            why = std::string(name) + " " + numberText(v) + " is beyond the " + numberText(SolverUnits::kReach) +
                  " units the engines simulate" +
                  (units.scale == 1.0 ? std::string() : " at SolverScale " + numberText(units.scale));
    }
    void lengths(const char* name, double x, double y, double z)
    {
        for (double v : {x, y, z})
            length(name, v);
    }
    // A pose: its axes floats that span a volume (a shape scaled to nothing has none, and the
    // engines turn such a pose into numbers that are not finite), its position within reach.
    template <typename Matrix>
    void pose(const char* name, const Matrix& m, const char* positionName = nullptr)
    {
        for (unsigned r = 0; r < 4 && why.empty(); ++r)
            for (unsigned c = 0; c < 4; ++c)
                if (!fitsFloat(m(r, c))) {
                    why = std::string(name) + (std::isfinite(m(r, c)) ? " holds a number beyond what a float holds"
                                                                       : " is not a finite number");
                    break;
                }
        if (!why.empty())
            return;
        const double volume = m(0, 0) * (m(1, 1) * m(2, 2) - m(1, 2) * m(2, 1)) -
                              m(0, 1) * (m(1, 0) * m(2, 2) - m(1, 2) * m(2, 0)) +
                              m(0, 2) * (m(1, 0) * m(2, 1) - m(1, 1) * m(2, 0));
        if (!(std::fabs(volume) > kFlattest)) {
            why = std::string(name) + " has no volume: it is scaled to 0 along some axis";
            return;
        }
        lengths(positionName ? positionName : name, m(3, 0), m(3, 1), m(3, 2));
    }

private:
    // The smallest volume a unit of the pose's axes may keep: below it, an axis scaled so near
    // to nothing that the engines' inertia and bounds of the shape are no longer numbers.
    static constexpr double kFlattest = 1e-18;

    const SolverUnits& units;
    std::string why;
};

// What a body's creation hands to the engine, in engine units.
std::string creationRefusal(const ZqRigidBodyData& d, const SolverUnits& units)
{
    BodyCheck check(units);
    check.pose("GeometryMatrix", d.geometryMatrix);
    check.pose("StandInRotate", d.standInMatrix, "StandInTranslate");
    check.pose("CMassLocalRot", d.centreOfMassPose, "CMassLocalPos");
    check.lengths("StandInBoxDimX", d.boxDimensions.x, 0.0, 0.0);
    check.lengths("StandInBoxDimY", d.boxDimensions.y, 0.0, 0.0);
    check.lengths("StandInBoxDimZ", d.boxDimensions.z, 0.0, 0.0);
    check.length("StandInSphereRadius", d.sphereRadius);
    check.length("StandInCapsuleRadius", d.capsuleRadius);
    check.length("StandInCapsuleHeight", d.capsuleHeight);
    check.length("HeightFieldExtent", d.heightFieldExtent);
    check.number("Density", d.density);
    check.number("Bounciness", d.bounciness);
    check.number("StaticFriction", d.staticFriction);
    check.number("DynamicFriction", d.dynamicFriction);
    for (std::uint64_t i = 0; i < d.hulls.length() && check.passed(); ++i) {
        const ZqHullActorModel& model = d.hulls.at(i);
        for (std::uint64_t k = 0; k < model.points.length() && check.passed(); ++k) {
            const Zq::ZqBasePoint<float>& p = model.points.at(k);
            check.lengths("GeometryShape", p.x(), p.y(), p.z());
            check.number("GeometryShape", p.w());
        }
    }
    return check.reason();
}

// What an evaluation hands to the engine, in engine units.
std::string frameRefusal(const ZqRigidBodyData& d, const SolverUnits& units)
{
    BodyCheck check(units);
    check.pose("GeometryMatrix", d.geometryMatrix);
    // The pivot matrix is the geometry's matrix moved by the pivot: with the matrix usable,
    // only the pivot can spoil it.
    check.holds(fitsFloat(d.pivotMatrix), "GeometryShapeRotPivot is not a finite number");
    // The frame and motion of the surface the piece is glued to, from its glue solver.
    check.holds(fitsFloat(d.glueFrame), "glue frame is not a finite number");
    check.holds(units.lengthFits(d.glueVelocity), "glue velocity is not a finite number the engine holds");
    check.numbers("glue angular velocity", d.glueAngularVelocity.x, d.glueAngularVelocity.y,
                  d.glueAngularVelocity.z);
    check.number("InheritLocalMotion", d.inheritLocalMotion);
    check.number("InheritedRotation", d.inheritedRotation);
    check.number("LinearDamping", d.linearDamping);
    check.number("AngularDamping", d.angularDamping);
    check.number("MaxAngularVelocity", d.maxAngularVelocity);
    check.number("MaxLinearVelocity", d.maxLinearVelocity);
    check.number("Bounciness", d.bounciness);
    check.number("StaticFriction", d.staticFriction);
    check.number("DynamicFriction", d.dynamicFriction);
    check.numbers("Force", d.force.x, d.force.y, d.force.z);
    check.numbers("ForcePos", d.forcePosition.x, d.forcePosition.y, d.forcePosition.z);
    check.numbers("Torque", d.torque.x, d.torque.y, d.torque.z);
    check.numbers("SnapForce", d.snapForce.x, d.snapForce.y, d.snapForce.z);
    check.numbers("SnapForcePos", d.snapForcePosition.x, d.snapForcePosition.y, d.snapForcePosition.z);
    check.numbers("SnapTorque", d.snapTorque.x, d.snapTorque.y, d.snapTorque.z);
    return check.reason();
}

// How the messages name a body: by the node it stands for, or by its number without one.
std::string bodyText(const ZqExternalActor& record)
{
    if (record.node.length() > 0)
        return record.node.asChar();
    return "body " + std::to_string(record.bodyId);
}

// A new record's memory of what was said of its body, given its name and id.
void carryRefusal(ZqExternalActor& record, const ZqRigidBodyData* data,
                  const std::map<std::string, std::string>& said)
{
    if (data)
        record.bodyId = data->bodyId;
    const auto found = said.find(bodyText(record));
    if (found != said.end())
        record.refusalSaid = found->second;
}

// The stand-in size attribute that leaves the shape without a volume, for the message: the
// engines that refuse a shape refuse one of no extent.
std::string emptySizeText(const ZqRigidBodyData& d)
{
    struct Size {
        const char* attribute;
        float value;
    };
    const Size box[] = {{"StandInBoxDimX", d.boxDimensions.x},
                        {"StandInBoxDimY", d.boxDimensions.y},
                        {"StandInBoxDimZ", d.boxDimensions.z}};
    const Size sphere[] = {{"StandInSphereRadius", d.sphereRadius}};
    const Size capsule[] = {{"StandInCapsuleRadius", d.capsuleRadius}, {"StandInCapsuleHeight", d.capsuleHeight}};
    const Size* first = box;
    std::size_t count = 3;
    if (d.standInOption == 3) {
        first = sphere;
        count = 1;
    } else if (d.standInOption == 4) {
        first = capsule;
        count = 2;
    }
    for (std::size_t i = 0; i < count; ++i)
        if (!(first[i].value > 0.0f)) {
            char value[32];
            std::snprintf(value, sizeof value, "%g", static_cast<double>(first[i].value));
            return std::string(" (") + first[i].attribute + " " + value + ")";
        }
    return std::string();
}

// What a sphere or capsule stand-in weighs in the engine's units; every other shape falls back
// on its box when the engine cannot take it, so it is weighed as that box.
float standInWeight(const ZqRigidBodyData& d, const SolverUnits& units)
{
    const float s = units.factor();
    switch (d.standInOption) {
    case 3:
        return d.density * ZqSphereActor::volume(s * d.sphereRadius);
    case 4:
        return d.density * ZqCapsuleActor::volume(s * d.capsuleRadius, s * d.capsuleHeight);
    default:
        return d.density * ZqBoxActor::volume(units.toEngineVector(
                               Zq::ZqVector<float>(d.boxDimensions.x, d.boxDimensions.y, d.boxDimensions.z, 1.0f)));
    }
}

// Why a stand-in the engine could not take was refused, for the message: the size that leaves
// it without volume, or else the density (at the solver's scale) that weighs more than the
// engines carry.
std::string refusalCause(const ZqRigidBodyData& d, const SolverUnits& units)
{
    std::string cause = emptySizeText(d);
    if (!cause.empty() || EngineLeaves::carriesWeight(d.density, standInWeight(d, units)))
        return cause;
    char text[64];
    if (units.factor() == 1.0f)
        std::snprintf(text, sizeof text, " (Density %g)", static_cast<double>(d.density));
    else
        std::snprintf(text, sizeof text, " (Density %g at SolverScale %g)", static_cast<double>(d.density),
                      static_cast<double>(units.factor()));
    return text;
}

Zq::ZqVector<float> vector(const MFloatVector& v, float w = 0.0f)
{
    return Zq::ZqVector<float>(v.x, v.y, v.z, w);
}

Zq::ZqVector<float> point(const MFloatPoint& p)
{
    return Zq::ZqVector<float>(p.x, p.y, p.z, p.w);
}

} // namespace

// Creation -----------------------------------------------------------------------------------

ZqRigidSolver::SaidRefusals ZqRigidSolver::saidRefusals(const ZqBodyTable& table)
{
    SaidRefusals said;
    for (std::size_t i = 0; i < table.size(); ++i)
        if (!table[i].refusalSaid.empty())
            said[bodyText(table[i])] = table[i].refusalSaid;
    return said;
}

void ZqRigidSolver::buildExternalBodies(MDataBlock& block, const SaidRefusals& said)
{
    MArrayDataHandle array = block.inputArrayValue(ExtRigidBodyInfo);
    collectLinks(array, ExtRigidBodyInfo, nullptr, externalLinks, nullptr);
    externals_.resize(externalLinks.length());
    for (unsigned i = 0; i < externalLinks.length(); ++i) {
        const ZqRigidBodyData* data = rigidBodyData(array, static_cast<unsigned>(externalLinks[i]));
        externals_[i].valid = false;
        externals_[i].node = sourceNodeName(ExtRigidBodyInfo, static_cast<unsigned>(externalLinks[i]));
        carryRefusal(externals_[i], data, said);
        if (data && data->valid)
            createBodyActor(externals_[i], *data, true);
    }
}

void ZqRigidSolver::buildBodies(MDataBlock& block, const SaidRefusals& said)
{
    collectLinks(block.outputArrayValue(OutDetailInfo), OutDetailInfo, &InDetailInfo, bodyLinks,
                 &bodyInputConnected);
    bodies_.resize(bodyLinks.length());
    MArrayDataHandle input = block.inputArrayValue(InDetailInfo);
    for (unsigned i = 0; i < bodyLinks.length(); ++i) {
        ZqExternalActor& record = bodies_[i];
        record.valid = false;
        if (bodyInputConnected[i] == 0)
            continue;
        record.node = sourceNodeName(InDetailInfo, static_cast<unsigned>(bodyLinks[i]));
        const ZqRigidBodyData* data = rigidBodyData(input, static_cast<unsigned>(bodyLinks[i]));
        carryRefusal(record, data, said);
        if (data && data->valid) {
            record.woken = false;
            createBodyActor(record, *data, false);
        }
    }
}

void ZqRigidSolver::createBodyActor(ZqExternalActor& record, const ZqRigidBodyData& data, bool isStatic)
{
    record.bodyId = data.bodyId;
    record.valid = false;
    if (!scene_)
        return;
    const std::string refusal = creationRefusal(data, units);
    if (!refusal.empty()) {
        refuseBody(record, ": its " + refusal);
        return;
    }
    if (!EngineLeaves::available(engine_))
        engine_ = ZqScene::kBullet;

    // The input object belongs upstream: the static flag goes into the creation record only.
    ZqActorDesc desc;
    desc.scene = scene_.get();
    // The shape's offset within the body is a length like every other: it scales with them.
    desc.pose = units.enginePose(data.standInMatrix);
    desc.density = data.density;
    desc.restitution = data.bounciness;
    desc.staticFriction = data.staticFriction;
    desc.dynamicFriction = data.dynamicFriction;
    desc.isStatic = isStatic;

    const float s = units.factor();
    OwnedBody<> actor;
    switch (data.standInOption) {
    case 1:
    case 8:
        actor = createHeightFieldBody(data, desc);
        break;
    case 2:
        actor = createBoxBody(data, desc);
        break;
    case 3:
        if (!EngineLeaves::carriesWeight(desc.density, standInWeight(data, units)))
            break;
        if (auto sphere = EngineLeaves::newSphere(engine_)) {
            sphere->create(desc, s * data.sphereRadius);
            actor = std::move(sphere);
        }
        break;
    case 4:
        if (!EngineLeaves::carriesWeight(desc.density, standInWeight(data, units)))
            break;
        if (auto capsule = EngineLeaves::newCapsule(engine_)) {
            capsule->create(desc, s * data.capsuleRadius, s * data.capsuleHeight);
            actor = std::move(capsule);
        }
        break;
    default:
        desc.smoothMeshCollision = data.smoothMeshCollision;
        actor = createHullBody(data, desc);
        break;
    }
    // A shape the engine would not take leaves the record out of the simulation, said once per
    // body; a terrain body without its model has no shape to offer.
    if (!actor || !EngineLeaves::hasEngineBody(*actor)) {
        if (actor || (data.standInOption != 1 && data.standInOption != 8))
            refuseBody(record, " by the engine: no body could be made of its shape" + refusalCause(data, units));
        return;
    }

    actor->setSolverIterations(static_cast<std::uint32_t>(std::max(0, data.solverIterations)));
    actor->setKinematic();
    actor->setUserData(this);
    const Zq::ZqMatrix<float> pose = units.enginePose(data.geometryMatrix);
    actor->setGlobalPose(pose);
    record.lastPose = pose;
    record.actor = std::move(actor);
    record.valid = true;
    if (data.centreOfMassFlag)
        record.actor->setCMassOffsetLocalPose(units.toEnginePose(SolverUnits::toZqMatrix(data.centreOfMassPose)));
}

OwnedBody<> ZqRigidSolver::createBoxBody(const ZqRigidBodyData& data, const ZqActorDesc& desc)
{
    if (!EngineLeaves::carriesWeight(desc.density, standInWeight(data, units)))
        return nullptr;
    OwnedBody<ZqBoxActor> box = EngineLeaves::newBox(engine_);
    if (!box)
        return nullptr;
    box->create(desc, units.toEngineVector(vector(data.boxDimensions, 1.0f)));
    return box;
}

ZqHullActorModel ZqRigidSolver::engineModel(const ZqHullActorModel& model) const
{
    ZqHullActorModel scaled = model;
    if (!scaled.valid)
        return scaled;
    for (std::uint64_t i = 0; i < scaled.points.length(); ++i) {
        Zq::ZqBasePoint<float>& p = scaled.points.at(i);
        const Zq::ZqVector<float> v = units.toEngineVector(Zq::toVector(p));
        p.x() = v.x();
        p.y() = v.y();
        p.z() = v.z();
        p.w() = 1.0f;
    }
    return scaled;
}

OwnedBody<> ZqRigidSolver::createHullBody(const ZqRigidBodyData& data, const ZqActorDesc& desc)
{
    // A copy in engine units: the data object keeps its own points for the next reset.
    Zq::ZqArray<ZqHullActorModel, ZqHullActorModel> models;
    for (std::uint64_t i = 0; i < data.hulls.length(); ++i)
        models.append(engineModel(data.hulls.at(i)));
    OwnedBody<ZqHullActor> hull = EngineLeaves::newHull(engine_);
    // A hull the engine gives no weight it can move is a refused hull too (a collider takes none).
    if (hull && hull->createMulti(desc, models) &&
        (desc.isStatic || EngineLeaves::carriesWeight(desc.density, hull->getMass()))) {
        Zq::ZqVector<float> zero;
        hull->setLinearVelocity(zero);
        hull->setAngularVelocity(zero);
        hull->setLinearMomentum(zero);
        hull->setAngularMomentum(zero);
        return hull;
    }
    hull.reset();
    return createBoxBody(data, desc);
}

OwnedBody<> ZqRigidSolver::createHeightFieldBody(const ZqRigidBodyData& data, const ZqActorDesc& desc)
{
    if (data.hulls.length() == 0 || !data.hulls.at(0).valid)
        return nullptr;
    const ZqHullActorModel model = engineModel(data.hulls.at(0));
    OwnedBody<ZqHeightFieldActor> field = EngineLeaves::newHeightField(engine_);
    if (field && field->create(desc, model, static_cast<std::uint16_t>(data.heightFieldAxis),
                               units.factor() * data.heightFieldExtent))
        return field;
    field.reset();
    return createBoxBody(data, desc);
}

void ZqRigidSolver::indexBodiesById()
{
    bodies_.indexById();
    externals_.indexById();
}

void ZqRigidSolver::refuseBody(ZqExternalActor& record, const std::string& words) const
{
    if (record.refusalSaid == words)
        return;
    record.refusalSaid = words;
    say(bodyText(record) + " refused" + words);
}

// Each evaluation ------------------------------------------------------------------------------

const ZqRigidBodyData* ZqRigidSolver::frameInput(ZqExternalActor& record, MArrayDataHandle& array,
                                                const MPlug& plug, int index, bool isStatic)
{
    record.inputTaken = false;
    const bool linked = plug.elementByLogicalIndex(static_cast<unsigned>(index)).isConnected();
    // A record whose input went is out while it is gone, and so is its body: left in the scene,
    // it would go on as an invisible collider that others land on. When the link comes back (the
    // deletion of its glue solver undone, say), the body is made again where its input is now.
    if (record.inputLost && linked) {
        const ZqRigidBodyData* data = rigidBodyData(array, static_cast<unsigned>(index));
        if (!data || !data->valid)
            return nullptr;
        record.inputLost = false;
        record.woken = false;
        createBodyActor(record, *data, isStatic);
    }
    if (!record.valid)
        return nullptr;
    if (!linked) {
        record.valid = false;
        record.inputLost = true;
        record.actor.reset();
        return nullptr;
    }
    const ZqRigidBodyData* data = rigidBodyData(array, static_cast<unsigned>(index));
    if (!data || !data->valid)
        return nullptr;
    const std::string refusal = frameRefusal(*data, units);
    record.inputTaken = refusal.empty();
    if (refusal.empty()) {
        record.refusalSaid.clear();
        return data;
    }
    refuseBody(record, ": its " + refusal);
    return nullptr;
}

void ZqRigidSolver::updateExternalBodies(MDataBlock& block)
{
    MArrayDataHandle array = block.inputArrayValue(ExtRigidBodyInfo);
    const MPlug plug(thisMObject(), ExtRigidBodyInfo);
    for (std::size_t i = 0; i < externals_.size(); ++i) {
        ZqExternalActor& record = externals_[i];
        const ZqRigidBodyData* data = frameInput(record, array, plug, externalLinks[static_cast<unsigned>(i)], true);
        if (!data)
            continue;
        ZqActor& actor = *record.actor;
        // Every evaluation, moved or not: a collider that something else moved (a constraint
        // that released it) goes back to its animation.
        actor.moveGlobalPose(units.enginePose(data->geometryMatrix));
        if (data->enabled)
            actor.clearActorFlag(ZqActor::kCollisionsOff);
        else
            actor.raiseActorFlag(ZqActor::kCollisionsOff);
        actor.setRestitution(data->bounciness);
        actor.setStaticFriction(data->staticFriction);
        actor.setDynamicFriction(data->dynamicFriction);
    }
}

void ZqRigidSolver::releaseBody(ZqExternalActor& record, const ZqRigidBodyData& data)
{
    ZqActor& actor = *record.actor;
    const bool physx = actor.engineId() == ZqScene::kPhysx;
    actor.clearKinematic();
    record.currentMaxAngularVelocity = 100.0f;
    record.ramping = true;

    const Zq::ZqMatrix<float> pose = physx ? actor.getGlobalPose() : units.enginePose(data.geometryMatrix);
    actor.setLinearVelocity(BodyMotion::releaseLinearVelocity(pose, record.lastPose, framesPerSecond,
                                                              data.inheritLocalMotion, data.glueVelocity,
                                                              units.factor()));
    actor.setAngularVelocity(BodyMotion::releaseAngularVelocity(pose, record.lastPose, framesPerSecond,
                                                                data.inheritedRotation, data.glueAngularVelocity));
    record.woken = true;

    const int kind = physx ? data.snapForceOption : data.btSnapForceOption;
    const int mode = physx ? data.snapForceMode : data.btSnapForceMode;
    const int torqueMode = physx ? data.snapTorqueMode : data.btSnapTorqueMode;
    actor.addForce(kind, mode, vector(data.snapForce), point(data.snapForcePosition));
    actor.addTorque(data.snapTorqueOption, torqueMode, vector(data.snapTorque));
}

void ZqRigidSolver::applyBodyInputs(MDataBlock& block)
{
    MArrayDataHandle array = block.inputArrayValue(InDetailInfo);
    const MPlug plug(thisMObject(), InDetailInfo);
    for (std::size_t i = 0; i < bodies_.size(); ++i) {
        ZqExternalActor& record = bodies_[i];
        const ZqRigidBodyData* data = frameInput(record, array, plug, bodyLinks[static_cast<unsigned>(i)], false);
        if (!data)
            continue;
        ZqActor& actor = *record.actor;
        const bool physx = actor.engineId() == ZqScene::kPhysx;

        if (data->state == 0 && !record.woken)
            actor.moveGlobalPose(units.enginePose(data->geometryMatrix));
        if (data->state == 1 && !record.woken)
            releaseBody(record, *data);

        actor.setAngularDamping(data->angularDamping);
        actor.setLinearDamping(data->linearDamping);
        if (record.ramping)
            actor.setMaxAngularVelocity(BodyMotion::rampMaxAngularVelocity(
                record.ramping, record.currentMaxAngularVelocity, data->maxAngularVelocity));
        else
            actor.setMaxAngularVelocity(data->maxAngularVelocity);

        if (data->collision)
            actor.clearActorFlag(ZqActor::kCollisionsOff);
        else
            actor.raiseActorFlag(ZqActor::kCollisionsOff);
        if (data->response)
            actor.clearActorFlag(ZqActor::kResponseOff);
        else
            actor.raiseActorFlag(ZqActor::kResponseOff);

        Zq::ZqVector<float> velocity = actor.getLinearVelocity();
        if (BodyMotion::clampSpeed(velocity, data->maxLinearVelocity))
            actor.setLinearVelocity(velocity);

        const int kind = physx ? data->forceOption : data->btForceOption;
        const int mode = physx ? data->forceMode : data->btForceMode;
        const int torqueMode = physx ? data->torqueMode : data->btTorqueMode;
        actor.addForce(kind, mode, vector(data->force), point(data->forcePosition));
        actor.addTorque(data->torqueOption, torqueMode, vector(data->torque));

        actor.setRestitution(data->bounciness);
        actor.setStaticFriction(data->staticFriction);
        actor.setDynamicFriction(data->dynamicFriction);
        record.lastPose = actor.getGlobalPose();
    }
}

void ZqRigidSolver::takeEngineMotion(ZqExternalActor& record, const ZqRigidBodyData* in)
{
    if (!in || !in->valid)
        return;
    const ZqActor& actor = *record.actor;
    ZqExternalActor::Published motion;
    const MMatrix local = in->pivotMatrix.inverse() * units.mayaPose(actor.getGlobalPose()) * in->glueFrame.inverse();
    const MTransformationMatrix transform(local);
    motion.translation = transform.getTranslation(MSpace::kTransform);
    double rotation[3] = {0.0, 0.0, 0.0};
    MTransformationMatrix::RotationOrder order = MTransformationMatrix::kXYZ;
    transform.getRotation(rotation, order);
    motion.rotation = MVector(rotation[0], rotation[1], rotation[2]);
    auto toFloat = [](const Zq::ZqVector<float>& v) { return MFloatVector(v.x(), v.y(), v.z()); };
    motion.angularVelocity = toFloat(actor.getAngularVelocity());
    motion.velocity = toFloat(actor.getLinearVelocity());
    motion.angularMomentum = toFloat(actor.getAngularMomentum());
    motion.momentum = toFloat(actor.getLinearMomentum());

    bool finiteMotion = true;
    for (const MVector& v : {motion.translation, motion.rotation})
        finiteMotion = finiteMotion && std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
    for (const MFloatVector& v : {motion.angularVelocity, motion.velocity, motion.angularMomentum, motion.momentum})
        finiteMotion = finiteMotion && std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
    if (finiteMotion) {
        record.lastPublished = motion;
        record.published = true;
        return;
    }
    // Taken out of the scene before it spreads to what it touches; read as it last was.
    say(bodyText(record) + " refused: the engine gave it a pose or motion that is not a finite number; it " +
        (record.published ? "keeps its last pose" : "is left out"));
    record.actor.reset();
    record.valid = false;
    record.frozen = record.published;
}

MStatus ZqRigidSolver::writeBodyOutputs(MDataBlock& block)
{
    MArrayDataHandle input = block.inputArrayValue(InDetailInfo);
    MArrayDataHandle output = block.outputArrayValue(OutDetailInfo);
    MArrayDataBuilder builder = output.builder();
    for (std::size_t i = 0; i < bodies_.size(); ++i) {
        const unsigned index = static_cast<unsigned>(bodyLinks[static_cast<unsigned>(i)]);
        MDataHandle element = builder.addElement(index);
        MFnPluginData fn;
        MObject object = fn.create(ZqRigidBodyData::id);
        auto* out = static_cast<ZqRigidBodyData*>(fn.data());
        ZqExternalActor& record = bodies_[i];
        const ZqRigidBodyData* in = bodyInputConnected[static_cast<unsigned>(i)] != 0 && (record.valid || record.frozen)
                                        ? rigidBodyData(input, index)
                                        : nullptr;
        // Read back only through an input the engine took: a refused one would spoil the pose.
        if (record.valid && record.inputTaken)
            takeEngineMotion(record, in);
        if (!out || !in || !in->valid || !record.published) {
            if (out)
                out->valid = false;
            element.set(object);
            continue;
        }
        out->copyFrom(*in);
        out->external = false;
        const ZqExternalActor::Published& motion = record.lastPublished;
        out->outTranslation = motion.translation;
        out->outRotation = motion.rotation;
        out->outAngularVelocity = motion.angularVelocity;
        out->outVelocity = motion.velocity;
        out->outAngularMomentum = motion.angularMomentum;
        out->outMomentum = motion.momentum;
        if (record.woken)
            out->state = 3;
        out->valid = true;
        element.set(object);
    }
    output.set(builder);
    return MS::kSuccess;
}
