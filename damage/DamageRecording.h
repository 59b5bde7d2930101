#pragma once
// What both damage nodes do around their frame cache: the activation that makes the cache and
// the two mesh builders, the start of a recording, the recording of one live frame and the
// writing of the block.
#include <maya/MFloatPointArray.h>
#include <maya/MIntArray.h>
#include <maya/MObject.h>
#include <maya/MStatus.h>
#include <maya/MString.h>
#include <maya/MVector.h>

#include <cstdint>
#include <cstdio>
#include <memory>

class BakeData;
class DamageCache;
class FloatMeshBuilder;
class RecordTake;

namespace DamageRecording {

// Makes whatever of the cache and the two builders is missing. A new cache reads the node's
// block when the handler plays; while it records, the handler hands out the header slot instead,
// and reading there would move the position every recording node writes at. False when that
// read fails: the new cache stays, so the next activation skips the read. A block read here
// belongs to `opening` (cacheOpening) and was read at recordIndex (cacheIndex). A block that
// cannot be read is said through the node's take (RecordTake::refuseBlock), once for the file
// (`opening` and take number `takeNumber`).
bool activate(std::unique_ptr<DamageCache>& cache, std::unique_ptr<FloatMeshBuilder>& builder,
              std::unique_ptr<FloatMeshBuilder>& subMeshBuilder, std::FILE* file, bool playing, std::int32_t fileId,
              std::int32_t recordIndex, std::uint64_t opening, std::uint64_t& cacheOpening, int& cacheIndex,
              RecordTake& take, std::uint64_t takeNumber, const MString& nodeName);

// Whether the node can play from the file the handler has open: its cache holds that file's block
// (kHeld), or the block has just been read into a fresh cache (kRead: nothing the node kept of
// another file may be shown), or it cannot be read (kNone: the cache stays as it was, and the
// read is tried again at the next played evaluation). `cacheOpening` is the opening
// (RecordData::opening) of the file the cache's block came from: the file id alone cannot tell
// two takes written within one second apart. `cacheIndex` is the block offset it was read from:
// a consumer wired to another slot reads that slot's block. A block that cannot be read is said
// as activate says it.
enum class Playable { kNone, kHeld, kRead };
Playable playable(std::unique_ptr<DamageCache>& cache, std::uint64_t& cacheOpening, int& cacheIndex,
                  std::FILE* file, std::int32_t fileId, std::uint64_t opening, std::int32_t recordIndex,
                  RecordTake& take, std::uint64_t takeNumber, const MString& nodeName);

// Empties the cache for a recorded evaluation that begins a take, or whose time is the
// animation start: a recording that passes it starts over. True when it did.
bool startOver(DamageCache& cache, bool newTake, double time);

// The per-face lists, 16-bit value and reference points a recorded frame takes from its BakeData.
struct FrameLists {
    std::int16_t bakeValue = 0;
    MIntArray faceIds, faceFlags, faceTypes;
    double time = 0.0; // the time of the frame appended last
};

// Takes the BakeData's lists into `lists` and its points into `referencePoints`, then appends the
// live mesh (when there is one) as a frame with the translation. A take holds one frame per time:
// a recorded evaluation at the time of the last frame (a setting changed, not the time) records
// that frame again.
MStatus appendLive(DamageCache& cache, const BakeData& bake, const MObject* mesh, const MVector& translation,
                   std::FILE* file, std::int32_t fileId, double time, FrameLists& lists,
                   MFloatPointArray& referencePoints);

// Writes the node's damage block into the slot at slotPosition. Only a recording's file has a
// slot to patch: outside recording and finished states nothing is written. A cache that holds
// no frame since it was emptied writes nothing either, and says so: its block would stand for
// no take, or replace the good block of the take before.
MStatus writeBlock(DamageCache& cache, std::FILE* file, std::int16_t recordState, std::int64_t slotPosition,
                   std::int64_t headerBytes, const MString& nodeName);

// The block a node owes to the take its frames belong to (RecordTake), written as writeBlock
// writes it as the handler finishes that take.
void writeOwedBlock(DamageCache* cache, std::FILE* file, std::int64_t slotPosition, std::int64_t headerBytes,
                    const MString& nodeName);

} // namespace DamageRecording
