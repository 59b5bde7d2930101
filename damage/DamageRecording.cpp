#include "damage/DamageRecording.h"

#include "damage/DamageCache.h"
#include "foundation/BakeData.h"
#include "foundation/FloatMeshBuilder.h"

#include <maya/MDataHandle.h>

#include <cstring>

namespace DamageRecording {

bool activate(std::unique_ptr<DamageCache>& cache, std::unique_ptr<FloatMeshBuilder>& builder,
              std::unique_ptr<FloatMeshBuilder>& subMeshBuilder, std::FILE* file, bool playing, std::int32_t fileId,
              std::int32_t recordIndex)
{
    if (!cache) {
        cache = std::make_unique<DamageCache>();
        if (file && playing && !cache->readBlock(file, fileId, recordIndex))
            return false;
    }
    if (!builder)
        builder = std::make_unique<FloatMeshBuilder>(MDataHandle(), 1);
    if (!subMeshBuilder)
        subMeshBuilder = std::make_unique<FloatMeshBuilder>(MDataHandle(), 1);
    return true;
}

MStatus appendLive(DamageCache& cache, const BakeData& bake, const MObject* mesh, const MVector& translation,
                   std::FILE* file, std::int32_t fileId, FrameLists& lists, MFloatPointArray& referencePoints)
{
    std::memcpy(&lists.bakeValue, bake.damageSwitches, sizeof lists.bakeValue);
    lists.faceIds = bake.slabFaceIds;
    lists.faceFlags = bake.slabFaceVisible;
    lists.faceTypes = bake.slabFaceTypes;
    referencePoints.setLength(bake.slabPoints.length());
    for (unsigned i = 0; i < bake.slabPoints.length(); ++i)
        referencePoints[i].setCast(bake.slabPoints[i]);
    if (!mesh)
        return MS::kSuccess;
    return cache.appendFrame(*mesh, lists.bakeValue, translation, lists.faceIds, lists.faceFlags, lists.faceTypes,
                             referencePoints, bake.slabNormals, file, fileId);
}

} // namespace DamageRecording
