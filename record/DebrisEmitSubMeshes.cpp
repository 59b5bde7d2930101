// DebrisEmit's sub-meshes: layer 0's mesh split by face group, element e of OutSubMesh taking
// group e and the last element every higher (or negative) group, each with its own vertices
// and the UVs it uses, renumbered in order.
#include "record/DebrisEmit.h"

#include "foundation/FaceTypePasses.h"
#include "foundation/FloatMeshBuilder.h"

MStatus DebrisEmit::buildSubMeshes(MDataBlock& block)
{
    if (!state || state->layerCount() == 0 || !subMeshBuilder)
        return MS::kSuccess;
    const FaceTypePasses::SubMeshOffsets offsets = FaceTypePasses::SubMeshOffsets::read(
        block, {&SubFrontOffsetU, &SubFrontOffsetV, &SubBackOffsetU, &SubBackOffsetV, &SubInSideOffsetU,
                &SubInSideOffsetV, &SubOutSideOffsetU, &SubOutSideOffsetV});
    FaceTypePasses::writeSubMeshes(block, OutSubMesh, RefSubMesh, state->layer(0), offsets, *subMeshBuilder, vertexMap);
    return MS::kSuccess;
}
