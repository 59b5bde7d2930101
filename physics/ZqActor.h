#pragma once

#include "foundation/zq/ZqArray.h"
#include "foundation/zq/ZqMatrix.h"
#include "foundation/zq/ZqVector.h"

#include <cstdint>

class ZqScene;

// One simulated rigid body, whatever the engine. Lengths are engine units, velocities per
// second; vectors handed in are read through x, y, z (w ignored) and vectors handed out have
// w 0; matrices are row-vector with the translation in row 3. An operation an engine does not
// support does nothing and returns false, 0, null or the zero vector.
class ZqActor
{
public:
    // The operand kinds of addForce: where the force is given and where it acts.
    enum ForceKind {
        kLocalForceAtCentre = 1,
        kLocalForceAtLocalPosition = 2,
        kLocalForceAtWorldPosition = 3,
        kWorldForceAtCentre = 4,
        kWorldForceAtLocalPosition = 5,
        kWorldForceAtWorldPosition = 6,
    };
    // How a force or torque acts: the engines' own numbering.
    enum ForceMode {
        kForce = 0,
        kImpulse = 1,
        kVelocityChange = 2,
        kSmoothImpulse = 3,
        kSmoothVelocityChange = 4,
    };
    enum TorqueKind { kLocalTorque = 1, kWorldTorque = 2 };
    // The `which` of raiseActorFlag and clearActorFlag.
    enum ActorFlag { kCollisionsOff = 0, kResponseOff = 1 };

    ZqActor() = default;
    ZqActor(const ZqActor&) = delete;
    ZqActor& operator=(const ZqActor&) = delete;
    virtual ~ZqActor() = default;

    virtual void setKinematic() = 0;
    virtual void clearKinematic() = 0;
    virtual bool isKinematic() const = 0;
    virtual void setSolverIterations(std::uint32_t count) = 0;
    virtual void setGroup(std::uint16_t group) = 0;
    virtual std::uint16_t getGroup() const = 0;
    virtual void setLinearDamping(float damping) = 0;
    virtual float getLinearDamping() const = 0;
    virtual void setAngularDamping(float damping) = 0;
    virtual float getAngularDamping() const = 0;
    virtual void setLinearVelocity(const Zq::ZqBaseVector<float>& velocity) = 0;
    virtual Zq::ZqVector<float> getLinearVelocity() const = 0;
    virtual void setAngularVelocity(const Zq::ZqBaseVector<float>& velocity) = 0;
    virtual Zq::ZqVector<float> getAngularVelocity() const = 0;
    virtual void setMaxAngularVelocity(float limit) = 0;
    virtual float getMaxAngularVelocity() const = 0;
    virtual void setLinearMomentum(const Zq::ZqBaseVector<float>& momentum) = 0;
    virtual Zq::ZqVector<float> getLinearMomentum() const = 0;
    virtual void setAngularMomentum(const Zq::ZqBaseVector<float>& momentum) = 0;
    virtual Zq::ZqVector<float> getAngularMomentum() const = 0;
    virtual void setRestitution(float restitution) = 0;
    virtual void setStaticFriction(float friction) = 0;
    virtual void setDynamicFriction(float friction) = 0;
    // kind: ForceKind (any other value applies nothing); mode: ForceMode. The position is not
    // read by the kinds that act at the centre of mass.
    virtual void addForce(int kind, int mode, const Zq::ZqBaseVector<float>& force,
                          const Zq::ZqBaseVector<float>& position) = 0;
    virtual void addTorque(int kind, int mode, const Zq::ZqBaseVector<float>& torque) = 0;
    virtual void setStoredVector(const Zq::ZqVector<float>& v) = 0;
    virtual Zq::ZqVector<float>& getStoredVector() = 0;
    virtual void setGlobalPosition(const Zq::ZqBaseVector<float>& position) = 0;
    virtual Zq::ZqVector<float> getGlobalPosition() const = 0;
    virtual void setGlobalOrientation(const Zq::ZqMatrix<float>& orientation) = 0;
    virtual void setGlobalPose(const Zq::ZqMatrix<float>& pose) = 0;
    virtual void moveGlobalPose(const Zq::ZqMatrix<float>& pose) = 0;
    virtual Zq::ZqMatrix<float> getGlobalPose() const = 0;
    // The upper 3×3 taken as the engine's own column-vector rotation, not transposed.
    virtual void setGlobalOrientationRaw(const Zq::ZqMatrix<float>& orientation) = 0;
    virtual Zq::ZqVector<float> getCMassGlobalPosition() const = 0;
    virtual float getMass() const = 0;
    virtual void setCMassOffsetLocalPose(const Zq::ZqMatrix<float>& pose) = 0;
    virtual void moveGlobalPosition(const Zq::ZqBaseVector<float>& position) = 0;
    virtual void moveGlobalOrientation(const Zq::ZqMatrix<float>& orientation) = 0;
    virtual void raiseActorFlag(int which) = 0;
    virtual void clearActorFlag(int which) = 0;
    virtual std::uint32_t getShapeCount() const = 0;
    virtual void clearShapeList() = 0;
    virtual void attachToScene(ZqScene* scene, float density) = 0;
    virtual void* nativeHandle() const = 0;
    virtual void setUserData(void* data) = 0;
    // Removes the body from its scene and frees the engine objects; later calls do nothing.
    virtual void release() = 0;
    virtual void draw() = 0;
    // 0 for a Bullet body, 1 for a PhysX body.
    virtual std::int16_t engineId() const = 0;

protected:
    Zq::ZqVector<float> storedVector;
};

namespace Zq {
extern template class ZqArray<ZqActor*, ZqActor*>;
}
