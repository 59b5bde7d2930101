#pragma once

#include "physics/ZqActor.h"
#include "physics/ZqActorDesc.h"

class ZqSphereActor : public virtual ZqActor
{
public:
    virtual void create(const ZqActorDesc& desc, float radius) = 0;
    // The pose is taken whole as the sphere's frame within the body.
    virtual void createWithPose(ZqScene* scene, const Zq::ZqMatrix<float>& pose, float radius, float density,
                                float restitution, float staticFriction, float dynamicFriction) = 0;
    virtual void createAtPosition(ZqScene* scene, const Zq::ZqBaseVector<float>& position, float radius,
                                  float density) = 0;

    // 4/3·π·r³.
    static float volume(float radius);
};
