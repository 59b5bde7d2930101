/*
 * Turns points and triangles into engine meshes by cooking them into memory and letting the SDK
 * read the bytes back. Both cook functions open and close the cooking library themselves, and a
 * null mesh is the only sign of failure.
 */
#include "physics/physx/ZqPhysxCooking.h"

#include "physics/physx/MemoryBuffer.h"

#include <NxCooking.h>

#include <algorithm>

namespace ZqPhysxCooking {

std::vector<float> pointArray(const Zq::Array<Zq::ZqBasePoint<float>>& points, std::uint64_t count)
{
    // Clamping keeps the reads inside the array: asking for 10 of 4 points gives 12 floats.
    count = std::min<std::uint64_t>(count, points.length());
    std::vector<float> array;
    array.reserve(count * 3);
    for (std::uint64_t i = 0; i < count; ++i) {
        const Zq::ZqBasePoint<float>& p = points.at(i);
        array.insert(array.end(), {p.x(), p.y(), p.z()});
    }
    return array;
}

NxConvexMesh* cookConvex(NxPhysicsSDK& sdk, NxConvexMeshDesc& desc, const std::vector<float>& points)
{
    desc.numVertices = static_cast<NxU32>(points.size() / 3);
    desc.pointStrideBytes = 3 * sizeof(float);
    // The descriptor borrows the caller's floats, so the vector must outlive the cook.
    desc.points = points.data();
    // The engine computes the hull from the points, which is why no triangles are given.
    desc.flags = NX_CF_COMPUTE_CONVEX;
    desc.numTriangles = 0;
    desc.triangleStrideBytes = 0;
    desc.triangles = nullptr;

    NxInitCooking(nullptr, nullptr);
    MemoryWriteBuffer written;
    NxCookConvexMesh(desc, written);
    NxConvexMesh* mesh = nullptr;
    // An empty cook is a failed one; the SDK is not asked to read it.
    if (written.currentSize > 0) {
        MemoryReadBuffer read(written.data, written.currentSize);
        mesh = sdk.createConvexMesh(read);
    }
    NxCloseCooking();
    return mesh;
}

NxTriangleMesh* cookTriangles(NxPhysicsSDK& sdk, const NxTriangleMeshDesc& desc, bool closeFirst)
{
    NxInitCooking(nullptr, nullptr);
    MemoryWriteBuffer written;
    NxCookTriangleMesh(desc, written);
    // Closing early is possible because the cooked bytes already sit in the local buffer, which
    // the read below uses.
    if (closeFirst)
        NxCloseCooking();
    NxTriangleMesh* mesh = nullptr;
    if (written.currentSize > 0) {
        MemoryReadBuffer read(written.data, written.currentSize);
        mesh = sdk.createTriangleMesh(read);
    }
    if (!closeFirst)
        NxCloseCooking();
    return mesh;
}

}  // namespace ZqPhysxCooking
