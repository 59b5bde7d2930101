/*
 * Creates a body of one capsule, with its own material and a pose inside the actor, and draws it
 * through the shared shape walk.
 */
#include "physics/physx/ZqPhysxCapsuleActor.h"

#include "physics/physx/ZqPhysxActorDraw.h"
#include "physics/physx/ZqPhysxPose.h"

void ZqPhysxCapsuleActor::create(const ZqActorDesc& desc, float radius, float height)
{
    if (!bindScene(desc.scene))
        return;
    capsuleDesc.localPose = Zq::Physx::localPoseIn(desc.pose);
    capsuleDesc.materialIndex = makeMaterial(desc.restitution, desc.staticFriction, desc.dynamicFriction);
    capsuleDesc.radius = radius;
    capsuleDesc.height = height;
    actorDesc.shapes.pushBack(&capsuleDesc);
    createEngineActor(desc.density);
}

void ZqPhysxCapsuleActor::draw()
{
    drawShapes(NX_SHAPE_CAPSULE, [](void* shape) {
        const float r = static_cast<NxCapsuleShape*>(shape)->getRadius();
        // The radius scales all three axes; the capsule's height plays no part in the draw.
        return NxVec3(r, r, r);
    });
}
