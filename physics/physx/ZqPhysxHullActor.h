#pragma once

#include "physics/ZqHullActor.h"
#include "physics/physx/ZqPhysxActor.h"

#include <vector>

// A PhysX body of one convex hull, or of one hull per usable part, each cooked from its
// points. Every create reports false when no engine actor came of it, so that callers build a
// box instead and never drive a body the engine refused.
class ZqPhysxHullActor final : public ZqPhysxActor, public ZqHullActor
{
public:
    ZqPhysxHullActor() = default;
    ~ZqPhysxHullActor() override = default;

    // A dynamic body of density 1 whatever the record's density.
    bool createSingle(const ZqActorDesc& desc, std::uint32_t pointCount,
                      const Zq::Array<Zq::ZqBasePoint<float>>& points) override;
    bool createPiece(ZqScene* scene, const ZqHullActorModel& model, float density, float restitution,
                     float staticFriction, float dynamicFriction) override;
    bool createFromPoints(ZqScene* scene, std::uint32_t pointCount, const Zq::Array<Zq::ZqBasePoint<float>>& points,
                          float density, float restitution, float staticFriction, float dynamicFriction) override;
    // Makes no material: the hull uses the scene's material 0.
    bool createAtPosition(ZqScene* scene, const Zq::ZqBaseVector<float>& position, std::uint32_t pointCount,
                          const Zq::Array<Zq::ZqBasePoint<float>>& points, float density) override;
    // One shape per model that is valid and has triangles, placed by the model's frame; a
    // dynamic body of density 1.
    bool createMulti(const ZqActorDesc& desc, const Zq::Array<ZqHullActorModel>& models) override;
    // Hull bodies draw nothing.
    void draw() override {}

    const NxConvexShapeDesc& shapeDescriptor() const { return convexDesc; }

private:
    // Cooks the points into `shape`; false when no mesh came of them.
    bool cookInto(NxConvexShapeDesc& shape, NxConvexMeshDesc& mesh, const std::vector<float>& points);
    // A one-hull body from the points with the density's body, at the member descriptors.
    bool createHull(const std::vector<float>& points, float density, float restitution,
                    float staticFriction, float dynamicFriction);

    NxConvexShapeDesc convexDesc;
    NxConvexMeshDesc meshDesc;
    // The parts of createMulti: the shape list points at them until the body is made again.
    std::vector<NxConvexShapeDesc> partShapes;
};
