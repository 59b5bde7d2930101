#pragma once

#include "foundation/zq/ZqArray.h"
#include "foundation/zq/ZqHullActorModel.h"
#include "physics/ZqActor.h"
#include "physics/ZqActorDesc.h"

#include <cstdint>

// A body of convex hulls built from points or from hull models. Every create reports whether
// a body was made; when it was not, callers build a box instead.
class ZqHullActor : public virtual ZqActor
{
public:
    virtual bool createSingle(const ZqActorDesc& desc, std::uint32_t pointCount,
                              const Zq::Array<Zq::ZqBasePoint<float>>& points) = 0;
    // One hull from the model's points, which are already in the body's frame.
    virtual bool createPiece(ZqScene* scene, const ZqHullActorModel& model, float density, float restitution,
                             float staticFriction, float dynamicFriction) = 0;
    // One hull from the first `pointCount` points; `density` is taken as the mass itself.
    virtual bool createFromPoints(ZqScene* scene, std::uint32_t pointCount,
                                  const Zq::Array<Zq::ZqBasePoint<float>>& points, float density,
                                  float restitution, float staticFriction, float dynamicFriction) = 0;
    virtual bool createAtPosition(ZqScene* scene, const Zq::ZqBaseVector<float>& position,
                                  std::uint32_t pointCount, const Zq::Array<Zq::ZqBasePoint<float>>& points,
                                  float density) = 0;
    // One body of several hulls, each placed by its model's frame.
    virtual bool createMulti(const ZqActorDesc& desc, const Zq::Array<ZqHullActorModel>& models) = 0;
};
