/*
 * Simulates particles on demand: a request for an output makes compute() compare the current time
 * with the last evaluated one and then reset, take one step or just publish again. A step runs in
 * a fixed order: gather new particles, publish the state for fields, sum forces, integrate,
 * collide, expire, publish. All of it works on state_, whose arrays run in parallel. Pulling
 * emitters and forces can lead back into compute(), so stepping_ marks an evaluation in progress,
 * and prepared_ marks a step whose first half was already done for an early reader of fieldData.
 */
#include "dynamics/ParticleShape.h"

#include "dynamics/EmitterLink.h"
#include "dynamics/GraphInput.h"

#include "dag/Hierarchy.h"
#include "dg/ArrayData.h"
#include "dg/Graph.h"
#include "dg/Messages.h"
#include "dg/Registry.h"

#include <maya/MDataBlock.h>
#include <maya/MDataHandle.h>
#include <maya/MFnCompoundAttribute.h>
#include <maya/MFnDependencyNode.h>
#include <maya/MFnEnumAttribute.h>
#include <maya/MFnGenericAttribute.h>
#include <maya/MFnNumericAttribute.h>
#include <maya/MFnTypedAttribute.h>
#include <maya/MFnUnitAttribute.h>
#include <maya/MPlug.h>
#include <maya/MTime.h>

#include <algorithm>
#include <limits>
#include <set>

namespace kx {
namespace dynamics {

MObject ParticleShape::position, ParticleShape::velocity, ParticleShape::mass, ParticleShape::particleId,
    ParticleShape::age, ParticleShape::worldPosition, ParticleShape::worldVelocity, ParticleShape::count;
MObject ParticleShape::position0, ParticleShape::velocity0, ParticleShape::mass0;
MObject ParticleShape::currentTime, ParticleShape::startFrame, ParticleShape::maxCount, ParticleShape::inheritFactor,
    ParticleShape::seed;
MObject ParticleShape::inputForce, ParticleShape::newParticles;
MObject ParticleShape::fieldData, ParticleShape::fieldDataPosition, ParticleShape::fieldDataVelocity,
    ParticleShape::fieldDataMass, ParticleShape::fieldDataDeltaTime;
MObject ParticleShape::collisionGeometry, ParticleShape::collisionResilience, ParticleShape::collisionFriction;
MObject ParticleShape::lifespanMode, ParticleShape::lifespan, ParticleShape::lifespanRandom;

namespace {

using dg::Cell;
using dg::Graph;

// Times closer than this are the same evaluation time.
constexpr double kTimeEpsilon = 1e-9;

// An output is made neither writable nor storable, because compute() produces it and a saved copy
// would have no use. Inputs keep the defaults of the function set.
MObject typedAttr(const char* longName, const char* shortName, MFnData::Type type, bool output)
{
    MFnTypedAttribute fn;
    MObject a = fn.create(longName, shortName, type);
    if (output) {
        fn.setWritable(false);
        fn.setStorable(false);
    }
    return a;
}

MObject numberAttr(const char* longName, const char* shortName, MFnNumericData::Type type, double value)
{
    MFnNumericAttribute fn;
    return fn.create(longName, shortName, type, value);
}

// The list copies the MObjects on its first call and never refreshes them, so that call must come
// after initialize() has created the attributes. Called earlier, it would hold null objects for
// good and compute() would not recognise its own plugs.
const std::vector<MObject>& outputs()
{
    static const std::vector<MObject> list = {
        ParticleShape::position,      ParticleShape::velocity,      ParticleShape::mass,
        ParticleShape::particleId,    ParticleShape::age,           ParticleShape::worldPosition,
        ParticleShape::worldVelocity, ParticleShape::count,         ParticleShape::fieldData};
    return list;
}

} // namespace

MStatus ParticleShape::initialize()
{
    position = typedAttr("position", "pos", MFnData::kVectorArray, true);
    velocity = typedAttr("velocity", "vel", MFnData::kVectorArray, true);
    mass = typedAttr("mass", "mas", MFnData::kDoubleArray, true);
    particleId = typedAttr("particleId", "id", MFnData::kDoubleArray, true);
    age = typedAttr("age", "age", MFnData::kDoubleArray, true);
    worldPosition = typedAttr("worldPosition", "wps", MFnData::kVectorArray, true);
    worldVelocity = typedAttr("worldVelocity", "wvl", MFnData::kVectorArray, true);
    {
        MFnNumericAttribute fn;
        count = fn.create("count", "cnt", MFnNumericData::kInt, 0.0);
        fn.setWritable(false);
        fn.setStorable(false);
    }
    position0 = typedAttr("position0", "ps0", MFnData::kVectorArray, false);
    velocity0 = typedAttr("velocity0", "vl0", MFnData::kVectorArray, false);
    mass0 = typedAttr("mass0", "ms0", MFnData::kDoubleArray, false);
    {
        MFnUnitAttribute unit;
        currentTime = unit.create("currentTime", "cti", MFnUnitAttribute::kTime, 0.0);
    }
    startFrame = numberAttr("startFrame", "stf", MFnNumericData::kDouble, 1.0);
    // The default of -1 means no limit, since room() treats a negative limit as unlimited; 0 would
    // allow no new particles.
    maxCount = numberAttr("maxCount", "mxc", MFnNumericData::kInt, -1.0);
    inheritFactor = numberAttr("inheritFactor", "inh", MFnNumericData::kDouble, 0.0);
    {
        MFnNumericAttribute fn;
        // One seed per emitter: pullEmitters() reads the element with the same logical index as
        // the newParticles element it is about to pull.
        seed = fn.create("seed", "sd", MFnNumericData::kInt, 0.0);
        fn.setArray(true);
    }
    {
        MFnTypedAttribute fn;
        inputForce = fn.create("inputForce", "ifc", MFnData::kVectorArray);
        fn.setArray(true);
        fn.setStorable(false);
        newParticles = fn.create("newParticles", "npt", MFnData::kDynArrayAttrs);
        fn.setArray(true);
        fn.setStorable(false);
    }
    {
        fieldDataPosition = typedAttr("fieldDataPosition", "fdp", MFnData::kVectorArray, true);
        fieldDataVelocity = typedAttr("fieldDataVelocity", "fdv", MFnData::kVectorArray, true);
        fieldDataMass = typedAttr("fieldDataMass", "fdm", MFnData::kDoubleArray, true);
        MFnUnitAttribute unit;
        fieldDataDeltaTime = unit.create("fieldDataDeltaTime", "fdt", MFnUnitAttribute::kTime, 0.0);
        unit.setWritable(false);
        unit.setStorable(false);
        // The children are made first and join the node through fieldData. That is why the list
        // passed to addAttribute below names only the compound.
        MFnCompoundAttribute fn;
        fieldData = fn.create("fieldData", "fd");
        fn.addChild(fieldDataPosition);
        fn.addChild(fieldDataVelocity);
        fn.addChild(fieldDataMass);
        fn.addChild(fieldDataDeltaTime);
        fn.setWritable(false);
        fn.setStorable(false);
    }
    {
        MFnGenericAttribute fn;
        collisionGeometry = fn.create("collisionGeometry", "cge");
        fn.addAccept(MFnData::kMesh);
        fn.addAccept(MFnData::kNurbsSurface);
        fn.setArray(true);
        fn.setStorable(false);
        // Both arrays are matched to collisionGeometry by logical index. An element nobody has set
        // gives the default, resilience 1 and friction 0.
        MFnNumericAttribute num;
        collisionResilience = num.create("collisionResilience", "crs", MFnNumericData::kDouble, 1.0);
        num.setArray(true);
        collisionFriction = num.create("collisionFriction", "cfr", MFnNumericData::kDouble, 0.0);
        num.setArray(true);
    }
    {
        MFnEnumAttribute fn;
        lifespanMode = fn.create("lifespanMode", "lfm", 0);
        fn.addField("Live forever", 0);
        fn.addField("Constant", 1);
        fn.addField("Random range", 2);
        fn.addField("lifespanPP only", 3);
        lifespan = numberAttr("lifespan", "lfs", MFnNumericData::kDouble, 1.0);
        lifespanRandom = numberAttr("lifespanRandom", "lfr", MFnNumericData::kDouble, 0.0);
    }
    for (const MObject& a : {position, velocity, mass, particleId, age, worldPosition, worldVelocity, count, position0,
                             velocity0, mass0, currentTime, startFrame, maxCount, inheritFactor, seed, inputForce,
                             newParticles, fieldData, collisionGeometry, collisionResilience, collisionFriction,
                             lifespanMode, lifespan, lifespanRandom}) {
        MStatus st = addAttribute(a);
        if (!st)
            return st;
    }
    // Only time (and the start state) moves particles: forces and emitters are read when a
    // step is taken, not when they change.
    for (const MObject& in : {currentTime, startFrame, position0, velocity0, mass0})
        for (const MObject& out : outputs())
            attributeAffects(in, out);
    // Moving the transform dirties only the world-space outputs. The evaluation this causes at an
    // unchanged time after the start takes no step: it publishes the same particles through the
    // new matrix.
    for (const MObject& in : {worldMatrix, parentMatrix}) {
        attributeAffects(in, worldPosition);
        attributeAffects(in, worldVelocity);
    }
    // A frame evaluation steps every particle shape, as a redraw does.
    if (dg::NodeType* t = dg::Registry::instance().initializing())
        t->evaluateFrame = [](const MObject& node) {
            MPlug p(node, position);
            MObject data;
            p.getValue(data);
        };
    return MS::kSuccess;
}

// Tries the node itself, then its direct children, and returns the first particle shape found;
// deeper descendants are not searched.
ParticleShape* ParticleShape::fromObject(const MObject& node)
{
    const dg::Node* n = dg::nodeOf(node);
    if (!n)
        return nullptr;
    if (auto* p = dynamic_cast<ParticleShape*>(n->px))
        return p;
    for (const MObject& child : dag::Hierarchy::instance().children(node)) {
        const dg::Node* c = dg::nodeOf(child);
        if (auto* p = c ? dynamic_cast<ParticleShape*>(c->px) : nullptr)
            return p;
    }
    return nullptr;
}

void ParticleShape::warn(const MString& message) const
{
    dg::reportWarning(name() + ": " + message);
}

// Velocity and mass are answered at once as built-in. Any other name must be a dynamic, top-level,
// non-array attribute of double or vector array type. The long name must match exactly, so a short
// name is refused even if the lookup finds an attribute by it. isVector is written only when the
// result is true.
bool ParticleShape::hasPerParticleAttribute(const std::string& attrName, bool* isVector) const
{
    if (attrName == "velocity" || attrName == "mass") {
        if (isVector)
            *isVector = attrName == "velocity";
        return true;
    }
    const dg::Node* n = hostNode();
    const dg::Attribute* a = n ? n->findAttribute(attrName) : nullptr;
    if (!a || !a->dynamic || a->parent || a->array || a->kind != dg::AttrKind::Typed ||
        (a->dataType != MFnData::kDoubleArray && a->dataType != MFnData::kVectorArray) ||
        a->longName != attrName)
        return false;
    if (isVector)
        *isVector = a->dataType == MFnData::kVectorArray;
    return true;
}

// The time stamp is what lets reset() tell requests made at the start time from those left over
// from an earlier run. It replaces any time the caller put in the batch.
void ParticleShape::queueEmit(ParticleBatch batch)
{
    batch.time = Graph::instance().timeSeconds();
    queued_.push_back(std::move(batch));
}

MStatus ParticleShape::compute(const MPlug& plug, MDataBlock& block)
{
    const MObject attr = plug.attribute();
    // The children of fieldData are not in outputs(), so a plug for one of them is recognised by
    // its parent.
    const bool mine = std::find(outputs().begin(), outputs().end(), attr) != outputs().end() ||
                      plug.parent().attribute() == fieldData;
    if (!mine)
        return DagNode::compute(plug, block);
    // A field or solver reading our fieldData while we step gets what we published for it.
    if (stepping_)
        return MS::kSuccess;
    // Set before any input is read, since reading inputs can evaluate nodes that ask this shape
    // for data. Each return path below has to clear it again, or later requests would get stale
    // values.
    stepping_ = true;
    const double t = block.inputValue(currentTime).asTime().as(MTime::kSeconds);
    // startFrame is a plain number counted in the current UI time unit, while stepping works in
    // seconds: at 24 frames per second, frame 1 becomes about 0.0417 s.
    startTime_ = MTime(block.inputValue(startFrame).asDouble(), MTime::uiUnit()).as(MTime::kSeconds);
    double dt = 0.0;
    const bool readForFields = plug.attribute() == fieldData || plug.parent().attribute() == fieldData;
    // Applies only when a real step is due. At the first evaluation, at or before the start, or
    // when time has not advanced, a read of fieldData takes the ordinary path below.
    if (readForFields && evaluated_ && t > startTime_ + kTimeEpsilon && t > lastTime_ + kTimeEpsilon) {
        // A field or solver reading fieldData before we step gets the state the step starts
        // from: the step itself is ours, taken when our own outputs are asked for, with the
        // forces computed from that state.
        if (!prepared_) {
            // Emitters must be pulled once per step, so the result is remembered: further
            // fieldData reads before the step reuse it, and step() then skips its own preparation.
            // lastTime_ stays as it is, because the particles have not moved yet.
            preparedBefore_ = prepareStep(block, t, t - lastTime_);
            prepared_ = true;
        }
        for (const MObject& child : {fieldDataPosition, fieldDataVelocity, fieldDataMass, fieldDataDeltaTime})
            block.setClean(child);
        stepping_ = false;
        return MS::kSuccess;
    }
    if (!evaluated_ || t <= startTime_ + kTimeEpsilon) {
        reset(block, t);
    } else if (t > lastTime_ + kTimeEpsilon) {
        dt = t - lastTime_;
        step(block, t, dt);
    } // earlier than the last evaluation but after the start: nothing moves
    // Recorded even when nothing moved, so the next step is measured from here. After evaluations
    // at 2.0 s and then 1.5 s, one at 1.6 s steps by 0.1 s.
    lastTime_ = t;
    evaluated_ = true;
    // dt is still 0 unless a step was taken, so fieldDataDeltaTime then tells fields that no time
    // has passed.
    publish(block, dt);
    stepping_ = false;
    return MS::kSuccess;
}

// Rebuilds the initial state from position0, velocity0 and mass0, then lets emitters and force
// sources see the start. position0 alone decides how many particles there are; without it the
// shape starts empty, whatever the other two hold.
void ParticleShape::reset(MDataBlock& block, double time)
{
    prepared_ = false;
    // What "emit" asked for during an earlier run is gone with it; requests made at this time
    // (before this evaluation) still arrive at the next step.
    queued_.erase(std::remove_if(queued_.begin(), queued_.end(),
                                 [time](const ParticleBatch& b) { return std::abs(b.time - time) > kTimeEpsilon; }),
                  queued_.end());
    // The channels are brought in line with the node's attributes before they are copied, so the
    // copy holds the values as they stand just before clear() empties the arrays. They are put
    // back further down.
    attributes_.sync(*hostNode(), state_, [this](const MString& m) { warn(m); });
    std::map<std::string, ParticleChannel> before = state_.channels;
    state_.clear();

    const MVectorArray* p0 = vectorsIn(block.inputValue(position0).data());
    const MVectorArray* v0 = vectorsIn(block.inputValue(velocity0).data());
    const MDoubleArray* m0 = doublesIn(block.inputValue(mass0).data());
    ParticleBatch initial;
    if (p0)
        initial.positions = *p0;
    const unsigned n = initial.positions.length();
    if (v0 && v0->length() > 0) {
        if (v0->length() != n)
            warn(MString("velocity0 holds ") + double(v0->length()) + " values for " + double(n) +
                 " particles: missing values are 0, extra values are dropped");
        ParticleChannel vel;
        vel.isVector = true;
        vel.vectors = *v0;
        vel.setLength(n);
        initial.arrays.emplace_back("velocity", std::move(vel));
    }
    if (m0 && m0->length() > 0) {
        if (m0->length() != n)
            warn(MString("mass0 holds ") + double(m0->length()) + " values for " + double(n) +
                 " particles: missing masses are 1, extra values are dropped");
        ParticleChannel mas;
        mas.doubles = *m0;
        // New elements are filled with 1 by hand, as a mass of 0 would make forces ineffective.
        // With 2 masses for 5 particles, given is 2 and elements 2 to 4 become 1; with too many
        // masses the loop does not run.
        const unsigned given = mas.doubles.length();
        mas.doubles.setLength(n);
        for (unsigned i = given; i < n; ++i)
            mas.doubles[i] = 1.0;
        initial.arrays.emplace_back("mass", std::move(mas));
    }
    // The initial particles are appended without regard to maxCount, which limits only what
    // emitters and "emit" add later.
    state_.append(initial, std::numeric_limits<unsigned>::max());
    lifespans_.clear();
    lifespans_.born(state_, 0, lifespanSettings());
    // Per-particle values of the initial particles stay as they were; collision counts restart.
    for (auto& [channelName, channel] : state_.channels) {
        if (channelName == "event")
            continue;
        auto it = before.find(channelName);
        if (it == before.end() || it->second.isVector != channel.isVector)
            continue;
        // Values are restored by place in the array, not by particle id, and only as far as both
        // arrays reach. If 10 particles existed and the start state has 4, the first 4 values are
        // kept.
        const unsigned keep = std::min(n, it->second.length());
        for (unsigned i = 0; i < keep; ++i) {
            if (channel.isVector)
                channel.vectors[i] = it->second.vectors[i];
            else
                channel.doubles[i] = it->second.doubles[i];
        }
    }
    colliders_.clear();
    // Emitters see the emission start (current time equal to their start time) and add nothing.
    pullEmitters(time, 0.0, false);
    // Whatever computes our input forces (fields, solvers) starts over with us, from the
    // state we start from; nothing moves at the start, so the forces themselves go unused.
    publishFieldData(block, 0.0);
    attributes_.publish(*hostNode(), state_);
    // This must follow publishFieldData(): the nodes evaluated here may read fieldData, and while
    // stepping_ is set they get just what was published.
    Cell* forces = hostNode()->directCell(dg::attributeOf(inputForce));
    if (forces) {
        std::vector<Cell*> elements;
        for (auto& e : forces->elements)
            elements.push_back(e.second.get());
        for (Cell* cell : elements)
            bringUpToDate(cell);
    }
}

// Offers each newParticles element a request and, if append is true, takes in the particles it
// returns. reset() passes false, so emitters are evaluated at the start but their output is
// ignored.
void ParticleShape::pullEmitters(double time, double dt, bool append)
{
    Cell* holder = hostNode()->directCell(dg::attributeOf(newParticles));
    if (!holder)
        return;
    Graph& g = Graph::instance();
    const int limit = MPlug(thisMObject(), maxCount).asInt();
    EmitterRequest request;
    request.currentTime = time;
    request.startTime = startTime_;
    request.deltaTime = dt;
    request.isFull = room(limit) == 0;
    request.inheritFactor = MPlug(thisMObject(), inheritFactor).asDouble();
    // The cells are listed before the loop so that it does not walk the element map while pulls
    // run other nodes.
    std::vector<std::pair<unsigned, Cell*>> elements;
    for (auto& e : holder->elements)
        elements.emplace_back(e.first, e.second.get());
    for (auto& [index, cell] : elements) {
        // The emitter must have the request before the pull, because the pull is what makes it
        // compute. An element without a connection has nobody to tell, but data set on it is still
        // read.
        if (cell->input) {
            request.seed = MPlug(thisMObject(), seed).elementByLogicalIndex(index).asInt();
            tellEmitter(g.plugOf(cell->input->src), request);
        }
        g.pull(cell);
        const auto* data = kx::objectAs<dg::ArrayAttrsData>(cell->data);
        if (!append || !data)
            continue;
        ParticleBatch batch;
        MString problem;
        if (!particlesFrom(*data, batch, problem)) {
            warn(g.plugOf(cell).name() + ": " + problem + ": nothing added from this emitter");
            continue;
        }
        // The room is worked out afresh for each emitter. With maxCount 10 and 8 particles
        // present, a batch of 5 adds only its first 2, and the next emitter is told that the shape
        // is full.
        state_.append(batch, room(limit));
        request.isFull = room(limit) == 0;
    }
}

// The comparison comes before the subtraction because the values are unsigned: with a limit of 10
// and 12 particles, 10 - 12 would wrap to a huge number instead of giving 0.
unsigned ParticleShape::room(int limit) const
{
    if (limit < 0)
        return std::numeric_limits<unsigned>::max();
    return state_.count() >= static_cast<unsigned>(limit) ? 0u : static_cast<unsigned>(limit) - state_.count();
}

// Does the part of a step that comes before forces, and returns the particle count from before the
// additions. sumForces() needs that count to judge how many forces to expect.
unsigned ParticleShape::prepareStep(MDataBlock& block, double time, double dt)
{
    attributes_.sync(*hostNode(), state_, [this](const MString& m) { warn(m); });
    const unsigned before = state_.count();
    const int limit = block.inputValue(maxCount).asInt();
    pullEmitters(time, dt, true);
    for (const ParticleBatch& b : queued_)
        state_.append(b, room(limit));
    // Whatever did not fit under maxCount is dropped with the queue; it does not wait for a later
    // step.
    queued_.clear();
    // Only particles from the old count on get a lifespan. Starting at 0 would draw new random
    // lifespans for particles already alive.
    lifespans_.born(state_, before, lifespanSettings());

    // Fields and solvers read the state the step starts from, new particles included, with
    // per-particle values of the same length.
    publishFieldData(block, dt);
    attributes_.publish(*hostNode(), state_);
    return before;
}

// Advances all particles by dt. The arrays keep their length from the count below until expire(),
// so one index means the same particle in forces, from and state_ throughout.
void ParticleShape::step(MDataBlock& block, double time, double dt)
{
    const unsigned before = prepared_ ? preparedBefore_ : prepareStep(block, time, dt);
    // The preparation may have been made for a different time than this step, so fieldData is
    // published again with the dt that is really used.
    if (prepared_)
        publishFieldData(block, dt);
    prepared_ = false;
    const LifespanSettings lifespanNow = lifespanSettings();
    const unsigned n = state_.count();
    std::vector<MVector> forces(n);
    sumForces(forces, before);

    const bool colliding = updateColliders();
    // The positions before the move are copied now, because collide() needs both ends of each
    // particle's path and the loop below overwrites the start.
    MVectorArray from;
    if (colliding)
        from = state_.position;
    unsigned badMass = 0;
    for (unsigned i = 0; i < n; ++i) {
        // Velocity changes first and the new velocity moves the particle: at rest with force 10,
        // mass 2 and dt 0.04, velocity becomes 0.2 and the move is 0.008. A particle without a
        // positive mass skips the force but still drifts with its velocity and ages.
        const double m = state_.mass[i];
        if (m > 0.0)
            state_.velocity[i] += forces[i] * (dt / m);
        else
            ++badMass;
        state_.position[i] += state_.velocity[i] * dt;
        state_.age[i] += dt;
    }
    if (badMass)
        warn(MString() + double(badMass) + " particles have a zero or negative mass: forces do not move them");
    if (colliding)
        collide(from);
    // Dying comes last, since removal shifts later particles down. Done before collide(), it would
    // pair particles with another particle's start position.
    lifespans_.expire(state_, lifespanNow);
}

LifespanSettings ParticleShape::lifespanSettings() const
{
    LifespanSettings s;
    s.mode = MPlug(thisMObject(), lifespanMode).asInt();
    s.lifespan = MPlug(thisMObject(), lifespan).asDouble();
    s.random = MPlug(thisMObject(), lifespanRandom).asDouble();
    return s;
}

void ParticleShape::publishFieldData(MDataBlock& block, double dt)
{
    block.outputValue(fieldDataPosition).set(arrayObject(state_.position));
    block.outputValue(fieldDataVelocity).set(arrayObject(state_.velocity));
    block.outputValue(fieldDataMass).set(arrayObject(state_.mass));
    block.outputValue(fieldDataDeltaTime).set(MTime(dt, MTime::kSeconds));
}

// Adds all inputForce elements into forces, which the caller has sized to the particle count and
// set to zero. An element without a vector array adds nothing.
void ParticleShape::sumForces(std::vector<MVector>& forces, unsigned countBefore)
{
    Cell* holder = hostNode()->directCell(dg::attributeOf(inputForce));
    if (!holder)
        return;
    const unsigned n = static_cast<unsigned>(forces.size());
    std::vector<Cell*> elements;
    for (auto& e : holder->elements)
        elements.push_back(e.second.get());
    for (Cell* cell : elements) {
        bringUpToDate(cell);
        const MVectorArray* f = vectorsIn(cell->data);
        if (!f)
            continue;
        const unsigned given = f->length();
        // Forces computed before this step's new particles arrived cover only the older ones.
        if (given > n || given < countBefore)
            warn(Graph::instance().plugOf(cell).name() + " holds " + double(given) + " forces for " + double(n) +
                 " particles: missing forces are 0, extra forces are ignored");
        const unsigned m = std::min(given, n);
        for (unsigned i = 0; i < m; ++i)
            forces[i] += (*f)[i];
    }
}

// Keeps one Collider per logical index from step to step and updates it with the current geometry.
// An index that is gone, has no data or fails its update loses its collider. Returns whether any
// are left, so step() can skip the collision work.
bool ParticleShape::updateColliders()
{
    Cell* holder = hostNode()->directCell(dg::attributeOf(collisionGeometry));
    std::set<unsigned> seen;
    if (holder) {
        std::vector<std::pair<unsigned, Cell*>> elements;
        for (auto& e : holder->elements)
            elements.emplace_back(e.first, e.second.get());
        for (auto& [index, cell] : elements) {
            bringUpToDate(cell);
            if (cell->data.isNull())
                continue;
            MString why;
            if (!colliders_[index].update(cell->data, &why)) {
                warn(Graph::instance().plugOf(cell).name() + ": " + why);
                colliders_.erase(index);
                continue;
            }
            seen.insert(index);
        }
    }
    // erase() returns the next iterator, which keeps the walk valid while entries are removed.
    for (auto it = colliders_.begin(); it != colliders_.end();)
        it = seen.count(it->first) ? std::next(it) : colliders_.erase(it);
    return !colliders_.empty();
}

void ParticleShape::collide(const MVectorArray& from)
{
    struct Response {
        const Collider* collider;
        double resilience, friction;
    };
    // Resilience and friction are read once per collider here, not once per particle. The stored
    // pointers stay good because colliders_ is not changed until the loops are done.
    std::vector<Response> responses;
    for (const auto& [index, collider] : colliders_) {
        const double r = MPlug(thisMObject(), collisionResilience).elementByLogicalIndex(index).asDouble();
        const double f = MPlug(thisMObject(), collisionFriction).elementByLogicalIndex(index).asDouble();
        responses.push_back({&collider, r, f});
    }
    MDoubleArray& events = state_.channels["event"].doubles;
    const unsigned n = state_.count();
    for (unsigned i = 0; i < n; ++i) {
        // Each particle is tested against every collider in turn, so one step can add more than 1
        // to its event count.
        for (const Response& r : responses) {
            if (r.collider->collide(from[i], state_.position[i], state_.velocity[i], r.resilience, r.friction))
                events[i] += 1.0;
        }
    }
}

void ParticleShape::publish(MDataBlock& block, double dt)
{
    const MObject pos = arrayObject(state_.position);
    const MObject vel = arrayObject(state_.velocity);
    const MObject mas = arrayObject(state_.mass);
    block.outputValue(position).set(pos);
    block.outputValue(velocity).set(vel);
    block.outputValue(mass).set(mas);
    block.outputValue(particleId).set(arrayObject(state_.particleId));
    block.outputValue(age).set(arrayObject(state_.age));
    block.outputValue(count).set(static_cast<int>(state_.count()));

    // The tolerance is 0, so only an exact identity takes the shortcut of handing the local arrays
    // out as world arrays.
    const MMatrix m = worldMatrixOf(thisMObject());
    if (m.isEquivalent(MMatrix::identity, 0.0)) {
        block.outputValue(worldPosition).set(pos);
        block.outputValue(worldVelocity).set(vel);
    } else {
        MVectorArray wp(state_.position), wv(state_.velocity);
        for (unsigned i = 0; i < wp.length(); ++i) {
            // A position goes through MPoint so that the matrix's translation applies. Velocity is
            // multiplied as an MVector, which takes rotation and scale but no translation.
            const MPoint p = MPoint(wp[i]) * m;
            wp[i] = MVector(p.x, p.y, p.z);
            wv[i] = wv[i] * m;
        }
        block.outputValue(worldPosition).set(arrayObject(wp));
        block.outputValue(worldVelocity).set(arrayObject(wv));
    }
    block.outputValue(fieldDataPosition).set(pos);
    block.outputValue(fieldDataVelocity).set(vel);
    block.outputValue(fieldDataMass).set(mas);
    block.outputValue(fieldDataDeltaTime).set(MTime(dt, MTime::kSeconds));
    // Every output has been set by now, so all are marked clean together; otherwise a request for
    // the next one would run compute() again.
    for (const MObject& out : outputs())
        block.setClean(out);
    for (const MObject& child : {fieldDataPosition, fieldDataVelocity, fieldDataMass, fieldDataDeltaTime})
        block.setClean(child);
    attributes_.publish(*hostNode(), state_);
}

namespace {
dg::NodeTypeRegistrar particleType({"particle", 0x58505254, &ParticleShape::creator, &ParticleShape::initialize,
                                    "shape", MFn::kParticle, MPxNode::kDependNode});
} // namespace

} // namespace dynamics
} // namespace kx
