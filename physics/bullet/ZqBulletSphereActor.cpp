/*
 * Makes sphere bodies: the scene is bound first because the shape comes from its store, then
 * createBody receives shape, pose and mass. If binding fails, nothing is created and the caller is
 * not told.
 */
#include "physics/bullet/ZqBulletSphereActor.h"

#include <btBulletDynamicsCommon.h>

void ZqBulletSphereActor::create(const ZqActorDesc& desc, float radius)
{
    if (!bindScene(desc.scene))
        return;
    // Mass 0 is how Bullet marks a static body.
    const float sphereMass = desc.isStatic ? 0.0f : ZqSphereActor::volume(radius) * desc.density;
    createBody(store().make<btSphereShape>(radius), desc.pose, sphereMass);
}

void ZqBulletSphereActor::createWithPose(ZqScene* target, const Zq::ZqMatrix<float>& pose, float radius,
                                         float density, float restitution, float staticFriction,
                                         float /*dynamicFriction*/)
{
    if (!bindScene(target))
        return;
    createBody(store().make<btSphereShape>(radius), pose, ZqSphereActor::volume(radius) * density);
    body->setFriction(staticFriction);
    body->setRestitution(restitution);
}
