#pragma once

#include "physics/ZqActor.h"
#include "physics/ZqActorDesc.h"

#include <cstdint>

// A body of one box; the dimensions are half extents along the body's local axes.
class ZqBoxActor : public virtual ZqActor
{
public:
    // From a creation record: the record's pose places the box in the body.
    virtual void create(const ZqActorDesc& desc, const Zq::ZqBaseVector<float>& halfExtents) = 0;
    virtual void createWithPose(ZqScene* scene, const Zq::ZqMatrix<float>& pose,
                                const Zq::ZqBaseVector<float>& halfExtents, float density, float restitution,
                                float staticFriction, float dynamicFriction) = 0;
    // A debris piece: the box sits at `position` with `orientation` within the body.
    virtual void createPiece(ZqScene* scene, const Zq::ZqBaseVector<float>& position,
                             const Zq::ZqMatrix<float>& orientation, const Zq::ZqBaseVector<float>& halfExtents,
                             float density, float restitution, float staticFriction, float dynamicFriction) = 0;
    virtual void createMoving(ZqScene* scene, const Zq::ZqBaseVector<float>& position,
                              const Zq::ZqBaseVector<float>& halfExtents, float density,
                              const Zq::ZqBaseVector<float>& linearVelocity,
                              const Zq::ZqBaseVector<float>& angularVelocity) = 0;
    virtual void createAtPosition(ZqScene* scene, const Zq::ZqBaseVector<float>& position,
                                  const Zq::ZqBaseVector<float>& halfExtents, float density) = 0;
    virtual void reserveShapes(std::uint32_t count) = 0;
    virtual void addShape(std::uint32_t index, const Zq::ZqBaseVector<float>& localPosition,
                          const Zq::ZqBaseVector<float>& halfExtents) = 0;

    // The product of the three half extents, as the mass of the engines' boxes is measured.
    static float volume(const Zq::ZqBaseVector<float>& halfExtents);
};
