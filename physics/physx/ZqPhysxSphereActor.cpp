#include "physics/physx/ZqPhysxSphereActor.h"

#include "physics/physx/ZqPhysxActorDraw.h"
#include "physics/physx/ZqPhysxPose.h"
#include "physics/physx/ZqPhysxVector.h"

void ZqPhysxSphereActor::create(const ZqActorDesc& desc, float radius)
{
    createWithPose(desc.scene, desc.pose, radius, desc.density, desc.restitution, desc.staticFriction,
                   desc.dynamicFriction);
}

void ZqPhysxSphereActor::createWithPose(ZqScene* target, const Zq::ZqMatrix<float>& pose, float radius,
                                        float density, float restitution, float staticFriction,
                                        float dynamicFriction)
{
    if (!bindScene(target))
        return;
    sphereDesc.localPose = Zq::Physx::localPoseIn(pose);
    sphereDesc.materialIndex = makeMaterial(restitution, staticFriction, dynamicFriction);
    sphereDesc.radius = radius;
    actorDesc.shapes.pushBack(&sphereDesc);
    createEngineActor(density);
}

void ZqPhysxSphereActor::createAtPosition(ZqScene* target, const Zq::ZqBaseVector<float>& position, float radius,
                                          float density)
{
    if (!bindScene(target))
        return;
    sphereDesc.radius = radius;
    sphereDesc.localPose.t.zero();
    actorDesc.shapes.pushBack(&sphereDesc);
    actorDesc.globalPose.t = Zq::Physx::toPhysx(position);
    createEngineActor(density);
}

void ZqPhysxSphereActor::draw()
{
    drawShapes(NX_SHAPE_SPHERE, [](void* shape) {
        const float r = static_cast<NxSphereShape*>(shape)->getRadius();
        return NxVec3(r, r, r);
    });
}
