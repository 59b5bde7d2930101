#include "sweep/SweepMesh.h"

SweepMesh::SweepMesh(const MDataHandle& handle) : MeshBuilder(handle, 1)
{
    faceIds.setSizeIncrement(50);
    faceFlags.setSizeIncrement(50);
    faceTypes.setSizeIncrement(50);
    records.push_back(std::make_unique<SweepSegment>());
}
