#pragma once

#include "foundation/zq/ZqArray.h"
#include "foundation/zq/ZqVector.h"

#include <NxPhysics.h>

#include <vector>

// The cooking sequence the mesh bodies share: cook a mesh description into a write buffer,
// read the bytes back into the SDK through a read buffer, and hand back the SDK's mesh (null
// when cooking or reading failed). The SDK owns the mesh.
namespace ZqPhysxCooking {

// x, y, z of the first `count` points (all of them when count is larger), 12 bytes a point.
std::vector<float> pointArray(const Zq::Array<Zq::ZqBasePoint<float>>& points, std::uint64_t count);

NxConvexMesh* cookConvex(NxPhysicsSDK& sdk, NxConvexMeshDesc& desc, const std::vector<float>& points);
// closeFirst: cooking is closed before the SDK reads the mesh back.
NxTriangleMesh* cookTriangles(NxPhysicsSDK& sdk, const NxTriangleMeshDesc& desc, bool closeFirst);

}  // namespace ZqPhysxCooking
