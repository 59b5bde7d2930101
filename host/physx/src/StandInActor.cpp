/*
 * Maps an SDK actor onto one Bullet rigid body taken from the scene's arena. Bullet's body frame
 * is the centre of mass, so poses are multiplied by m_massLocal on the way in and by its inverse
 * on the way out; m_massLocalIsIdentity skips that when the frames agree. An actor must be built,
 * by build or buildGroundPlane, before the methods that use its body. Most changes reach the body
 * at once, but kinematic targets and smooth impulses wait in the actor until beforeStep hands them
 * to Bullet.
 */
#include "StandInActor.h"

#include "PhysicsSdk.h"
#include "StandInScene.h"

#include <cmath>

namespace kxphysx {

namespace {

btVector3 bt(const NxVec3& v)
{
    return btVector3(v.x, v.y, v.z);
}

NxVec3 nx(const btVector3& v)
{
    return NxVec3(v.x(), v.y(), v.z());
}

btMatrix3x3 btBasis(const NxMat33& m)
{
    return btMatrix3x3(m(0, 0), m(0, 1), m(0, 2), m(1, 0), m(1, 1), m(1, 2), m(2, 0), m(2, 1), m(2, 2));
}

bool isIdentity(const btTransform& t)
{
    // An exact comparison: a frame that is off by rounding alone takes the general path, which
    // gives the same pose at a little more cost.
    return t.getOrigin().isZero() && t.getBasis() == btMatrix3x3::getIdentity();
}

// The damping factor per second Bullet applies as (1 − b)^dt, for a damping coefficient d
// under which velocity decays as e^(−d·t).
float bulletDamping(float d)
{
    // Solving (1 − b)^dt = e^(−d·dt) gives b = 1 − e^(−d), so d = 0.5 becomes about 0.393.
    // Negative, infinite and NaN coefficients mean no damping.
    return d > 0.0f && std::isfinite(d) ? 1.0f - std::exp(-d) : 0.0f;
}

}  // namespace

Actor::Actor(Scene& scene, std::uint32_t id) : m_scene(scene), m_id(id) {}

Actor::~Actor()
{
    retire();
}

// Takes things down in the reverse of their dependence: the body points at the collision shape,
// and a compound points at the shapes' own collision objects. It may run more than once, as the
// destructor calls it again; the pointers are nulled and the limit reset so that a second run does
// nothing and the scene's count falls only once.
void Actor::retire()
{
    if (m_body) {
        removeFromWorld();
        m_scene.bodies().destroy(m_body);
        m_body = nullptr;
    }
    delete m_compound;
    m_compound = nullptr;
    m_collision = nullptr;
    m_nxShapes.clear();
    m_shapes.clear();
    if (isLimited()) {
        m_scene.limitChanged(-1);
        m_maxAngularVelocity = -1.0f;
    }
}

// Every refusal returns before the body is made, so a failed build has put nothing into the world;
// shapes made so far are left for retire to clear.
bool Actor::build(const NxActorDesc& desc)
{
    for (NxShapeDesc* shapeDesc : desc.shapes) {
        if (!shapeDesc)
            return false;
        std::unique_ptr<ShapeCore> shape = ShapeCore::make(*this, *shapeDesc);
        if (!shape)
            return false;
        m_nxShapes.push_back(shape->nx());
        m_shapes.push_back(std::move(shape));
    }
    if (m_shapes.empty())
        return false;

    m_dynamic = desc.body != nullptr;
    double volume = 0.0;
    for (const auto& shape : m_shapes) {
        if (m_dynamic && shape->isMesh())
            return false;  // a triangle mesh only ever collides as a static actor
        volume += shape->volume();
    }
    if (m_dynamic) {
        // Written as a negated comparison so that NaN is refused as well.
        if (!(desc.density >= 0.0f) || !std::isfinite(desc.density))
            return false;
        // A positive density wins over the body's own mass: density 10 with a volume of 0.5 weighs
        // 5. Shapes without volume then give mass 0, which the next test refuses, so they need
        // density 0 and an explicit mass.
        const double mass = desc.density > 0.0f ? desc.density * volume : desc.body->mass;
        if (!(mass > 0.0) || !std::isfinite(mass) || mass > 1e30)
            return false;
        m_mass = static_cast<float>(mass);
    }

    // The mass frame: a lone shape's own frame; for several, their centre, weighed by volume.
    if (m_shapes.size() == 1) {
        m_massLocal = m_shapes[0]->local();
    } else {
        btVector3 centre(0, 0, 0);
        double weight = 0.0;
        for (const auto& shape : m_shapes) {
            // For volumes 1 and 3 at x = 0 and x = 4 the centre is 12 / 4 = 3. If no shape has
            // volume, each counts as 1 and the centre is their plain average.
            const double w = volume > 0.0 ? shape->volume() : 1.0;
            centre += shape->local().getOrigin() * static_cast<btScalar>(w);
            weight += w;
        }
        m_massLocal.setIdentity();
        if (weight > 0.0)
            m_massLocal.setOrigin(centre / static_cast<btScalar>(weight));
    }
    m_massLocalInverse = m_massLocal.inverse();
    m_massLocalIsIdentity = isIdentity(m_massLocal);

    m_group = desc.group;
    m_actorFlags = desc.flags;
    userData = desc.userData;
    // With no body yet, this only picks the collision shape and computes the inertia that the
    // construction info needs; it must follow the mass and the mass frame.
    rebuildCollision();

    btRigidBody::btRigidBodyConstructionInfo info(m_dynamic ? m_mass : 0.0f, nullptr, m_collision, m_localInertia);
    if (m_dynamic) {
        const NxBodyDesc& body = *desc.body;
        // The SDK's own coefficients are kept beside the converted ones, because Bullet sets both
        // dampings in one call and changing one means sending the other again.
        m_linearDamping = body.linearDamping;
        m_angularDamping = body.angularDamping;
        m_solverIterations = body.solverIterationCount;
        info.m_linearDamping = bulletDamping(m_linearDamping);
        info.m_angularDamping = bulletDamping(m_angularDamping);
        // A negative threshold means the body has none of its own and takes the scene's.
        info.m_linearSleepingThreshold = body.sleepLinearVelocity >= 0 ? body.sleepLinearVelocity
                                                                       : m_scene.sleepLinearVelocity();
        info.m_angularSleepingThreshold = body.sleepAngularVelocity >= 0 ? body.sleepAngularVelocity
                                                                         : m_scene.sleepAngularVelocity();
    }
    info.m_startWorldTransform = toBullet(desc.globalPose) * m_massLocal;
    m_body = m_scene.bodies().make(info);
    m_body->setUserPointer(this);
    if (m_dynamic) {
        m_body->setLinearVelocity(bt(desc.body->linearVelocity));
        m_body->setAngularVelocity(bt(desc.body->angularVelocity));
        // Comes after the velocities, because becoming kinematic sets them to zero.
        if (desc.body->flags & NX_BF_KINEMATIC)
            raiseBodyFlag(NX_BF_KINEMATIC);
        if (desc.body->maxAngularVelocity >= 0)
            setMaxAngularVelocity(desc.body->maxAngularVelocity);
    }
    addToWorld();
    return true;
}

// Skips build, as there is no description to check: the body has mass 0, which makes it static in
// Bullet, and starts at the identity pose.
void Actor::buildGroundPlane()
{
    std::unique_ptr<ShapeCore> plane = ShapeCore::makeGroundPlane(*this);
    m_nxShapes.push_back(plane->nx());
    m_shapes.push_back(std::move(plane));
    rebuildCollision();
    btRigidBody::btRigidBodyConstructionInfo info(0.0f, nullptr, m_collision);
    m_body = m_scene.bodies().make(info);
    m_body->setUserPointer(this);
    addToWorld();
}

void Actor::rebuildCollision()
{
    // A lone shape that sits exactly at the mass frame goes to Bullet directly, which saves a
    // compound's extra layer in every collision test. Any other arrangement needs a compound to
    // hold the offsets.
    const bool direct = m_shapes.size() == 1 && isIdentity(m_massLocalInverse * m_shapes[0]->local());
    btCompoundShape* old = m_compound;
    m_compound = nullptr;
    if (direct) {
        m_collision = m_shapes[0]->collision();
    } else {
        m_compound = new btCompoundShape(false, static_cast<int>(m_shapes.size()));
        for (const auto& shape : m_shapes)
            m_compound->addChildShape(m_massLocalInverse * shape->local(), shape->collision());
        m_collision = m_compound;
    }
    m_localInertia.setZero();
    if (m_dynamic)
        m_collision->calculateLocalInertia(m_mass, m_localInertia);
    if (m_body) {
        // The body leaves the world while its shape changes, so that contacts and bounds worked
        // out for the old shape aren't kept.
        removeFromWorld();
        m_body->setCollisionShape(m_collision);
        // A kinematic body must keep mass 0 in Bullet; the new inertia stays in m_localInertia
        // until clearBodyFlag gives it back.
        if (m_dynamic && !m_kinematic) {
            m_body->setMassProps(m_mass, m_localInertia);
            m_body->updateInertiaTensor();
        }
        addToWorld();
    }
    // Deleted last, since the body pointed at it until the new shape was set.
    delete old;
}

// Bullet fixes a body's collision filter when it is added, so a flag change has to take the body
// out and add it again. Group and mask 0 pair it with nothing; disabling only the response still
// finds contacts but doesn't push. The response bit is cleared first, so a lowered flag takes
// effect.
void Actor::addToWorld()
{
    if (m_actorFlags & NX_AF_DISABLE_COLLISION)
        m_scene.world()->addRigidBody(m_body, 0, 0);
    else
        m_scene.world()->addRigidBody(m_body);
    int flags = m_body->getCollisionFlags() & ~btCollisionObject::CF_NO_CONTACT_RESPONSE;
    if (m_actorFlags & (NX_AF_DISABLE_COLLISION | NX_AF_DISABLE_RESPONSE))
        flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    m_body->setCollisionFlags(flags);
}

void Actor::removeFromWorld()
{
    m_scene.world()->removeRigidBody(m_body);
}

NxScene& Actor::getScene() const
{
    return m_scene;
}

NxMaterialIndex Actor::material() const
{
    return m_shapes.empty() ? 0 : m_shapes[0]->material();
}

void Actor::applyMaterial(float frictionScaling)
{
    // Bullet keeps one friction and one restitution per body, so the first shape's material stands
    // for the whole actor.
    NxMaterial* mat = m_scene.getMaterialFromIndex(material());
    m_body->setFriction(mat->getDynamicFriction() * frictionScaling);
    m_body->setRestitution(mat->getRestitution());
}

btTransform Actor::actorTransform() const
{
    const btTransform& b = m_body->getWorldTransform();
    // The body pose is actor · massLocal, so multiplying by the inverse on the right gives the
    // actor back.
    return m_massLocalIsIdentity ? b : b * m_massLocalInverse;
}

void Actor::placeBody(const btTransform& actor)
{
    const btTransform body = m_massLocalIsIdentity ? actor : actor * m_massLocal;
    m_body->setCenterOfMassTransform(body);
    // Bullet would take a kinematic body's velocity from where it was to where it is put; a
    // teleport is no motion, and must push nothing it lands beside.
    if (m_kinematic)
        m_body->setInterpolationWorldTransform(body);
    // The broadphase follows at once, as the SDK's does: bounds left at the old pose until the
    // next step make every body placed before it overlap every other one still waiting there.
    if (m_body->getBroadphaseHandle())
        m_scene.world()->updateSingleAabb(m_body);
    // A teleport cancels a move still waiting, which would otherwise carry the body away again at
    // the next step.
    m_hasTarget = false;
    if (m_dynamic && !m_kinematic)
        m_body->activate(true);
}

void Actor::setTarget(const btTransform& actor)
{
    if (!m_kinematic) {
        placeBody(actor);
        return;
    }
    // Kept in the body's frame, ready for beforeStep. A later target replaces an earlier one, and
    // an actor that isn't kinematic is placed at once instead.
    m_target = m_massLocalIsIdentity ? actor : actor * m_massLocal;
    m_hasTarget = true;
    m_scene.pendingWork();
}

void Actor::setGlobalPose(const NxMat34& pose)
{
    placeBody(toBullet(pose));
}

void Actor::setGlobalPosition(const NxVec3& position)
{
    btTransform a = actorTransform();
    a.setOrigin(bt(position));
    placeBody(a);
}

void Actor::setGlobalOrientation(const NxMat33& orientation)
{
    btTransform a = actorTransform();
    a.setBasis(btBasis(orientation));
    placeBody(a);
}

NxMat34 Actor::getGlobalPose() const
{
    return fromBullet(actorTransform());
}

NxVec3 Actor::getGlobalPosition() const
{
    return nx(actorTransform().getOrigin());
}

NxMat33 Actor::getGlobalOrientation() const
{
    return getGlobalPose().M;
}

void Actor::moveGlobalPose(const NxMat34& pose)
{
    setTarget(toBullet(pose));
}

void Actor::moveGlobalPosition(const NxVec3& position)
{
    // Starts from the waiting target if there is one, so that moving the position and then the
    // orientation before a step gives both; starting from the current pose would lose the first.
    btTransform a = m_hasTarget ? m_target * m_massLocalInverse : actorTransform();
    a.setOrigin(bt(position));
    setTarget(a);
}

void Actor::moveGlobalOrientation(const NxMat33& orientation)
{
    btTransform a = m_hasTarget ? m_target * m_massLocalInverse : actorTransform();
    a.setBasis(btBasis(orientation));
    setTarget(a);
}

void Actor::setCMassOffsetLocalPose(const NxMat34& pose)
{
    // Read before the mass frame changes and used after it, so the actor stays put and only the
    // body's origin moves. With the actor at x = 10 and an unrotated offset of x = 1, the body
    // goes to 11 and actorTransform still gives 10.
    const btTransform actor = actorTransform();
    m_massLocal = toBullet(pose);
    m_massLocalInverse = m_massLocal.inverse();
    m_massLocalIsIdentity = isIdentity(m_massLocal);
    rebuildCollision();
    m_body->setCenterOfMassTransform(actor * m_massLocal);
}

NxVec3 Actor::getCMassGlobalPosition() const
{
    return nx(m_body->getWorldTransform().getOrigin());
}

void Actor::setGroup(NxActorGroup group)
{
    // Called before the assignment, while m_group still holds the old group.
    m_scene.groupChanged(m_group, group);
    m_group = group;
}

void Actor::raiseActorFlag(NxActorFlag flag)
{
    removeFromWorld();
    m_actorFlags |= flag;
    addToWorld();
}

void Actor::clearActorFlag(NxActorFlag flag)
{
    removeFromWorld();
    m_actorFlags &= ~static_cast<NxU32>(flag);
    addToWorld();
}

void Actor::raiseBodyFlag(NxBodyFlag flag)
{
    if (flag != NX_BF_KINEMATIC || !m_dynamic || m_kinematic)
        return;
    // Bullet moves a kinematic body only where it is put and gives it no mass in contacts.
    m_kinematic = true;
    // The real mass and inertia stay in m_mass and m_localInertia for clearBodyFlag to restore.
    m_body->setMassProps(0.0f, btVector3(0, 0, 0));
    m_body->setCollisionFlags(m_body->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
    m_body->setLinearVelocity(btVector3(0, 0, 0));
    m_body->setAngularVelocity(btVector3(0, 0, 0));
    // Bullet must not put the body to sleep, or a later target might not be followed.
    m_body->setActivationState(DISABLE_DEACTIVATION);
    m_hasSmooth = false;
}

void Actor::clearBodyFlag(NxBodyFlag flag)
{
    if (flag != NX_BF_KINEMATIC || !m_kinematic)
        return;
    // Cleared first, so that placeBody treats the actor as dynamic. A target still waiting is
    // reached by a jump, as no kinematic step will carry it out now.
    m_kinematic = false;
    if (m_hasTarget)
        placeBody(m_target * m_massLocalInverse);
    m_body->setCollisionFlags(m_body->getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT);
    m_body->setMassProps(m_mass, m_localInertia);
    m_body->updateInertiaTensor();
    // Bullet's ordinary setter refuses to leave DISABLE_DEACTIVATION, so the state is forced;
    // activate then resets the sleep timer.
    m_body->forceActivationState(ACTIVE_TAG);
    m_body->activate(true);
}

bool Actor::readBodyFlag(NxBodyFlag flag) const
{
    return flag == NX_BF_KINEMATIC && m_kinematic;
}

void Actor::setLinearDamping(NxReal damping)
{
    if (!m_dynamic)
        return;
    m_linearDamping = damping;
    m_body->setDamping(bulletDamping(m_linearDamping), bulletDamping(m_angularDamping));
}

void Actor::setAngularDamping(NxReal damping)
{
    if (!m_dynamic)
        return;
    m_angularDamping = damping;
    m_body->setDamping(bulletDamping(m_linearDamping), bulletDamping(m_angularDamping));
}

void Actor::setLinearVelocity(const NxVec3& velocity)
{
    if (!movable())
        return;
    m_body->setLinearVelocity(bt(velocity));
    m_body->activate(true);
}

NxVec3 Actor::getLinearVelocity() const
{
    return m_dynamic ? nx(m_body->getLinearVelocity()) : NxVec3();
}

void Actor::setAngularVelocity(const NxVec3& velocity)
{
    if (!movable())
        return;
    m_body->setAngularVelocity(bt(velocity));
    m_body->activate(true);
}

NxVec3 Actor::getAngularVelocity() const
{
    return m_dynamic ? nx(m_body->getAngularVelocity()) : NxVec3();
}

void Actor::setMaxAngularVelocity(NxReal limit)
{
    if (!m_dynamic)
        return;
    const bool was = isLimited();
    // NaN counts as no limit. The scene hears only of a change between limited and unlimited, so
    // going from 7 to 5 leaves its count alone.
    m_maxAngularVelocity = std::isnan(limit) ? -1.0f : limit;
    if (was != isLimited())
        m_scene.limitChanged(isLimited() ? 1 : -1);
}

void Actor::limitAngularVelocity()
{
    const btVector3 w = m_body->getAngularVelocity();
    const btScalar speed = w.length();
    // Scaling the whole vector keeps the axis of rotation: a spin of 14 under a limit of 7 is
    // halved. The test against 0 guards the division for a body at rest.
    if (speed > m_maxAngularVelocity && speed > 0)
        m_body->setAngularVelocity(w * (m_maxAngularVelocity / speed));
}

void Actor::setLinearMomentum(const NxVec3& momentum)
{
    if (movable())
        setLinearVelocity(NxVec3(momentum.x / m_mass, momentum.y / m_mass, momentum.z / m_mass));
}

NxVec3 Actor::getLinearMomentum() const
{
    return movable() ? nx(m_body->getLinearVelocity() * m_mass) : NxVec3();
}

btMatrix3x3 Actor::worldInertia() const
{
    const btMatrix3x3& inv = m_body->getInvInertiaTensorWorld();
    // A body that can't turn has a singular inverse tensor, and inverting that would divide by
    // zero; the zero matrix gives it no angular momentum.
    if (std::fabs(inv.determinant()) < 1e-20f)
        return btMatrix3x3(0, 0, 0, 0, 0, 0, 0, 0, 0);
    return inv.inverse();
}

void Actor::setAngularMomentum(const NxVec3& momentum)
{
    if (!movable())
        return;
    m_body->setAngularVelocity(m_body->getInvInertiaTensorWorld() * bt(momentum));
    m_body->activate(true);
}

NxVec3 Actor::getAngularMomentum() const
{
    return movable() ? nx(worldInertia() * m_body->getAngularVelocity()) : NxVec3();
}

// All the force methods end here with a world-space force and an offset from the centre of mass,
// not from the actor's origin. Static and kinematic actors ignore the call, and an unknown mode
// returns without waking the body.
void Actor::push(const btVector3& force, const btVector3& relative, NxForceMode mode, bool wakeup)
{
    if (!movable())
        return;
    switch (mode) {
    case NX_FORCE:
        m_body->applyForce(force, relative);
        break;
    case NX_IMPULSE:
        m_body->applyImpulse(force, relative);
        break;
    case NX_VELOCITY_CHANGE:
        // Bullet divides an impulse by the mass, so multiplying first cancels it: a change of 3 on
        // a mass of 2 is an impulse of 6 and adds a speed of 3.
        m_body->applyImpulse(force * m_mass, relative);
        break;
    case NX_SMOOTH_IMPULSE:
    case NX_SMOOTH_VELOCITY_CHANGE: {
        // Spread over the next step: kept until the step knows its length.
        const btVector3 impulse = mode == NX_SMOOTH_IMPULSE ? force : force * m_mass;
        m_smoothImpulse += impulse;
        // Away from the centre the impulse also turns the body, and that part is stored now, with
        // the offset as it is at the call.
        m_smoothAngularImpulse += relative.cross(impulse);
        m_hasSmooth = true;
        m_scene.pendingWork();
        break;
    }
    default:
        return;
    }
    if (wakeup)
        m_body->activate(true);
}

void Actor::turn(const btVector3& torque, NxForceMode mode, bool wakeup)
{
    if (!movable())
        return;
    switch (mode) {
    case NX_FORCE:
        m_body->applyTorque(torque);
        break;
    case NX_IMPULSE:
        m_body->applyTorqueImpulse(torque);
        break;
    case NX_VELOCITY_CHANGE:
        // Added directly, since the change in spin is wanted whatever the inertia.
        m_body->setAngularVelocity(m_body->getAngularVelocity() + torque);
        break;
    case NX_SMOOTH_IMPULSE:
    case NX_SMOOTH_VELOCITY_CHANGE:
        // A smooth change of spin is turned into an impulse using the inertia at the body's
        // present orientation, so both modes share one sum.
        m_smoothAngularImpulse += mode == NX_SMOOTH_IMPULSE ? torque : worldInertia() * torque;
        m_hasSmooth = true;
        m_scene.pendingWork();
        break;
    default:
        return;
    }
    if (wakeup)
        m_body->activate(true);
}

void Actor::addForce(const NxVec3& force, NxForceMode mode, bool wakeup)
{
    push(bt(force), btVector3(0, 0, 0), mode, wakeup);
}

void Actor::addLocalForce(const NxVec3& force, NxForceMode mode, bool wakeup)
{
    // Rotated by the actor's axes, not the body's, as the mass frame may have a rotation of its
    // own.
    push(actorTransform().getBasis() * bt(force), btVector3(0, 0, 0), mode, wakeup);
}

void Actor::addForceAtPos(const NxVec3& force, const NxVec3& position, NxForceMode mode, bool wakeup)
{
    push(bt(force), bt(position) - m_body->getWorldTransform().getOrigin(), mode, wakeup);
}

void Actor::addForceAtLocalPos(const NxVec3& force, const NxVec3& position, NxForceMode mode, bool wakeup)
{
    push(bt(force), actorTransform() * bt(position) - m_body->getWorldTransform().getOrigin(), mode, wakeup);
}

void Actor::addLocalForceAtPos(const NxVec3& force, const NxVec3& position, NxForceMode mode, bool wakeup)
{
    push(actorTransform().getBasis() * bt(force), bt(position) - m_body->getWorldTransform().getOrigin(), mode,
         wakeup);
}

void Actor::addLocalForceAtLocalPos(const NxVec3& force, const NxVec3& position, NxForceMode mode, bool wakeup)
{
    const btTransform a = actorTransform();
    push(a.getBasis() * bt(force), a * bt(position) - m_body->getWorldTransform().getOrigin(), mode, wakeup);
}

void Actor::addTorque(const NxVec3& torque, NxForceMode mode, bool wakeup)
{
    turn(bt(torque), mode, wakeup);
}

void Actor::addLocalTorque(const NxVec3& torque, NxForceMode mode, bool wakeup)
{
    turn(actorTransform().getBasis() * bt(torque), mode, wakeup);
}

bool Actor::isSleeping() const
{
    // A static actor never counts as sleeping, whatever state Bullet gives it.
    return m_dynamic && !m_body->isActive();
}

void Actor::wakeUp()
{
    if (m_dynamic)
        m_body->activate(true);
}

void Actor::beforeStep(int substeps, float fixedTimeStep)
{
    if (m_hasTarget) {
        // Bullet takes the kinematic body's velocity from where it was to where it is now.
        m_body->setWorldTransform(m_target);
        m_hasTarget = false;
    }
    if (m_hasSmooth && substeps > 0) {
        // Bullet applies a force through all the substeps of one step, so dividing by their total
        // time gives the impulse back: 6 over 3 substeps of 0.02 is a force of 100 for 0.06
        // seconds. With no substeps the sums wait for a later step, which also avoids dividing by
        // zero.
        const btScalar duration = substeps * fixedTimeStep;
        m_body->applyCentralForce(m_smoothImpulse / duration);
        m_body->applyTorque(m_smoothAngularImpulse / duration);
        m_smoothImpulse.setZero();
        m_smoothAngularImpulse.setZero();
        m_hasSmooth = false;
    }
}

}  // namespace kxphysx
