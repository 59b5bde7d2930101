/*
 * Builds box bodies by filling box descriptors the object holds, listing their addresses in the
 * actor descriptor and then asking for the engine actor. The creates that take friction values
 * funnel into createFromPose, which makes a material and poses the box inside the actor. The
 * moving and at-position creates place the actor itself and leave the box at its origin. For
 * several boxes, reserveShapes must come before addShape; both only fill descriptors, and no
 * engine actor exists until attachToScene.
 */
#include "physics/physx/ZqPhysxBoxActor.h"

#include "physics/physx/ZqPhysxActorDraw.h"
#include "physics/physx/ZqPhysxPose.h"
#include "physics/physx/ZqPhysxVector.h"

using Zq::Physx::toPhysx;

void ZqPhysxBoxActor::createFromPose(ZqScene* target, const NxMat34& localPose,
                                     const Zq::ZqBaseVector<float>& halfExtents, float density, float restitution,
                                     float staticFriction, float dynamicFriction)
{
    // A failed bind returns before any box field is written, so the descriptor keeps its earlier
    // values.
    if (!bindScene(target))
        return;
    // The pose goes to the shape and not to the actor: actorDesc.globalPose is left as it is, and
    // the box sits offset from the actor's origin.
    boxDesc.localPose = localPose;
    boxDesc.materialIndex = makeMaterial(restitution, staticFriction, dynamicFriction);
    boxDesc.dimensions = toPhysx(halfExtents);
    // The list gets the address of a member, which stays valid as long as this object does.
    // Replacing the list keeps a repeated create from adding a second box.
    setOnlyShape(boxDesc);
    // A density of exactly 0 makes a static body. The result is dropped, so callers learn of a
    // refusal through nativeHandle being null.
    createEngineActor(density);
}

void ZqPhysxBoxActor::create(const ZqActorDesc& desc, const Zq::ZqBaseVector<float>& halfExtents)
{
    createFromPose(desc.scene, Zq::Physx::localPoseIn(desc.pose), halfExtents, desc.density, desc.restitution,
                   desc.staticFriction, desc.dynamicFriction);
}

void ZqPhysxBoxActor::createWithPose(ZqScene* target, const Zq::ZqMatrix<float>& pose,
                                     const Zq::ZqBaseVector<float>& halfExtents, float density, float restitution,
                                     float staticFriction, float dynamicFriction)
{
    createFromPose(target, Zq::Physx::localPoseIn(pose), halfExtents, density, restitution, staticFriction,
                   dynamicFriction);
}

void ZqPhysxBoxActor::createPiece(ZqScene* target, const Zq::ZqBaseVector<float>& position,
                                  const Zq::ZqMatrix<float>& orientation, const Zq::ZqBaseVector<float>& halfExtents,
                                  float density, float restitution, float staticFriction, float dynamicFriction)
{
    NxMat34 local = Zq::Physx::localPoseIn(orientation);
    // The matrix supplies the rotation only: any translation taken from it is overwritten by
    // position.
    local.t = toPhysx(position);
    createFromPose(target, local, halfExtents, density, restitution, staticFriction, dynamicFriction);
}

void ZqPhysxBoxActor::createMoving(ZqScene* target, const Zq::ZqBaseVector<float>& position,
                                   const Zq::ZqBaseVector<float>& halfExtents, float density,
                                   const Zq::ZqBaseVector<float>& linearVelocity,
                                   const Zq::ZqBaseVector<float>& angularVelocity)
{
    if (!bindScene(target))
        return;
    boxDesc.dimensions = toPhysx(halfExtents);
    boxDesc.localPose.t.zero();
    setOnlyShape(boxDesc);
    // The starting velocities travel in the body descriptor, so they must be set before the
    // create. With density 0 the actor is static and they have no effect.
    bodyDesc.linearVelocity = toPhysx(linearVelocity);
    bodyDesc.angularVelocity = toPhysx(angularVelocity);
    actorDesc.globalPose.t = toPhysx(position);
    createEngineActor(density);
}

void ZqPhysxBoxActor::createAtPosition(ZqScene* target, const Zq::ZqBaseVector<float>& position,
                                       const Zq::ZqBaseVector<float>& halfExtents, float density)
{
    if (!bindScene(target))
        return;
    boxDesc.dimensions = toPhysx(halfExtents);
    boxDesc.localPose.t.zero();
    setOnlyShape(boxDesc);
    actorDesc.globalPose.t = toPhysx(position);
    createEngineActor(density);
}

void ZqPhysxBoxActor::reserveShapes(std::uint32_t count)
{
    // The shape list points into the table: a new table starts a new list.
    actorDesc.shapes.clear();
    reserved.assign(count, NxBoxShapeDesc());
}

void ZqPhysxBoxActor::addShape(std::uint32_t index, const Zq::ZqBaseVector<float>& localPosition,
                               const Zq::ZqBaseVector<float>& halfExtents)
{
    // After reserveShapes(4) the indices 0 to 3 are accepted and 4 is ignored.
    if (index >= reserved.size())
        return;
    NxBoxShapeDesc& shape = reserved[index];
    shape.dimensions = toPhysx(halfExtents);
    shape.localPose.t = toPhysx(localPosition);
    // The list keeps a pointer into the table, which addShape never resizes. Use each index once:
    // a second call overwrites that box and lists the same descriptor again.
    actorDesc.shapes.pushBack(&shape);
}

void ZqPhysxBoxActor::draw()
{
    // The cast relies on drawShapes passing on only what the shape's is() returned for the box
    // type.
    drawShapes(NX_SHAPE_BOX, [](void* shape) { return static_cast<NxBoxShape*>(shape)->getDimensions(); });
}
