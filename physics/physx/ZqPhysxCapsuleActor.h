#pragma once

#include "physics/ZqCapsuleActor.h"
#include "physics/physx/ZqPhysxActor.h"

// A PhysX body of one capsule along its local Y axis.
class ZqPhysxCapsuleActor final : public ZqPhysxActor, public ZqCapsuleActor
{
public:
    ZqPhysxCapsuleActor() = default;
    ~ZqPhysxCapsuleActor() override = default;

    // The height is the distance between the centres of the end caps, as given.
    void create(const ZqActorDesc& desc, float radius, float height) override;
    void draw() override;

    const NxCapsuleShapeDesc& shapeDescriptor() const { return capsuleDesc; }

private:
    NxCapsuleShapeDesc capsuleDesc;
};
