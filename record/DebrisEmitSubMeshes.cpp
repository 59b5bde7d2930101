// DebrisEmit's sub-meshes: layer 0's mesh split by face group, element e of OutSubMesh taking
// group e and the last element every higher (or negative) group, each with its own vertices
// and the UVs it uses, renumbered in order.
#include "record/DebrisEmit.h"

#include "foundation/FaceTypePasses.h"
#include "foundation/FloatMeshBuilder.h"

#include <maya/MArrayDataBuilder.h>
#include <maya/MArrayDataHandle.h>

MStatus DebrisEmit::buildSubMeshes(MDataBlock& block)
{
    if (!state || state->layerCount() == 0 || !subMeshBuilder)
        return MS::kSuccess;
    const float offsetU[4] = {block.inputValue(SubFrontOffsetU).asFloat(), block.inputValue(SubBackOffsetU).asFloat(),
                              block.inputValue(SubInSideOffsetU).asFloat(),
                              block.inputValue(SubOutSideOffsetU).asFloat()};
    const float offsetV[4] = {block.inputValue(SubFrontOffsetV).asFloat(), block.inputValue(SubBackOffsetV).asFloat(),
                              block.inputValue(SubInSideOffsetV).asFloat(),
                              block.inputValue(SubOutSideOffsetV).asFloat()};
    const DebrisLayer& M = state->layer(0);
    FloatMeshBuilder& sub = *subMeshBuilder;

    MArrayDataHandle outArray = block.outputArrayValue(OutSubMesh);
    MArrayDataHandle refArray = block.outputArrayValue(RefSubMesh);
    MArrayDataBuilder outBuilder = outArray.builder();
    MArrayDataBuilder refBuilder = refArray.builder();
    const unsigned E = outArray.elementCount();
    if (E == 0)
        return MS::kSuccess;
    for (unsigned e = 0; e < E; ++e) {
        outArray.jumpToArrayElement(e);
        const unsigned idx = outArray.elementIndex();
        sub.dataHandle = outBuilder.addElement(idx);
        const unsigned slot = e < 4 ? e : 3; // four pairs of offsets; later elements use the last
        FaceTypePasses::splitByType(M, e, E, offsetU[slot], offsetV[slot], sub, vertexMap);
        MObject mesh = sub.createMesh();
        sub.assignUVs(mesh);
        sub.dataHandle = refBuilder.addElement(idx);
        sub.createReferenceMesh();
    }
    outArray.set(outBuilder);
    refArray.set(refBuilder);
    return MS::kSuccess;
}
