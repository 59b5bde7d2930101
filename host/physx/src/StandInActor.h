#pragma once

#include "NxPhysics.h"
#include "StandInShapes.h"

#include <btBulletDynamicsCommon.h>

#include <memory>
#include <vector>

namespace kxphysx {

class Scene;

// An actor over one Bullet rigid body without a motion state: the body's transform is the
// actor's mass frame (the actor's pose times its mass-local pose), so poses are read without
// interpolation. A single shape whose frame is the mass frame is the body's shape itself;
// anything else goes into a compound.
class Actor final : public NxActor
{
public:
    Actor(Scene& scene, std::uint32_t id);
    ~Actor() override;

    // Builds the body from a description the scene has checked; false when it cannot be made.
    bool build(const NxActorDesc& desc);
    void buildGroundPlane();
    // Takes the body out of the world and frees it and the shapes; what is left is an empty
    // shell that only the scene keeps.
    void retire();

    NxScene& getScene() const override;
    void setGlobalPose(const NxMat34& pose) override;
    void setGlobalPosition(const NxVec3& position) override;
    void setGlobalOrientation(const NxMat33& orientation) override;
    NxMat34 getGlobalPose() const override;
    NxVec3 getGlobalPosition() const override;
    NxMat33 getGlobalOrientation() const override;
    void moveGlobalPose(const NxMat34& pose) override;
    void moveGlobalPosition(const NxVec3& position) override;
    void moveGlobalOrientation(const NxMat33& orientation) override;
    void setCMassOffsetLocalPose(const NxMat34& pose) override;
    NxMat34 getCMassLocalPose() const override { return fromBullet(m_massLocal); }
    NxVec3 getCMassGlobalPosition() const override;
    NxReal getMass() const override { return m_dynamic ? m_mass : 0.0f; }
    bool isDynamic() const override { return m_dynamic; }
    NxU32 getNbShapes() const override { return static_cast<NxU32>(m_nxShapes.size()); }
    NxShape* const* getShapes() const override { return m_nxShapes.data(); }
    void setGroup(NxActorGroup group) override;
    NxActorGroup getGroup() const override { return m_group; }
    void raiseActorFlag(NxActorFlag flag) override;
    void clearActorFlag(NxActorFlag flag) override;
    bool readActorFlag(NxActorFlag flag) const override { return (m_actorFlags & flag) != 0; }
    void raiseBodyFlag(NxBodyFlag flag) override;
    void clearBodyFlag(NxBodyFlag flag) override;
    bool readBodyFlag(NxBodyFlag flag) const override;
    void setSolverIterationCount(NxU32 count) override { m_solverIterations = count; }
    NxU32 getSolverIterationCount() const override { return m_solverIterations; }
    void setLinearDamping(NxReal damping) override;
    NxReal getLinearDamping() const override { return m_linearDamping; }
    void setAngularDamping(NxReal damping) override;
    NxReal getAngularDamping() const override { return m_angularDamping; }
    void setLinearVelocity(const NxVec3& velocity) override;
    NxVec3 getLinearVelocity() const override;
    void setAngularVelocity(const NxVec3& velocity) override;
    NxVec3 getAngularVelocity() const override;
    void setMaxAngularVelocity(NxReal limit) override;
    NxReal getMaxAngularVelocity() const override { return m_maxAngularVelocity; }
    void setLinearMomentum(const NxVec3& momentum) override;
    NxVec3 getLinearMomentum() const override;
    void setAngularMomentum(const NxVec3& momentum) override;
    NxVec3 getAngularMomentum() const override;
    void addForce(const NxVec3& force, NxForceMode mode, bool wakeup) override;
    void addLocalForce(const NxVec3& force, NxForceMode mode, bool wakeup) override;
    void addForceAtPos(const NxVec3& force, const NxVec3& position, NxForceMode mode, bool wakeup) override;
    void addForceAtLocalPos(const NxVec3& force, const NxVec3& position, NxForceMode mode, bool wakeup) override;
    void addLocalForceAtPos(const NxVec3& force, const NxVec3& position, NxForceMode mode, bool wakeup) override;
    void addLocalForceAtLocalPos(const NxVec3& force, const NxVec3& position, NxForceMode mode,
                                 bool wakeup) override;
    void addTorque(const NxVec3& torque, NxForceMode mode, bool wakeup) override;
    void addLocalTorque(const NxVec3& torque, NxForceMode mode, bool wakeup) override;
    bool isSleeping() const override;
    void wakeUp() override;

    // For the scene.
    std::uint32_t id() const { return m_id; }
    btRigidBody* body() const { return m_body; }
    NxMaterialIndex material() const;
    bool hasPendingWork() const { return m_hasTarget || m_hasSmooth; }
    // Before a step of `substeps` sub-steps: kinematic targets and smooth impulses.
    void beforeStep(int substeps, float fixedTimeStep);
    void limitAngularVelocity();
    bool isLimited() const { return m_maxAngularVelocity >= 0; }
    // Friction and restitution from the actor's material and the SDK's friction scaling.
    void applyMaterial(float frictionScaling);

    std::size_t slot = 0;  // the scene's index of this actor

private:
    bool movable() const { return m_body && m_dynamic && !m_kinematic; }
    btTransform actorTransform() const;
    void placeBody(const btTransform& actor);
    void setTarget(const btTransform& actor);
    // One force or impulse in world axes, at a point relative to the centre of mass.
    void push(const btVector3& force, const btVector3& relative, NxForceMode mode, bool wakeup);
    void turn(const btVector3& torque, NxForceMode mode, bool wakeup);
    btMatrix3x3 worldInertia() const;
    void rebuildCollision();
    void addToWorld();
    void removeFromWorld();

    Scene& m_scene;
    std::uint32_t m_id;
    std::vector<std::unique_ptr<ShapeCore>> m_shapes;
    std::vector<NxShape*> m_nxShapes;
    btCollisionShape* m_collision = nullptr;
    btCompoundShape* m_compound = nullptr;  // owned when the shapes need one
    btRigidBody* m_body = nullptr;
    btTransform m_massLocal = btTransform::getIdentity();
    btTransform m_massLocalInverse = btTransform::getIdentity();
    bool m_massLocalIsIdentity = true;
    bool m_dynamic = false;
    bool m_kinematic = false;
    float m_mass = 0.0f;
    btVector3 m_localInertia = btVector3(0, 0, 0);
    NxActorGroup m_group = 0;
    NxU32 m_actorFlags = 0;
    NxU32 m_solverIterations = 4;
    float m_linearDamping = 0.0f;
    float m_angularDamping = 0.05f;
    float m_maxAngularVelocity = -1.0f;
    bool m_hasTarget = false;
    btTransform m_target;
    bool m_hasSmooth = false;
    btVector3 m_smoothImpulse = btVector3(0, 0, 0);
    btVector3 m_smoothAngularImpulse = btVector3(0, 0, 0);
};

}  // namespace kxphysx
