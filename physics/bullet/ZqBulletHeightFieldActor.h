#pragma once

#include "physics/ZqHeightFieldActor.h"
#include "physics/bullet/ZqBulletActor.h"

#include <vector>

class btTriangleIndexVertexArray;

// A terrain as a Bullet triangle-mesh body over copies of the model's vertices and triangles.
// Bullet cannot move a concave mesh, so the terrain is always a static collider.
class ZqBulletHeightFieldActor final : public ZqBulletActor, public ZqHeightFieldActor
{
public:
    ZqBulletHeightFieldActor() = default;
    ~ZqBulletHeightFieldActor() override;

    // Needs at least one triangle, indices inside the model's points and finite points; the
    // vertical axis and the extent are not used.
    bool create(const ZqActorDesc& desc, const ZqHullActorModel& mesh, std::uint16_t verticalAxis,
                float extent) override;
    bool createFromArrays(const ZqActorDesc&, std::uint32_t, const Zq::Array<Zq::ZqBasePoint<float>>&, std::uint32_t,
                          const Zq::Array<int>&, std::uint16_t, float) override
    {
        return false;
    }

    void draw() override {}

private:
    // The mesh shape reads these for as long as it lives.
    btTriangleIndexVertexArray* meshInterface = nullptr;
    std::vector<float> vertexCopy;
    std::vector<int> indexCopy;
};
