/*
 * Declares the box body, which holds its own shape descriptors because the actor descriptor's
 * shape list stores pointers to them. A single box lives in one member and several boxes in a
 * table, and either must stay in place while the list refers to it.
 */
#pragma once

#include "physics/ZqBoxActor.h"
#include "physics/physx/ZqPhysxActor.h"

#include <vector>

// A PhysX body of one box, or of several boxes gathered by reserveShapes and addShape and made
// by attachToScene.
class ZqPhysxBoxActor final : public ZqPhysxActor, public ZqBoxActor
{
public:
    ZqPhysxBoxActor() = default;
    ~ZqPhysxBoxActor() override = default;

    void create(const ZqActorDesc& desc, const Zq::ZqBaseVector<float>& halfExtents) override;
    void createWithPose(ZqScene* scene, const Zq::ZqMatrix<float>& pose, const Zq::ZqBaseVector<float>& halfExtents,
                        float density, float restitution, float staticFriction, float dynamicFriction) override;
    // Position and orientation place the box inside the actor; a translation in the orientation
    // matrix is not used.
    void createPiece(ZqScene* scene, const Zq::ZqBaseVector<float>& position, const Zq::ZqMatrix<float>& orientation,
                     const Zq::ZqBaseVector<float>& halfExtents, float density, float restitution,
                     float staticFriction, float dynamicFriction) override;
    // These two make no material: the box uses the scene's material 0.
    void createMoving(ZqScene* scene, const Zq::ZqBaseVector<float>& position,
                      const Zq::ZqBaseVector<float>& halfExtents, float density,
                      const Zq::ZqBaseVector<float>& linearVelocity,
                      const Zq::ZqBaseVector<float>& angularVelocity) override;
    void createAtPosition(ZqScene* scene, const Zq::ZqBaseVector<float>& position,
                          const Zq::ZqBaseVector<float>& halfExtents, float density) override;
    // Drops the shapes gathered so far and sizes the table once; call it before the first
    // addShape.
    void reserveShapes(std::uint32_t count) override;
    // An index outside the reserved table adds nothing.
    void addShape(std::uint32_t index, const Zq::ZqBaseVector<float>& localPosition,
                  const Zq::ZqBaseVector<float>& halfExtents) override;
    void draw() override;

    const NxBoxShapeDesc& shapeDescriptor() const { return boxDesc; }

private:
    // Shared end of the creates that make a material; it binds the scene itself, so callers need
    // not.
    void createFromPose(ZqScene* target, const NxMat34& localPose, const Zq::ZqBaseVector<float>& halfExtents,
                        float density, float restitution, float staticFriction, float dynamicFriction);

    NxBoxShapeDesc boxDesc;
    // Resizing this moves the descriptors, so the shape list must be emptied first.
    std::vector<NxBoxShapeDesc> reserved;
};
