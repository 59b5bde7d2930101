/*
 * Builds a capsule body whose height excludes the caps: radius 1 and height 2 stand 4 units tall
 * in Bullet.
 */
#include "physics/bullet/ZqBulletCapsuleActor.h"

#include <btBulletDynamicsCommon.h>

void ZqBulletCapsuleActor::create(const ZqActorDesc& desc, float radius, float height)
{
    if (!bindScene(desc.scene))
        return;
    const float capsuleMass = desc.isStatic ? 0.0f : ZqCapsuleActor::volume(radius, height) * desc.density;
    createBody(store().make<btCapsuleShape>(radius, height), desc.pose, capsuleMass);
}
