/*
 * Builds single-box bodies, either from a descriptor or from the separate arguments of a piece.
 * Both paths bind the scene, make the shape in its store and let createBody do the rest.
 */
#include "physics/bullet/ZqBulletBoxActor.h"

#include "physics/bullet/ZqBulletVector.h"

#include <btBulletDynamicsCommon.h>

void ZqBulletBoxActor::create(const ZqActorDesc& desc, const Zq::ZqBaseVector<float>& halfExtents)
{
    if (!bindScene(desc.scene))
        return;
    // Bullet keeps its collision margin inside the half extents.
    auto* box = store().make<btBoxShape>(Zq::Bullet::toBullet(halfExtents));
    const float boxMass = desc.isStatic ? 0.0f : ZqBoxActor::volume(halfExtents) * desc.density;
    createBody(box, desc.pose, boxMass);
}

void ZqBulletBoxActor::createPiece(ZqScene* target, const Zq::ZqBaseVector<float>& position,
                                   const Zq::ZqMatrix<float>& orientation, const Zq::ZqBaseVector<float>& halfExtents,
                                   float density, float restitution, float staticFriction, float /*dynamicFriction*/)
{
    if (!bindScene(target))
        return;
    auto* box = store().make<btBoxShape>(Zq::Bullet::toBullet(halfExtents));
    Zq::ZqMatrix<float> frame = orientation;
    // The translation sits in the fourth row of the matrix, so the position goes there.
    frame.at(3, 0) = position.x();
    frame.at(3, 1) = position.y();
    frame.at(3, 2) = position.z();
    // There is no static switch here, but a density of 0 gives a mass of 0 and so an immovable
    // piece.
    createBody(box, frame, ZqBoxActor::volume(halfExtents) * density);
    body->setFriction(staticFriction);
    body->setRestitution(restitution);
}
