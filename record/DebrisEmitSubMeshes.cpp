// DebrisEmit's sub-meshes: layer 0's mesh split by face group, element e of OutSubMesh taking
// group e and the last element every higher (or negative) group, each with its own vertices
// and the UVs it uses, renumbered in order.
#include "record/DebrisEmit.h"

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
    const unsigned last = E - 1;
    const unsigned vertices = M.points.length();
    const unsigned uvValues = M.uValues.length();
    MIntArray uvUsed;
    for (unsigned e = 0; e <= last; ++e) {
        outArray.jumpToArrayElement(e);
        const unsigned idx = outArray.elementIndex();
        sub.dataHandle = outBuilder.addElement(idx);
        vertexMap = MIntArray(vertices, -1);
        uvUsed = MIntArray(uvValues, 0);
        sub.clear();

        unsigned c = 0, u = 0;
        for (int i = 0; i < M.polygonCount && static_cast<unsigned>(i) < M.polygonCounts.length(); ++i) {
            const int count = M.polygonCounts[i];
            const int uvCount = static_cast<unsigned>(i) < M.uvCounts.length() ? M.uvCounts[i] : 0;
            const unsigned group = static_cast<unsigned>(M.faceValues[i]);
            const bool taken = e < last ? group == e : group >= e;
            if (!taken) {
                c += count;
                u += uvCount;
                continue;
            }
            sub.polygonCounts.append(count);
            ++sub.polygonCount;
            for (int k = 0; k < count && c < M.polygonConnects.length(); ++k, ++c) {
                const int o = M.polygonConnects[c];
                if (o < 0 || static_cast<unsigned>(o) >= vertices)
                    continue;
                if (vertexMap[o] == -1) {
                    vertexMap[o] = sub.vertexCount++;
                    sub.points.append(M.points[o]);
                    sub.referencePoints.append(o < static_cast<int>(M.referencePoints.length()) ? M.referencePoints[o]
                                                                                             : M.points[o]);
                    sub.vectors.append(o < static_cast<int>(M.vectors.length()) ? M.vectors[o] : MVector());
                }
                sub.polygonConnects.append(vertexMap[o]);
            }
            sub.uvCounts.append(uvCount);
            for (int k = 0; k < uvCount && u < M.uvIds.length(); ++k, ++u) {
                const int id = M.uvIds[u];
                if (id >= 0 && static_cast<unsigned>(id) < uvValues)
                    uvUsed[id] = 1;
                sub.uvIds.append(id);
            }
        }
        const unsigned slot = e < 4 ? e : 3; // four pairs of offsets; later elements use the last
        int next = 0;
        for (unsigned j = 0; j < uvValues; ++j) {
            if (uvUsed[j] != 1)
                continue;
            sub.uValues.append(offsetU[slot] + M.uValues[j]);
            sub.vValues.append(offsetV[slot] + M.vValues[j]);
            uvUsed[j] = next++;
        }
        for (unsigned k = 0; k < sub.uvIds.length(); ++k) {
            const int id = sub.uvIds[k];
            sub.uvIds[k] = id >= 0 && static_cast<unsigned>(id) < uvValues ? uvUsed[id] : 0;
        }
        MObject mesh = sub.createMesh();
        sub.assignUVs(mesh);
        sub.dataHandle = refBuilder.addElement(idx);
        sub.createReferenceMesh();
    }
    outArray.set(outBuilder);
    refArray.set(refBuilder);
    return MS::kSuccess;
}
