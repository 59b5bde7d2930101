/*
 * Builds static terrain from a triangle mesh cooked as a height field. Both creates bind the
 * scene, copy their points and indices into plain vectors and hand them to build, which makes the
 * material, cooks the mesh and creates the actor. They differ in how they treat a short index list
 * and in when cooking is closed.
 */
#include "physics/physx/ZqPhysxHeightFieldActor.h"

#include "physics/physx/ZqPhysxCooking.h"
#include "physics/physx/ZqPhysxScene.h"

#include <algorithm>

NxHeightFieldAxis ZqPhysxHeightFieldActor::engineAxis(std::uint16_t verticalAxis)
{
    switch (verticalAxis) {
    case 0:
        return NX_X;
    case 2:
        return NX_Z;
    default:
        return NX_Y;
    }
}

// The caller must have bound the scene, since it is used here without a check. Both vectors must
// live until cooking is done, because the mesh description only points into them.
bool ZqPhysxHeightFieldActor::build(const ZqActorDesc& desc, const std::vector<float>& points,
                                    const std::vector<int>& indices, std::uint16_t verticalAxis, float extent,
                                    bool closeCookingFirst)
{
    const NxMaterialIndex material = makeMaterial(desc.restitution, desc.staticFriction, desc.dynamicFriction);
    NxTriangleMeshDesc mesh;
    mesh.numVertices = static_cast<NxU32>(points.size() / 3);
    // Three indices make a triangle, so 12 indices give 4.
    mesh.numTriangles = static_cast<NxU32>(indices.size() / 3);
    mesh.pointStrideBytes = 3 * sizeof(float);
    mesh.triangleStrideBytes = 3 * sizeof(int);
    mesh.points = points.data();
    mesh.triangles = indices.data();
    mesh.flags = 0;
    mesh.materialIndexStride = 0;
    mesh.materialIndices = nullptr;
    mesh.heightFieldVerticalAxis = engineAxis(verticalAxis);
    mesh.heightFieldVerticalExtent = extent;
    mesh.pmap = nullptr;
    mesh.convexEdgeThreshold = 0.001f;
    // The copy still points into the caller's vectors, which end with the create; afterwards only
    // its counts, strides and settings can be read.
    lastMeshDesc = mesh;

    NxTriangleMeshShapeDesc shape;
    NxPhysicsSDK* sdk = scene->sdk();
    shape.meshData = sdk ? ZqPhysxCooking::cookTriangles(*sdk, mesh, closeCookingFirst) : nullptr;
    shape.shapeFlags = NX_SF_FEATURE_INDICES;
    shape.materialIndex = material;
    if (!shape.meshData)
        return false;
    actorDesc.shapes.pushBack(&shape);
    // False asks for no body descriptor, which keeps the terrain static even when the density is
    // not 0.
    const bool made = makeEngineActor(false, desc.density);
    // The shape description lives only for this call: the list must not keep it.
    actorDesc.shapes.popBack();
    return made;
}

bool ZqPhysxHeightFieldActor::create(const ZqActorDesc& desc, const ZqHullActorModel& model,
                                     std::uint16_t verticalAxis, float extent)
{
    if (!bindScene(desc.scene))
        return false;
    const std::vector<float> points = ZqPhysxCooking::pointArray(model.points, model.points.length());
    // The triangles the count names, as far as the index list holds them.
    const std::uint64_t available = model.triangleIndices.length() / 3;
    // A negative count becomes 0 and a large one is cut to what the list holds: a count of 5 with
    // 12 indices gives 4 triangles.
    const std::uint64_t triangles = std::min<std::uint64_t>(std::max(model.triangleCount, 0), available);
    std::vector<int> indices;
    indices.reserve(triangles * 3);
    for (std::uint64_t i = 0; i < triangles * 3; ++i)
        indices.push_back(model.triangleIndices.at(i));
    return build(desc, points, indices, verticalAxis, extent, false);
}

bool ZqPhysxHeightFieldActor::createFromArrays(const ZqActorDesc& desc, std::uint32_t pointCount,
                                               const Zq::Array<Zq::ZqBasePoint<float>>& points,
                                               std::uint32_t triangleCount, const Zq::Array<int>& indices,
                                               std::uint16_t verticalAxis, float extent)
{
    if (!bindScene(desc.scene))
        return false;
    // Widened before multiplying: 2,000,000,000 triangles need 6,000,000,000 indices, which would
    // wrap in 32 bits.
    const std::uint64_t needed = std::uint64_t(triangleCount) * 3;
    // Unlike create, a short list is refused outright instead of being cut, before any material is
    // made.
    if (indices.length() < needed)
        return false;
    std::vector<int> list;
    list.reserve(needed);
    for (std::uint64_t i = 0; i < needed; ++i)
        list.push_back(indices.at(i));
    return build(desc, ZqPhysxCooking::pointArray(points, pointCount), list, verticalAxis, extent, true);
}
