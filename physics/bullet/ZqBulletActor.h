#pragma once

#include "physics/ZqActor.h"
#include "physics/bullet/ZqBulletBodyStore.h"

class btCollisionShape;
class btRigidBody;
class btTransform;
class ZqBulletScene;

// A body over one Bullet rigid body. Its pose lives in the body's motion state. The shape may
// sit in the body at a local frame: poses set are carried by that frame and poses read have it
// taken off again. Bullet has no kinematic mode, no momenta and a single friction value: those
// operations do nothing or return zero. A body whose create built nothing answers as an empty
// body: it ignores every change and reads zero.
class ZqBulletActor : public virtual ZqActor
{
public:
    ~ZqBulletActor() override;

    // A kinematic body keeps its place against contacts and gravity and goes only where its
    // pose is set; clearing the flag makes it dynamic again with its mass, awake. A static
    // collider (mass 0) is immovable either way and is left as it is.
    void setKinematic() override;
    void clearKinematic() override;
    bool isKinematic() const override;
    void setSolverIterations(std::uint32_t) override {}
    void setGroup(std::uint16_t) override {}
    std::uint16_t getGroup() const override { return 0; }
    void setLinearDamping(float damping) override;
    float getLinearDamping() const override;
    void setAngularDamping(float damping) override;
    float getAngularDamping() const override;
    void setLinearVelocity(const Zq::ZqBaseVector<float>& velocity) override;
    Zq::ZqVector<float> getLinearVelocity() const override;
    void setAngularVelocity(const Zq::ZqBaseVector<float>& velocity) override;
    Zq::ZqVector<float> getAngularVelocity() const override;
    void setMaxAngularVelocity(float) override {}
    float getMaxAngularVelocity() const override { return 0.0f; }
    void setLinearMomentum(const Zq::ZqBaseVector<float>&) override {}
    Zq::ZqVector<float> getLinearMomentum() const override { return Zq::ZqVector<float>(); }
    void setAngularMomentum(const Zq::ZqBaseVector<float>&) override {}
    Zq::ZqVector<float> getAngularMomentum() const override { return Zq::ZqVector<float>(); }
    void setRestitution(float restitution) override;
    // Bullet has one friction coefficient: the later of the two calls wins.
    void setStaticFriction(float friction) override;
    void setDynamicFriction(float friction) override;
    // Bullet knows impulses (mode 1) and forces (every other mode). Forces are taken in world
    // axes and a position as relative to the centre of mass in world axes, whatever the kind.
    void addForce(int kind, int mode, const Zq::ZqBaseVector<float>& force,
                  const Zq::ZqBaseVector<float>& position) override;
    // The kind is not read: the torque is taken in world axes.
    void addTorque(int kind, int mode, const Zq::ZqBaseVector<float>& torque) override;
    void setStoredVector(const Zq::ZqVector<float>& v) override { storedVector = v; }
    Zq::ZqVector<float>& getStoredVector() override { return storedVector; }
    // Position and orientation place the shape's frame itself: the local frame is not applied.
    void setGlobalPosition(const Zq::ZqBaseVector<float>& position) override;
    Zq::ZqVector<float> getGlobalPosition() const override;
    void setGlobalOrientation(const Zq::ZqMatrix<float>& orientation) override;
    // Teleports the body and stops it.
    void setGlobalPose(const Zq::ZqMatrix<float>& pose) override;
    void moveGlobalPose(const Zq::ZqMatrix<float>& pose) override { setGlobalPose(pose); }
    Zq::ZqMatrix<float> getGlobalPose() const override;
    void setGlobalOrientationRaw(const Zq::ZqMatrix<float>&) override {}
    Zq::ZqVector<float> getCMassGlobalPosition() const override { return Zq::ZqVector<float>(); }
    float getMass() const override { return mass; }
    void setCMassOffsetLocalPose(const Zq::ZqMatrix<float>&) override {}
    void moveGlobalPosition(const Zq::ZqBaseVector<float>& position) override { setGlobalPosition(position); }
    void moveGlobalOrientation(const Zq::ZqMatrix<float>& orientation) override
    {
        setGlobalOrientation(orientation);
    }
    void raiseActorFlag(int) override {}
    void clearActorFlag(int) override {}
    std::uint32_t getShapeCount() const override { return 0; }
    void clearShapeList() override {}
    void attachToScene(ZqScene*, float) override {}
    void* nativeHandle() const override { return nullptr; }
    void setUserData(void*) override {}
    void release() override;
    std::int16_t engineId() const override { return 0; }

    // The Bullet objects, for the scene's owner and for tests; null before create and after
    // release.
    btRigidBody* rigidBody() const { return body; }
    ZqBulletScene* bulletScene() const { return scene; }

protected:
    ZqBulletActor() = default;

    // Takes the scene when it is a Bullet scene; otherwise nothing is to be created.
    bool bindScene(ZqScene* target);
    // Where the create makes the body's shapes: the bound scene's body store.
    ZqBulletBodyStore& store() const;
    // Builds the rigid body around a shape the create made in the store: the shape's frame in
    // the body, the mass (0 makes a static collider) and the body's entry into the world.
    void createBody(btCollisionShape* newShape, const Zq::ZqMatrix<float>& frame, float newMass);
    // Wakes a body that is to move: Bullet would otherwise leave a sleeping body where it is.
    void wake();
    // Puts the body at a new pose at once, the broadphase included, and wakes it.
    void teleport(const btTransform& w);

    ZqBulletScene* scene = nullptr;
    btCollisionShape* shape = nullptr;
    btRigidBody* body = nullptr;
    Zq::ZqMatrix<float> localFrame;
    Zq::ZqMatrix<float> inverseLocalFrame;
    float mass = 0.0f;
    // Most shapes sit at the body's origin: reading their pose needs no product.
    bool localFrameIsIdentity = true;
};
