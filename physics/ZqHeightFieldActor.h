#pragma once

#include "foundation/zq/ZqArray.h"
#include "foundation/zq/ZqHullActorModel.h"
#include "physics/ZqActor.h"
#include "physics/ZqActorDesc.h"

#include <cstdint>

// A terrain body from a triangle mesh. The vertical axis and the extent below the surface
// matter to engines with true height fields.
class ZqHeightFieldActor : public virtual ZqActor
{
public:
    virtual bool create(const ZqActorDesc& desc, const ZqHullActorModel& mesh, std::uint16_t verticalAxis,
                        float extent) = 0;
    virtual bool createFromArrays(const ZqActorDesc& desc, std::uint32_t pointCount,
                                  const Zq::Array<Zq::ZqBasePoint<float>>& points, std::uint32_t triangleCount,
                                  const Zq::Array<int>& indices, std::uint16_t verticalAxis, float extent) = 0;
};
