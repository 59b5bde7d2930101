/*
 * Declares the Bullet sphere, which takes its volume formula from ZqSphereActor and its scene
 * binding and body handling from ZqBulletActor.
 */
#pragma once

#include "physics/ZqSphereActor.h"
#include "physics/bullet/ZqBulletActor.h"

// A Bullet body of one sphere.
class ZqBulletSphereActor final : public ZqBulletActor, public ZqSphereActor
{
public:
    ZqBulletSphereActor() = default;
    ~ZqBulletSphereActor() override = default;

    void create(const ZqActorDesc& desc, float radius) override;
    void createWithPose(ZqScene* scene, const Zq::ZqMatrix<float>& pose, float radius, float density,
                        float restitution, float staticFriction, float dynamicFriction) override;
    // Makes no body; use create or createWithPose to get one.
    void createAtPosition(ZqScene*, const Zq::ZqBaseVector<float>&, float, float) override {}

    void draw() override {}
};
