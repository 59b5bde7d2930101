#pragma once
// What both damage nodes do around their frame cache: the activation that makes the cache and
// the two mesh builders, and the recording of one live frame.
#include <maya/MFloatPointArray.h>
#include <maya/MIntArray.h>
#include <maya/MObject.h>
#include <maya/MStatus.h>
#include <maya/MVector.h>

#include <cstdint>
#include <cstdio>
#include <memory>

class BakeData;
class DamageCache;
class FloatMeshBuilder;

namespace DamageRecording {

// Makes whatever of the cache and the two builders is missing. A new cache reads the node's
// block when the handler plays; while it records, the handler hands out the header slot instead,
// and reading there would move the position every recording node writes at. False when that
// read fails: the new cache stays, so the next activation skips the read.
bool activate(std::unique_ptr<DamageCache>& cache, std::unique_ptr<FloatMeshBuilder>& builder,
              std::unique_ptr<FloatMeshBuilder>& subMeshBuilder, std::FILE* file, bool playing, std::int32_t fileId,
              std::int32_t recordIndex);

// The per-face lists, 16-bit value and reference points a recorded frame takes from its BakeData.
struct FrameLists {
    std::int16_t bakeValue = 0;
    MIntArray faceIds, faceFlags, faceTypes;
};

// Takes the BakeData's lists into `lists` and its points into `referencePoints`, then appends the
// live mesh (when there is one) as a frame with the translation.
MStatus appendLive(DamageCache& cache, const BakeData& bake, const MObject* mesh, const MVector& translation,
                   std::FILE* file, std::int32_t fileId, FrameLists& lists, MFloatPointArray& referencePoints);

} // namespace DamageRecording
