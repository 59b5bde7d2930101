#include "damage/DamageRecording.h"

#include "damage/DamageCache.h"
#include "foundation/BakeData.h"
#include "foundation/FloatMeshBuilder.h"
#include "foundation/RecordData.h"
#include "foundation/RecordTake.h"

#include <maya/MDataHandle.h>
#include <maya/MGlobal.h>

#include <cstring>
#include <string>

namespace DamageRecording {

namespace {

// Reads the node's block at recordIndex into `cache`; a refusal goes through the node's take.
bool readBlock(DamageCache& cache, std::FILE* file, std::int32_t fileId, std::int32_t recordIndex,
               std::uint64_t opening, RecordTake& take, std::uint64_t takeNumber, const MString& nodeName)
{
    std::string why;
    if (!cache.readBlock(file, fileId, recordIndex, &why)) {
        take.refuseBlock(nodeName, why, opening, takeNumber, fileId, recordIndex);
        return false;
    }
    take.blockRead();
    return true;
}

} // namespace

bool activate(std::unique_ptr<DamageCache>& cache, std::unique_ptr<FloatMeshBuilder>& builder,
              std::unique_ptr<FloatMeshBuilder>& subMeshBuilder, std::FILE* file, bool playing, std::int32_t fileId,
              std::int32_t recordIndex, std::uint64_t opening, std::uint64_t& cacheOpening, int& cacheIndex,
              RecordTake& take, std::uint64_t takeNumber, const MString& nodeName)
{
    if (!cache) {
        cache = std::make_unique<DamageCache>();
        cache->setOwner(nodeName);
        cacheOpening = 0;
        if (file && playing && recordIndex != 0) {
            if (!readBlock(*cache, file, fileId, recordIndex, opening, take, takeNumber, nodeName))
                return false;
            cacheOpening = opening;
            cacheIndex = recordIndex;
        }
    }
    if (!builder)
        builder = std::make_unique<FloatMeshBuilder>(MDataHandle(), 1);
    if (!subMeshBuilder)
        subMeshBuilder = std::make_unique<FloatMeshBuilder>(MDataHandle(), 1);
    return true;
}

Playable playable(std::unique_ptr<DamageCache>& cache, std::uint64_t& cacheOpening, int& cacheIndex,
                  std::FILE* file, std::int32_t fileId, std::uint64_t opening, std::int32_t recordIndex,
                  RecordTake& take, std::uint64_t takeNumber, const MString& nodeName)
{
    if (!file)
        return Playable::kNone;
    if (cache->fileId() == fileId && cacheOpening == opening && opening != 0 && cacheIndex == recordIndex)
        return Playable::kHeld;
    auto fresh = std::make_unique<DamageCache>();
    fresh->setOwner(nodeName);
    fresh->reset();
    if (!readBlock(*fresh, file, fileId, recordIndex, opening, take, takeNumber, nodeName))
        return Playable::kNone;
    cache = std::move(fresh);
    cacheOpening = opening;
    cacheIndex = recordIndex;
    return Playable::kRead;
}

bool startOver(DamageCache& cache, bool newTake, double time)
{
    double animationStart = 0.0;
    MGlobal::executeCommand("playbackOptions -q -ast", animationStart, false, false);
    if (!newTake && time != animationStart)
        return false;
    cache.reset();
    return true;
}

MStatus appendLive(DamageCache& cache, const BakeData& bake, const MObject* mesh, const MVector& translation,
                   std::FILE* file, std::int32_t fileId, double time, FrameLists& lists,
                   MFloatPointArray& referencePoints)
{
    std::memcpy(&lists.bakeValue, bake.damageSwitches, sizeof lists.bakeValue);
    lists.faceIds = bake.slabFaceIds;
    lists.faceFlags = bake.slabFaceVisible;
    lists.faceTypes = bake.slabFaceTypes;
    referencePoints.setLength(bake.slabPoints.length());
    for (unsigned i = 0; i < bake.slabPoints.length(); ++i)
        referencePoints[i] = floatPoint(bake.slabPoints[i]);
    if (!mesh)
        return MS::kSuccess;
    if (cache.frameCount() > 0 && time == lists.time)
        cache.forgetLastFrame();
    lists.time = time;
    return cache.appendFrame(*mesh, lists.bakeValue, translation, lists.faceIds, lists.faceFlags, lists.faceTypes,
                             referencePoints, bake.slabNormals, file, fileId);
}

MStatus writeBlock(DamageCache& cache, std::FILE* file, std::int16_t recordState, std::int64_t slotPosition,
                   std::int64_t headerBytes, const MString& nodeName)
{
    if (!file || (recordState != RecordData::kRecording && recordState != RecordData::kFinished))
        return MS::kSuccess;
    if (cache.frameCount() == 0) {
        RecordTake::refuseEmptyBlock(nodeName);
        return MS::kFailure;
    }
    return cache.writeBlock(file, slotPosition, headerBytes, nodeName);
}

void writeOwedBlock(DamageCache* cache, std::FILE* file, std::int64_t slotPosition, std::int64_t headerBytes,
                    const MString& nodeName)
{
    if (cache)
        writeBlock(*cache, file, RecordData::kFinished, slotPosition, headerBytes, nodeName);
}

} // namespace DamageRecording
