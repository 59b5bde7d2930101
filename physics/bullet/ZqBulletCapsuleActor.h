#pragma once

#include "physics/ZqCapsuleActor.h"
#include "physics/bullet/ZqBulletActor.h"

// A Bullet body of one capsule along the local Y axis.
class ZqBulletCapsuleActor final : public ZqBulletActor, public ZqCapsuleActor
{
public:
    ZqBulletCapsuleActor() = default;
    ~ZqBulletCapsuleActor() override = default;

    void create(const ZqActorDesc& desc, float radius, float height) override;

    void draw() override {}
};
