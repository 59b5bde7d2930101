#pragma once

#include "physics/ZqSphereActor.h"
#include "physics/physx/ZqPhysxActor.h"

// A PhysX body of one sphere.
class ZqPhysxSphereActor final : public ZqPhysxActor, public ZqSphereActor
{
public:
    ZqPhysxSphereActor() = default;
    ~ZqPhysxSphereActor() override = default;

    void create(const ZqActorDesc& desc, float radius) override;
    void createWithPose(ZqScene* scene, const Zq::ZqMatrix<float>& pose, float radius, float density,
                        float restitution, float staticFriction, float dynamicFriction) override;
    // Makes no material: the sphere uses the scene's material 0.
    void createAtPosition(ZqScene* scene, const Zq::ZqBaseVector<float>& position, float radius,
                          float density) override;
    void draw() override;

    const NxSphereShapeDesc& shapeDescriptor() const { return sphereDesc; }

private:
    NxSphereShapeDesc sphereDesc;
};
