#pragma once

#include "physics/ZqHeightFieldActor.h"
#include "physics/physx/ZqPhysxActor.h"

#include <vector>

// A PhysX terrain body: one triangle mesh cooked as a height field along the vertical axis
// (0 x, 2 z, any other value y). A terrain never moves: the body is always static, whatever
// the density, since a moving triangle mesh is not something the engine can simulate.
class ZqPhysxHeightFieldActor final : public ZqPhysxActor, public ZqHeightFieldActor
{
public:
    ZqPhysxHeightFieldActor() = default;
    ~ZqPhysxHeightFieldActor() override = default;

    bool create(const ZqActorDesc& desc, const ZqHullActorModel& mesh, std::uint16_t verticalAxis,
                float extent) override;
    // False when the index array holds fewer than 3 × triangleCount indices.
    bool createFromArrays(const ZqActorDesc& desc, std::uint32_t pointCount,
                          const Zq::Array<Zq::ZqBasePoint<float>>& points, std::uint32_t triangleCount,
                          const Zq::Array<int>& indices, std::uint16_t verticalAxis, float extent) override;
    // Terrain bodies draw nothing.
    void draw() override {}

    // The engine's axis for a vertical-axis value.
    static NxHeightFieldAxis engineAxis(std::uint16_t verticalAxis);
    // The mesh description of the last create, for tests.
    const NxTriangleMeshDesc& meshDescriptor() const { return lastMeshDesc; }

private:
    bool build(const ZqActorDesc& desc, const std::vector<float>& points, const std::vector<int>& indices,
               std::uint16_t verticalAxis, float extent, bool closeCookingFirst);

    NxTriangleMeshDesc lastMeshDesc;
};
