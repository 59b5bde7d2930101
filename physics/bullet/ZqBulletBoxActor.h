#pragma once

#include "physics/ZqBoxActor.h"
#include "physics/bullet/ZqBulletActor.h"

// A Bullet body of one box. Mass is density times the box volume; a static record, or a mass
// of 0, makes an immovable collider.
class ZqBulletBoxActor final : public ZqBulletActor, public ZqBoxActor
{
public:
    ZqBulletBoxActor() = default;
    ~ZqBulletBoxActor() override = default;

    void create(const ZqActorDesc& desc, const Zq::ZqBaseVector<float>& halfExtents) override;
    void createWithPose(ZqScene*, const Zq::ZqMatrix<float>&, const Zq::ZqBaseVector<float>&, float, float, float,
                        float) override
    {
    }
    // Takes friction and restitution from the arguments (Bullet has one friction: the static one).
    void createPiece(ZqScene* scene, const Zq::ZqBaseVector<float>& position, const Zq::ZqMatrix<float>& orientation,
                     const Zq::ZqBaseVector<float>& halfExtents, float density, float restitution,
                     float staticFriction, float dynamicFriction) override;
    void createMoving(ZqScene*, const Zq::ZqBaseVector<float>&, const Zq::ZqBaseVector<float>&, float,
                      const Zq::ZqBaseVector<float>&, const Zq::ZqBaseVector<float>&) override
    {
    }
    void createAtPosition(ZqScene*, const Zq::ZqBaseVector<float>&, const Zq::ZqBaseVector<float>&, float) override {}
    void reserveShapes(std::uint32_t) override {}
    void addShape(std::uint32_t, const Zq::ZqBaseVector<float>&, const Zq::ZqBaseVector<float>&) override {}

    void draw() override {}
};
