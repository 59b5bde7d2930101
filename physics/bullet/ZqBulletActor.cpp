/*
 * Drives one Bullet rigid body through the actor interface. A derived create calls bindScene,
 * makes a shape in the scene's store and hands it to createBody, which builds the motion state and
 * body and enters them into the world. Pose changes go through teleport, which writes the motion
 * state and the body together; pose reads come from the motion state alone. The scene object must
 * outlive the actor, because release gives the objects back to its store.
 */
#include "physics/bullet/ZqBulletActor.h"

#include "physics/bullet/ZqBulletScene.h"
#include "physics/bullet/ZqBulletTransform.h"
#include "physics/bullet/ZqBulletVector.h"

#include <btBulletDynamicsCommon.h>

#include <cmath>

using Zq::Bullet::fromBullet;
using Zq::Bullet::toBullet;

namespace {

// The comparison is exact: a frame off by rounding, or holding a NaN, counts as not identity and
// merely costs a matrix product on each pose read.
bool isIdentity(const Zq::ZqMatrix<float>& m)
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            if (m.at(r, c) != (r == c ? 1.0f : 0.0f))
                return false;
    return true;
}

}  // namespace

ZqBulletActor::~ZqBulletActor()
{
    // The leaf's own members, if any, are gone by now; release touches only ours.
    ZqBulletActor::release();
}

// On false the create must stop before touching store(), since scene may be null. With no body
// made, the other methods then fall back on their null checks.
bool ZqBulletActor::bindScene(ZqScene* target)
{
    scene = dynamic_cast<ZqBulletScene*>(target);
    return scene != nullptr && scene->world() != nullptr;
}

// Dereferences scene unchecked, so bindScene must have succeeded first.
ZqBulletBodyStore& ZqBulletActor::store() const
{
    return scene->bodyStore();
}

// The frame is only remembered here, not applied: the body itself starts at the origin and stays
// there until a pose is set.
void ZqBulletActor::createBody(btCollisionShape* newShape, const Zq::ZqMatrix<float>& frame, float newMass)
{
    shape = newShape;
    localFrame = frame;
    inverseLocalFrame = frame;
    inverseLocalFrame.invert();
    localFrameIsIdentity = isIdentity(frame);

    // A negative or undefined mass would give Bullet a negative or NaN inverse mass.
    mass = newMass > 0.0f && std::isfinite(newMass) ? newMass : 0.0f;
    // Inertia stays zero for a mass of 0, which Bullet takes as the mark of a static body.
    btVector3 inertia(0, 0, 0);
    if (mass != 0.0f)
        shape->calculateLocalInertia(mass, inertia);

    // The motion state must exist before the body, whose constructor reads its starting transform
    // from it.
    auto* motionState = store().make<btDefaultMotionState>(btTransform::getIdentity(), btTransform::getIdentity());
    btRigidBody::btRigidBodyConstructionInfo info(mass, motionState, shape, inertia);
    body = store().make<btRigidBody>(info);
    scene->world()->addRigidBody(body);
}

void ZqBulletActor::wake()
{
    if (body && !body->isStaticObject())
        body->activate(true);
}

// The mass member is left untouched, so getMass still answers with it and clearKinematic can
// restore it. Calling this twice is harmless because of the early return.
void ZqBulletActor::setKinematic()
{
    if (!body || mass == 0.0f || body->isKinematicObject())
        return;
    // Bullet moves a kinematic body from its motion state and gives it no mass in contacts.
    body->setMassProps(0.0f, btVector3(0, 0, 0));
    // The flags are read after setMassProps, which changes them itself for a mass of 0; a copy
    // taken earlier would undo that.
    body->setCollisionFlags(body->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
    body->setLinearVelocity(btVector3(0, 0, 0));
    body->setAngularVelocity(btVector3(0, 0, 0));
    // Bullet skips sleeping kinematic bodies when it reads motion states, so this one is kept from
    // falling asleep.
    body->setActivationState(DISABLE_DEACTIVATION);
}

void ZqBulletActor::clearKinematic()
{
    if (!body || !body->isKinematicObject())
        return;
    body->setCollisionFlags(body->getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT);
    // Setting the body kinematic wiped its inertia, so it is worked out again from the shape and
    // the remembered mass.
    btVector3 inertia(0, 0, 0);
    shape->calculateLocalInertia(mass, inertia);
    body->setMassProps(mass, inertia);
    body->updateInertiaTensor();
    // A plain setActivationState is ignored while the state is DISABLE_DEACTIVATION, so the change
    // has to be forced.
    body->forceActivationState(ACTIVE_TAG);
    body->activate(true);
}

bool ZqBulletActor::isKinematic() const
{
    return body && body->isKinematicObject();
}

void ZqBulletActor::setLinearDamping(float damping)
{
    if (!body)
        return;
    // Bullet sets both dampings in one call, so the angular one is passed back as it was. It also
    // clamps them to 0..1: setting 1.5 reads back as 1.
    body->setDamping(damping, body->getAngularDamping());
}

float ZqBulletActor::getLinearDamping() const
{
    if (!body)
        return 0.0f;
    return body->getLinearDamping();
}

void ZqBulletActor::setAngularDamping(float damping)
{
    if (!body)
        return;
    body->setDamping(body->getLinearDamping(), damping);
}

float ZqBulletActor::getAngularDamping() const
{
    if (!body)
        return 0.0f;
    return body->getAngularDamping();
}

void ZqBulletActor::setLinearVelocity(const Zq::ZqBaseVector<float>& velocity)
{
    if (!body)
        return;
    const btVector3 v = toBullet(velocity);
    body->setLinearVelocity(v);
    body->updateInertiaTensor();
    // A zero velocity does not wake the body, so stopping a sleeping one leaves it asleep.
    if (!v.isZero())
        wake();
}

Zq::ZqVector<float> ZqBulletActor::getLinearVelocity() const
{
    if (!body)
        return Zq::ZqVector<float>();
    return fromBullet(body->getLinearVelocity());
}

void ZqBulletActor::setAngularVelocity(const Zq::ZqBaseVector<float>& velocity)
{
    if (!body)
        return;
    const btVector3 v = toBullet(velocity);
    body->setAngularVelocity(v);
    body->updateInertiaTensor();
    if (!v.isZero())
        wake();
}

Zq::ZqVector<float> ZqBulletActor::getAngularVelocity() const
{
    if (!body)
        return Zq::ZqVector<float>();
    return fromBullet(body->getAngularVelocity());
}

void ZqBulletActor::setRestitution(float restitution)
{
    if (!body)
        return;
    body->setRestitution(restitution);
}

void ZqBulletActor::setStaticFriction(float friction)
{
    if (!body)
        return;
    body->setFriction(friction);
}

void ZqBulletActor::setDynamicFriction(float friction)
{
    if (!body)
        return;
    body->setFriction(friction);
}

void ZqBulletActor::addForce(int kind, int mode, const Zq::ZqBaseVector<float>& force,
                             const Zq::ZqBaseVector<float>& position)
{
    if (!body)
        return;
    const btVector3 f = toBullet(force);
    switch (kind) {
    case kLocalForceAtCentre:
    case kWorldForceAtCentre:
        if (mode == kImpulse)
            body->applyCentralImpulse(f);
        else
            body->applyCentralForce(f);
        break;
    // The offset adds a torque of position cross force: a force of (0, 10, 0) at (2, 0, 0) also
    // turns the body with (0, 0, 20).
    case kLocalForceAtLocalPosition:
    case kLocalForceAtWorldPosition:
    case kWorldForceAtLocalPosition:
    case kWorldForceAtWorldPosition:
        if (mode == kImpulse)
            body->applyImpulse(f, toBullet(position));
        else
            body->applyForce(f, toBullet(position));
        break;
    // An unknown kind applies nothing and does not wake the body either.
    default:
        return;
    }
    if (!f.isZero())
        wake();
}

void ZqBulletActor::addTorque(int /*kind*/, int mode, const Zq::ZqBaseVector<float>& torque)
{
    if (!body)
        return;
    const btVector3 t = toBullet(torque);
    if (mode == kImpulse)
        body->applyTorqueImpulse(t);
    else
        body->applyTorque(t);
    if (!t.isZero())
        wake();
}

void ZqBulletActor::setGlobalPosition(const Zq::ZqBaseVector<float>& position)
{
    if (!body)
        return;
    // Starting from the stored transform keeps the rotation, as only the origin is replaced.
    btMotionState* state = body->getMotionState();
    btTransform w;
    state->getWorldTransform(w);
    w.setOrigin(toBullet(position));
    teleport(w);
}

// The local frame is taken off here but not added by setGlobalPosition. With an unrotated frame at
// (0, 1, 0), setting (5, 1, 0) reads back (5, 0, 0).
Zq::ZqVector<float> ZqBulletActor::getGlobalPosition() const
{
    return getGlobalPose().translation();
}

void ZqBulletActor::setGlobalOrientation(const Zq::ZqMatrix<float>& orientation)
{
    if (!body)
        return;
    btMotionState* state = body->getMotionState();
    btTransform w;
    state->getWorldTransform(w);
    // Only the rotation of the given matrix is used; its translation is dropped and the body stays
    // in place.
    w.setBasis(toBullet(orientation).getBasis());
    teleport(w);
}

void ZqBulletActor::setGlobalPose(const Zq::ZqMatrix<float>& pose)
{
    if (!body)
        return;
    // The local frame comes first in the product. With unrotated matrices, a frame at (0, 1, 0)
    // and a pose at (5, 0, 0) put the body at (5, 1, 0), and getGlobalPose multiplies by the
    // inverse to return (5, 0, 0).
    teleport(toBullet(Zq::multiply(localFrame, pose)));
    const Zq::ZqVector<float> zero;
    setLinearVelocity(zero);
    setAngularVelocity(zero);
}

Zq::ZqMatrix<float> ZqBulletActor::getGlobalPose() const
{
    if (!body)
        return Zq::ZqMatrix<float>();
    // The motion state holds the pose Bullet hands over after each step; its centre-of-mass
    // offset is always the identity here, so its graphics transform is that pose.
    const btTransform& w = static_cast<const btDefaultMotionState*>(body->getMotionState())->m_graphicsWorldTrans;
    if (localFrameIsIdentity)
        return fromBullet(w);
    return Zq::multiply(inverseLocalFrame, fromBullet(w));
}

// Expects a body; the callers check for one.
void ZqBulletActor::teleport(const btTransform& w)
{
    // Both copies must change: getGlobalPose reads the motion state, while the simulation works
    // from the body's own transform.
    body->getMotionState()->setWorldTransform(w);
    body->setCenterOfMassTransform(w);
    // The broadphase learns where the body is now, not at the next step: a body is created at
    // the origin and placed afterwards, and until its bounds move it overlaps every other body
    // still waiting there, which makes handing thousands of pieces over quadratic.
    btDiscreteDynamicsWorld* world = scene ? scene->world() : nullptr;
    if (world && body->getBroadphaseHandle())
        world->updateSingleAabb(body);
    // A teleported body must meet its new surroundings even if it was asleep.
    wake();
}

// May be called repeatedly, since the pointers are cleared and the store ignores null.
void ZqBulletActor::release()
{
    if (!scene)
        return;
    if (body) {
        // A scene released before its bodies has already dropped them from its world.
        if (btDiscreteDynamicsWorld* world = scene->world())
            world->removeRigidBody(body);
        // The motion state is reached through the body, so it goes first; the shape goes last
        // because the body refers to it.
        store().destroy(body->getMotionState());
        store().destroy(body);
    }
    store().destroy(shape);
    body = nullptr;
    shape = nullptr;
}
