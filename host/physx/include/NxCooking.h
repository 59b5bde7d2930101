#pragma once
// Stand-in for the PhysX 2.8 cooking library: meshes are cooked into a stream that the SDK's
// create calls read back. The cooked format is this stand-in's own.

#include "NxPhysics.h"

class NxUserAllocator;
class NxUserOutputStream;

bool NxInitCooking(NxUserAllocator* allocator = nullptr, NxUserOutputStream* outputStream = nullptr);
// Writes the convex hull of the points (NX_CF_COMPUTE_CONVEX) or the points as given; writes
// nothing and returns false for fewer than four points that span a volume.
bool NxCookConvexMesh(const NxConvexMeshDesc& desc, NxStream& stream);
// Writes nothing and returns false for a mesh whose indices leave its points.
bool NxCookTriangleMesh(const NxTriangleMeshDesc& desc, NxStream& stream);
void NxCloseCooking();
