#pragma once

#include "physics/ZqActor.h"

#include <NxPhysics.h>

#include <cstdint>

class ZqPhysxScene;

// A body over one engine actor, made from the descriptors this class keeps. Every operation
// that reaches the engine actor first makes sure there is one, in the scene's live engine
// scene: a body whose create was refused, that was released, or whose engine scene is gone
// ignores changes and reads zero. Destroying the body leaves its engine actor to the scene.
class ZqPhysxActor : public virtual ZqActor
{
public:
    ~ZqPhysxActor() override = default;

    void setKinematic() override;
    void clearKinematic() override;
    bool isKinematic() const override;
    void setSolverIterations(std::uint32_t count) override;
    void setGroup(std::uint16_t group) override;
    std::uint16_t getGroup() const override;
    void setLinearDamping(float damping) override;
    float getLinearDamping() const override;
    void setAngularDamping(float damping) override;
    float getAngularDamping() const override;
    void setLinearVelocity(const Zq::ZqBaseVector<float>& velocity) override;
    Zq::ZqVector<float> getLinearVelocity() const override;
    void setAngularVelocity(const Zq::ZqBaseVector<float>& velocity) override;
    Zq::ZqVector<float> getAngularVelocity() const override;
    void setMaxAngularVelocity(float limit) override;
    float getMaxAngularVelocity() const override;
    void setLinearMomentum(const Zq::ZqBaseVector<float>& momentum) override;
    Zq::ZqVector<float> getLinearMomentum() const override;
    void setAngularMomentum(const Zq::ZqBaseVector<float>& momentum) override;
    Zq::ZqVector<float> getAngularMomentum() const override;
    // The body's own material; a body made without one leaves the scene's default alone.
    void setRestitution(float restitution) override;
    void setStaticFriction(float friction) override;
    void setDynamicFriction(float friction) override;
    void addForce(int kind, int mode, const Zq::ZqBaseVector<float>& force,
                  const Zq::ZqBaseVector<float>& position) override;
    void addTorque(int kind, int mode, const Zq::ZqBaseVector<float>& torque) override;
    void setStoredVector(const Zq::ZqVector<float>& v) override { storedVector = v; }
    Zq::ZqVector<float>& getStoredVector() override { return storedVector; }
    void setGlobalPosition(const Zq::ZqBaseVector<float>& position) override;
    Zq::ZqVector<float> getGlobalPosition() const override;
    void setGlobalOrientation(const Zq::ZqMatrix<float>& orientation) override;
    void setGlobalPose(const Zq::ZqMatrix<float>& pose) override;
    void moveGlobalPose(const Zq::ZqMatrix<float>& pose) override;
    Zq::ZqMatrix<float> getGlobalPose() const override;
    void setGlobalOrientationRaw(const Zq::ZqMatrix<float>& orientation) override;
    Zq::ZqVector<float> getCMassGlobalPosition() const override;
    float getMass() const override;
    void setCMassOffsetLocalPose(const Zq::ZqMatrix<float>& pose) override;
    void moveGlobalPosition(const Zq::ZqBaseVector<float>& position) override;
    void moveGlobalOrientation(const Zq::ZqMatrix<float>& orientation) override;
    void raiseActorFlag(int which) override;
    void clearActorFlag(int which) override;
    std::uint32_t getShapeCount() const override;
    void clearShapeList() override;
    void attachToScene(ZqScene* scene, float density) override;
    void* nativeHandle() const override { return live(); }
    void setUserData(void* data) override;
    void release() override;
    std::int16_t engineId() const override { return 1; }

    // The descriptors the next engine actor is made from, for tests.
    const NxActorDesc& actorDescriptor() const { return actorDesc; }
    const NxBodyDesc& bodyDescriptor() const { return bodyDesc; }
    ZqPhysxScene* physxScene() const { return scene; }
    NxMaterialIndex ownMaterial() const { return materialIndex; }
    bool hasOwnMaterial() const { return ownsMaterial; }

protected:
    ZqPhysxActor() = default;

    // Takes the scene when it is a PhysX scene with an engine scene; otherwise the create stops.
    bool bindScene(ZqScene* target);
    // A new engine material for this body; its index.
    NxMaterialIndex makeMaterial(float restitution, float staticFriction, float dynamicFriction);
    // Dynamic with the density unless it is exactly 0, then the engine actor from the
    // descriptors; false when the engine refused it.
    bool createEngineActor(float density) { return makeEngineActor(density != 0.0f, density); }
    // The engine actor from the descriptors, with the body descriptor and the density or as a
    // static actor; false when the engine refused it.
    bool makeEngineActor(bool withBody, float density);
    // Only the descriptor given in the shape list.
    void setOnlyShape(NxShapeDesc& shape);
    // The engine actor when it belongs to the scene's live engine scene, else null.
    NxActor* live() const;
    // A box-like draw: each shape of the given type, from the last to the first, in its global
    // pose scaled by what `size` reads of it.
    template <class Size>
    void drawShapes(NxShapeType type, Size size);

    NxActor* engineActor = nullptr;
    ZqPhysxScene* scene = nullptr;
    NxBodyDesc bodyDesc;
    NxActorDesc actorDesc;
    NxMaterialIndex materialIndex = 0;

private:
    bool ownsMaterial = false;
    std::uint64_t engineGeneration = 0;
};
