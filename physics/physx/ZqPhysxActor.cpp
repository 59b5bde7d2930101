/*
 * Wraps one PhysX actor behind the engine-neutral actor interface. Creation runs in order:
 * bindScene, then the material and shape descriptors, then makeEngineActor, which turns the
 * collected actorDesc into an engine actor. From then on the calls that touch the engine actor ask
 * live() for it first, so they do nothing, or return zero or a default value, once the actor or
 * its engine scene is gone. Vectors and poses are converted on the way in and out.
 */
#include "physics/physx/ZqPhysxActor.h"

#include "physics/physx/ZqPhysxPose.h"
#include "physics/physx/ZqPhysxScene.h"
#include "physics/physx/ZqPhysxVector.h"

using Zq::Physx::fromPhysx;
using Zq::Physx::toPhysx;

namespace {

// The engine's actor flag for the `which` of raiseActorFlag and clearActorFlag; 0 for none.
NxU32 actorFlag(int which)
{
    switch (which) {
    case ZqActor::kCollisionsOff:
        return NX_AF_DISABLE_COLLISION;
    case ZqActor::kResponseOff:
        return NX_AF_DISABLE_RESPONSE;
    default:
        return 0;
    }
}

}  // namespace

// The cast gives null for a null target and for a scene of another back end. The scene member is
// replaced even when the result is false. Makers of materials and actors use it without checking,
// so they may run only after this has returned true.
bool ZqPhysxActor::bindScene(ZqScene* target)
{
    scene = dynamic_cast<ZqPhysxScene*>(target);
    return scene && scene->engineScene();
}

// Keeps the index so that the restitution and friction setters can find the material later;
// ownsMaterial is what enables them.
NxMaterialIndex ZqPhysxActor::makeMaterial(float restitution, float staticFriction, float dynamicFriction)
{
    materialIndex = scene->createMaterial(restitution, staticFriction, dynamicFriction);
    ownsMaterial = true;
    return materialIndex;
}

// A null body descriptor makes a static actor in PhysX, while a body descriptor makes one that can
// move. The density is passed on in both cases.
bool ZqPhysxActor::makeEngineActor(bool withBody, float density)
{
    if (withBody) {
        actorDesc.body = &bodyDesc;
        actorDesc.density = density;
    } else {
        actorDesc.body = nullptr;
        actorDesc.density = density;
    }
    engineActor = scene->engineScene()->createActor(actorDesc);
    // Records which life of the scene the actor belongs to, for live() to compare. It is stored
    // even when creation failed, which does no harm because live() tests the pointer first.
    engineGeneration = scene->generation();
    return engineActor != nullptr;
}

// The list holds a pointer, not a copy, so the shape descriptor has to outlive the createActor
// call. Clearing first keeps an earlier shape from being attached as well.
void ZqPhysxActor::setOnlyShape(NxShapeDesc& shape)
{
    actorDesc.shapes.clear();
    actorDesc.shapes.pushBack(&shape);
}

// The tests run left to right, so scene is known to be non-null before it is used. The generation
// catches a scene that was released and built again: it has an engine scene once more, but an
// actor made under generation 1 does not belong to generation 2, and its pointer must not be
// touched.
NxActor* ZqPhysxActor::live() const
{
    if (!engineActor || !scene || !scene->engineScene() || scene->generation() != engineGeneration)
        return nullptr;
    return engineActor;
}

void ZqPhysxActor::setKinematic()
{
    if (NxActor* a = live())
        a->raiseBodyFlag(NX_BF_KINEMATIC);
}

void ZqPhysxActor::clearKinematic()
{
    if (NxActor* a = live())
        a->clearBodyFlag(NX_BF_KINEMATIC);
}

// False also when there is no live actor.
bool ZqPhysxActor::isKinematic() const
{
    NxActor* a = live();
    return a && a->readBodyFlag(NX_BF_KINEMATIC);
}

void ZqPhysxActor::setSolverIterations(std::uint32_t count)
{
    if (NxActor* a = live())
        a->setSolverIterationCount(count);
}

void ZqPhysxActor::setGroup(std::uint16_t group)
{
    if (NxActor* a = live())
        a->setGroup(group);
}

// Group 0 is also the answer without a live actor, so the two cases look the same to the caller.
std::uint16_t ZqPhysxActor::getGroup() const
{
    NxActor* a = live();
    return a ? a->getGroup() : 0;
}

void ZqPhysxActor::setLinearDamping(float damping)
{
    if (NxActor* a = live())
        a->setLinearDamping(damping);
}

float ZqPhysxActor::getLinearDamping() const
{
    NxActor* a = live();
    return a ? a->getLinearDamping() : 0.0f;
}

void ZqPhysxActor::setAngularDamping(float damping)
{
    if (NxActor* a = live())
        a->setAngularDamping(damping);
}

float ZqPhysxActor::getAngularDamping() const
{
    NxActor* a = live();
    return a ? a->getAngularDamping() : 0.0f;
}

void ZqPhysxActor::setLinearVelocity(const Zq::ZqBaseVector<float>& velocity)
{
    if (NxActor* a = live())
        a->setLinearVelocity(toPhysx(velocity));
}

Zq::ZqVector<float> ZqPhysxActor::getLinearVelocity() const
{
    NxActor* a = live();
    return a ? fromPhysx(a->getLinearVelocity()) : Zq::ZqVector<float>();
}

void ZqPhysxActor::setAngularVelocity(const Zq::ZqBaseVector<float>& velocity)
{
    if (NxActor* a = live())
        a->setAngularVelocity(toPhysx(velocity));
}

Zq::ZqVector<float> ZqPhysxActor::getAngularVelocity() const
{
    NxActor* a = live();
    return a ? fromPhysx(a->getAngularVelocity()) : Zq::ZqVector<float>();
}

void ZqPhysxActor::setMaxAngularVelocity(float limit)
{
    if (NxActor* a = live())
        a->setMaxAngularVelocity(limit);
}

float ZqPhysxActor::getMaxAngularVelocity() const
{
    NxActor* a = live();
    return a ? a->getMaxAngularVelocity() : 0.0f;
}

// Changes the velocity through the mass: a momentum of 6 on a mass of 2 gives a speed of 3.
void ZqPhysxActor::setLinearMomentum(const Zq::ZqBaseVector<float>& momentum)
{
    if (NxActor* a = live())
        a->setLinearMomentum(toPhysx(momentum));
}

Zq::ZqVector<float> ZqPhysxActor::getLinearMomentum() const
{
    NxActor* a = live();
    return a ? fromPhysx(a->getLinearMomentum()) : Zq::ZqVector<float>();
}

void ZqPhysxActor::setAngularMomentum(const Zq::ZqBaseVector<float>& momentum)
{
    if (NxActor* a = live())
        a->setAngularMomentum(toPhysx(momentum));
}

Zq::ZqVector<float> ZqPhysxActor::getAngularMomentum() const
{
    NxActor* a = live();
    return a ? fromPhysx(a->getAngularMomentum()) : Zq::ZqVector<float>();
}

// Works only on a material made by makeMaterial; otherwise materialIndex does not name one
// belonging to this actor. live() also vouches for scene and its engine scene, which the next line
// uses unchecked. The same holds for the two friction setters.
void ZqPhysxActor::setRestitution(float restitution)
{
    if (ownsMaterial && live())
        scene->engineScene()->getMaterialFromIndex(materialIndex)->setRestitution(restitution);
}

void ZqPhysxActor::setStaticFriction(float friction)
{
    if (ownsMaterial && live())
        scene->engineScene()->getMaterialFromIndex(materialIndex)->setStaticFriction(friction);
}

void ZqPhysxActor::setDynamicFriction(float friction)
{
    if (ownsMaterial && live())
        scene->engineScene()->getMaterialFromIndex(materialIndex)->setDynamicFriction(friction);
}

// The kind selects both the frame of the force and the frame of the point it acts on. With
// kLocalForceAtWorldPosition, for example, the force turns with the body while the point is given
// in world space. The two kinds at the centre ignore position, and an unknown kind does nothing.
void ZqPhysxActor::addForce(int kind, int mode, const Zq::ZqBaseVector<float>& force,
                            const Zq::ZqBaseVector<float>& position)
{
    NxActor* a = live();
    if (!a)
        return;
    const NxVec3 f = toPhysx(force);
    // Cast without translation, so callers must pass the engine's own force mode values.
    const auto m = static_cast<NxForceMode>(mode);
    switch (kind) {
    case kLocalForceAtCentre:
        // The final true, here and in the calls below, wakes a sleeping actor so the force takes
        // effect.
        a->addLocalForce(f, m, true);
        break;
    case kLocalForceAtLocalPosition:
        a->addLocalForceAtLocalPos(f, toPhysx(position), m, true);
        break;
    case kLocalForceAtWorldPosition:
        a->addLocalForceAtPos(f, toPhysx(position), m, true);
        break;
    case kWorldForceAtCentre:
        a->addForce(f, m, true);
        break;
    case kWorldForceAtLocalPosition:
        a->addForceAtLocalPos(f, toPhysx(position), m, true);
        break;
    case kWorldForceAtWorldPosition:
        a->addForceAtPos(f, toPhysx(position), m, true);
        break;
    default:
        break;
    }
}

// Follows addForce: the mode is cast unchanged, the actor is woken and an unknown kind is ignored.
// A torque has no point of application, so only its frame is chosen.
void ZqPhysxActor::addTorque(int kind, int mode, const Zq::ZqBaseVector<float>& torque)
{
    NxActor* a = live();
    if (!a)
        return;
    if (kind == kLocalTorque)
        a->addLocalTorque(toPhysx(torque), static_cast<NxForceMode>(mode), true);
    else if (kind == kWorldTorque)
        a->addTorque(toPhysx(torque), static_cast<NxForceMode>(mode), true);
}

void ZqPhysxActor::setGlobalPosition(const Zq::ZqBaseVector<float>& position)
{
    if (NxActor* a = live())
        a->setGlobalPosition(toPhysx(position));
}

Zq::ZqVector<float> ZqPhysxActor::getGlobalPosition() const
{
    NxActor* a = live();
    return a ? fromPhysx(a->getGlobalPosition()) : Zq::ZqVector<float>();
}

void ZqPhysxActor::setGlobalOrientation(const Zq::ZqMatrix<float>& orientation)
{
    if (NxActor* a = live())
        a->setGlobalOrientation(Zq::Physx::orientationIn(orientation));
}

// Places the actor at the pose at once, unlike moveGlobalPose.
void ZqPhysxActor::setGlobalPose(const Zq::ZqMatrix<float>& pose)
{
    if (NxActor* a = live())
        a->setGlobalPose(Zq::Physx::poseIn(pose));
}

// Meant for kinematic actors: the engine carries the actor to the pose during the next step, so it
// pushes what it meets instead of appearing there.
void ZqPhysxActor::moveGlobalPose(const Zq::ZqMatrix<float>& pose)
{
    if (NxActor* a = live())
        a->moveGlobalPose(Zq::Physx::poseIn(pose));
}

Zq::ZqMatrix<float> ZqPhysxActor::getGlobalPose() const
{
    NxActor* a = live();
    return a ? Zq::Physx::poseOut(a->getGlobalPose()) : Zq::ZqMatrix<float>();
}

// Differs from setGlobalOrientation only in the conversion used, rawOrientationIn in place of
// orientationIn.
void ZqPhysxActor::setGlobalOrientationRaw(const Zq::ZqMatrix<float>& orientation)
{
    if (NxActor* a = live())
        a->setGlobalOrientation(Zq::Physx::rawOrientationIn(orientation));
}

Zq::ZqVector<float> ZqPhysxActor::getCMassGlobalPosition() const
{
    NxActor* a = live();
    return a ? fromPhysx(a->getCMassGlobalPosition()) : Zq::ZqVector<float>();
}

// May be 0 simply because no actor is live, so check before dividing by it.
float ZqPhysxActor::getMass() const
{
    NxActor* a = live();
    return a ? a->getMass() : 0.0f;
}

void ZqPhysxActor::setCMassOffsetLocalPose(const Zq::ZqMatrix<float>& pose)
{
    if (NxActor* a = live())
        a->setCMassOffsetLocalPose(Zq::Physx::poseIn(pose));
}

void ZqPhysxActor::moveGlobalPosition(const Zq::ZqBaseVector<float>& position)
{
    if (NxActor* a = live())
        a->moveGlobalPosition(toPhysx(position));
}

void ZqPhysxActor::moveGlobalOrientation(const Zq::ZqMatrix<float>& orientation)
{
    if (NxActor* a = live())
        a->moveGlobalOrientation(Zq::Physx::orientationIn(orientation));
}

void ZqPhysxActor::raiseActorFlag(int which)
{
    NxActor* a = live();
    // A flag of 0 means actorFlag did not recognise which, and the engine is then not called.
    if (const NxU32 flag = actorFlag(which); a && flag)
        a->raiseActorFlag(static_cast<NxActorFlag>(flag));
}

void ZqPhysxActor::clearActorFlag(int which)
{
    NxActor* a = live();
    if (const NxU32 flag = actorFlag(which); a && flag)
        a->clearActorFlag(static_cast<NxActorFlag>(flag));
}

std::uint32_t ZqPhysxActor::getShapeCount() const
{
    NxActor* a = live();
    return a ? a->getNbShapes() : 0;
}

// Empties only the descriptor used for the next creation; an engine actor that already exists
// keeps its shapes.
void ZqPhysxActor::clearShapeList()
{
    actorDesc.shapes.clear();
}

// A scene that cannot be bound is ignored silently, and no engine actor is created.
void ZqPhysxActor::attachToScene(ZqScene* target, float density)
{
    if (bindScene(target))
        createEngineActor(density);
}

// Any non-null value also makes this actor a candidate for ZqContactReport, which moves the actor
// of a pair that carries user data.
void ZqPhysxActor::setUserData(void* data)
{
    if (NxActor* a = live())
        a->userData = data;
}

// The engine is asked to release the actor only while it is live; after its scene has gone, the
// stale pointer is just dropped. A second call finds a null pointer and does nothing.
void ZqPhysxActor::release()
{
    if (NxActor* a = live())
        scene->engineScene()->releaseActor(*a);
    engineActor = nullptr;
}
