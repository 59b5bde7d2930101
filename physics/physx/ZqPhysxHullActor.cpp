/*
 * Builds bodies from convex hulls cooked out of point lists, either one hull or one per model
 * part. Each create binds the scene, cooks, lists the shape descriptors and only then makes the
 * engine actor, so a failed cook returns before an actor is requested. createPiece and
 * createFromPoints share createHull, while createSingle and createMulti finish through
 * attachToScene. Descriptors kept in members can stay in the shape list; a local one has to be
 * taken out again.
 */
#include "physics/physx/ZqPhysxHullActor.h"

#include "physics/physx/ZqPhysxCooking.h"
#include "physics/physx/ZqPhysxPose.h"
#include "physics/physx/ZqPhysxScene.h"
#include "physics/physx/ZqPhysxVector.h"

// Needs a bound scene. It fills both descriptors, and a missing SDK counts as a failed cook. The
// mesh description borrows the points, so they must last through the call.
bool ZqPhysxHullActor::cookInto(NxConvexShapeDesc& shape, NxConvexMeshDesc& mesh, const std::vector<float>& points)
{
    NxPhysicsSDK* sdk = scene->sdk();
    shape.meshData = sdk ? ZqPhysxCooking::cookConvex(*sdk, mesh, points) : nullptr;
    return shape.meshData != nullptr;
}

bool ZqPhysxHullActor::createSingle(const ZqActorDesc& desc, std::uint32_t pointCount,
                                    const Zq::Array<Zq::ZqBasePoint<float>>& points)
{
    if (!bindScene(desc.scene))
        return false;
    const std::vector<float> array = ZqPhysxCooking::pointArray(points, pointCount);
    convexDesc.materialIndex = makeMaterial(desc.restitution, desc.staticFriction, desc.dynamicFriction);
    convexDesc.localPose = Zq::Physx::localPoseIn(desc.pose);
    // The smooth collision flag is the only mesh flag set here; otherwise the flags are cleared,
    // so nothing carries over from an earlier create.
    convexDesc.meshFlags = desc.smoothMeshCollision ? NX_MESH_SMOOTH_SPHERE_COLLISIONS : 0;
    if (!cookInto(convexDesc, meshDesc, array))
        return false;
    actorDesc.shapes.pushBack(&convexDesc);
    // The density handed over is a fixed 1, and desc.density is not read. attachToScene returns
    // nothing, so success is judged by whether a live engine actor exists afterwards.
    attachToScene(desc.scene, 1.0f);
    return live() != nullptr;
}

// Both callers bind the scene first; this function does not check it.
bool ZqPhysxHullActor::createHull(const std::vector<float>& points, float density,
                                  float restitution, float staticFriction, float dynamicFriction)
{
    convexDesc.materialIndex = makeMaterial(restitution, staticFriction, dynamicFriction);
    // Only the translation is reset; the rotation stays as the descriptor holds it.
    convexDesc.localPose.t.zero();
    convexDesc.meshFlags = 0;
    if (!cookInto(convexDesc, meshDesc, points))
        return false;
    actorDesc.shapes.pushBack(&convexDesc);
    // The density goes to the engine as it is, 0 included: the engine refuses a body it cannot
    // weigh.
    return makeEngineActor(true, density);
}

bool ZqPhysxHullActor::createPiece(ZqScene* target, const ZqHullActorModel& model, float density,
                                   float restitution, float staticFriction, float dynamicFriction)
{
    if (!bindScene(target))
        return false;
    return createHull(ZqPhysxCooking::pointArray(model.points, model.points.length()), density,
                      restitution, staticFriction, dynamicFriction);
}

bool ZqPhysxHullActor::createFromPoints(ZqScene* target, std::uint32_t pointCount,
                                        const Zq::Array<Zq::ZqBasePoint<float>>& points, float density,
                                        float restitution, float staticFriction, float dynamicFriction)
{
    if (!bindScene(target))
        return false;
    return createHull(ZqPhysxCooking::pointArray(points, pointCount), density, restitution, staticFriction,
                      dynamicFriction);
}

bool ZqPhysxHullActor::createAtPosition(ZqScene* target, const Zq::ZqBaseVector<float>& position,
                                        std::uint32_t pointCount, const Zq::Array<Zq::ZqBasePoint<float>>& points,
                                        float density)
{
    if (!bindScene(target))
        return false;
    const std::vector<float> array = ZqPhysxCooking::pointArray(points, pointCount);
    // Local descriptors leave the member ones untouched. No material is made either, so the shape
    // keeps the descriptor's default index.
    NxConvexShapeDesc shape;
    NxConvexMeshDesc mesh;
    if (!cookInto(shape, mesh, array))
        return false;
    actorDesc.shapes.pushBack(&shape);
    // The position moves the actor itself, and the hull's points stay relative to it.
    actorDesc.globalPose.t = Zq::Physx::toPhysx(position);
    const bool made = makeEngineActor(true, density);
    // The shape description lives only for this call: the list must not keep it.
    actorDesc.shapes.popBack();
    return made;
}

bool ZqPhysxHullActor::createMulti(const ZqActorDesc& desc, const Zq::Array<ZqHullActorModel>& models)
{
    if (!bindScene(desc.scene))
        return false;
    const std::uint64_t n = models.length();
    // The mesh descriptions matter only while cooking, so they can end with this call, unlike the
    // shape descriptors.
    std::vector<NxConvexMeshDesc> meshes(n);
    // Room for every part at once: the shape list points into this table.
    actorDesc.shapes.clear();
    partShapes.assign(n, NxConvexShapeDesc());
    // All parts share this one material.
    const NxMaterialIndex material = makeMaterial(desc.restitution, desc.staticFriction, desc.dynamicFriction);
    bool anyPart = false;
    for (std::uint64_t i = 0; i < n; ++i) {
        const ZqHullActorModel& model = models.at(i);
        // Skipped parts keep an unused slot, so slot i always matches model i. With three models
        // and the second invalid, the list points to slots 0 and 2.
        if (!model.valid || model.triangleCount == 0)
            continue;
        NxConvexShapeDesc& shape = partShapes[i];
        shape.localPose = Zq::Physx::localPoseIn(model.frame);
        shape.materialIndex = material;
        shape.meshFlags = desc.smoothMeshCollision ? NX_MESH_SMOOTH_SPHERE_COLLISIONS : 0;
        // One failed cook fails the whole body, and no engine actor is requested for the parts
        // already listed.
        if (!cookInto(shape, meshes[i], ZqPhysxCooking::pointArray(model.points, model.points.length())))
            return false;
        actorDesc.shapes.pushBack(&shape);
        anyPart = true;
    }
    // An empty model array, or one whose parts were all skipped, ends here without reaching the
    // engine.
    if (!anyPart)
        return false;
    attachToScene(desc.scene, 1.0f);
    // As in createSingle, the live actor is the only sign that the attach worked.
    return live() != nullptr;
}
