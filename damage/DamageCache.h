#pragma once
// The per-node frame cache of the damage nodes: appends damage frames to the record file while
// recording, writes and reads the node's damage block, and in playback loads the frames it needs,
// re-reading only the sections a frame does not share with the one held.
//
// A damage frame holds only the sections that changed since the frame before (see
// DamageFrameHeader for the header); the block that ends a recording is 22 + 8F bytes: int32 file
// id, int32 node type id, int32 frame count F, f64 block value, int16 BakeData value, then F int64
// header positions. Readers trust nothing in the file: counts are checked against the bytes that
// remain, every index against the array it names, and a frame that fails leaves the held frame
// as it was.
#include "damage/DamageFrameHeader.h"
#include "damage/PackedTriples.h"

#include <maya/MFloatArray.h>
#include <maya/MFloatPointArray.h>
#include <maya/MIntArray.h>
#include <maya/MObject.h>
#include <maya/MStatus.h>
#include <maya/MString.h>
#include <maya/MVector.h>
#include <maya/MVectorArray.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <set>
#include <string>
#include <vector>

class DamageCache {
public:
    static constexpr std::int32_t kDamageObjectTypeId = 0x1073C3;
    static constexpr std::int32_t kDamageEmitTypeId = 0x1073B1;
    static constexpr std::int64_t kBlockFixedBytes = 22;

    // One frame's sections as held in memory.
    struct Frame {
        MVector translation;
        std::int32_t pointCount = 0;
        PackedPoints points, referencePoints; // as the file holds them
        std::int32_t polygonCount = 0;
        MIntArray faceIds, vertexCounts, vertexIndices;
        std::vector<std::uint8_t> faceTypes;
        MFloatArray u, v;
        MIntArray uvCounts, uvIds;
        PackedVectors vectors; // as the file holds them

        // Appends the points of the `count` vertex indices from `start`, skipping any index
        // outside the lists.
        void appendFacePoints(unsigned start, int count, MFloatPointArray& out) const;
    };

    DamageCache();
    ~DamageCache();
    DamageCache(const DamageCache&) = delete;
    DamageCache& operator=(const DamageCache&) = delete;

    // Empties the frames and every held and previous section; block value 1.0. Keeps the file id,
    // the held face ids and the directory storage.
    MStatus reset();

    // Appends one frame at the stream's position and flushes. The per-face lists have one entry
    // per polygon of the mesh (missing entries count as face id -1, hidden, type 0), the reference
    // points one per point (missing ones take the live point). Fails, the frame not counted, when
    // the mesh cannot be read, a write fails or the file has reached 2 GiB.
    MStatus appendFrame(const MObject& mesh, std::int16_t bakeValue, const MVector& translation,
                        const MIntArray& faceIds, const MIntArray& faceFlags, const MIntArray& faceTypes,
                        const MFloatPointArray& referencePoints, const MVectorArray& vectors, std::FILE* file,
                        std::int32_t fileId);

    // Forgets the frame appended last, so that the next one takes its place: a time recorded
    // again. Its sections stay in the file, and the next frame refers to those it shares.
    void forgetLastFrame();

    // Stores the block's position in the header slot field at slotPosition (checked against a
    // header of headerBytes), then writes the block there. Fails, with a message naming the node,
    // when the slot is not one of the header's or a write fails.
    MStatus writeBlock(std::FILE* file, std::int64_t slotPosition, std::int64_t headerBytes, const MString& nodeName);

    // Reads a block at blockPosition. "Bad File ID \n" or "Bad Node Type \n..." (and a clear
    // message for a truncated block) on standard output fail and leave the cache as it was;
    // given `refusal`, the words are put there instead, on one line, for the node to say once,
    // naming itself.
    MStatus readBlock(std::FILE* file, std::int32_t fileId, std::int64_t blockPosition,
                      std::string* refusal = nullptr);

    // The node the cache plays for: a frame it cannot read is said naming that node. A cache
    // without one (read on its own) says it without a name.
    void setOwner(const MString& nodeName) { owner_ = nodeName.asChar(); }

    // Replaces the frame list by unloaded headers built from the directory.
    void rebuildFrameList();

    // Makes frame k the held frame. Fails (a message, the held frame and index as they were) for a
    // k outside the frames or a frame the file does not hold whole.
    MStatus loadFrame(std::FILE* file, std::int32_t k);

    // The held points of the first face with this face id, in the face's order; empty when none.
    void gatherFacePoints(std::int32_t faceId, MFloatPointArray& out) const;

    std::int32_t frameCount() const { return frameCount_; }
    double blockValue() const { return blockValue_; }
    std::int16_t bakeValue() const { return bakeValue_; }
    std::int32_t fileId() const { return fileId_; }
    std::int32_t currentFrame() const { return currentFrame_; }
    const Frame& held() const { return held_; }
    // The header of the current frame (appended or loaded last), or null.
    const DamageFrameHeader* currentHeader() const;
    const DamageFrameHeader* header(std::int32_t k) const;
    std::int64_t sectionPosition(DamageSection::Kind kind) const { return positions_[kind]; }
    const std::vector<std::int64_t>& directory() const { return directory_; }

    // Reads done since construction: frame headers and sections (playback bookkeeping).
    std::int64_t headerReads() const { return headerReads_; }
    std::int64_t sectionReads() const { return sectionReads_; }

private:
    // The last written copy of every section the change test compares.
    struct Previous {
        std::int32_t pointCount = 0;
        PackedPoints points, referencePoints;
        std::int32_t polygonCount = 0;
        MIntArray faceIds, vertexCounts, vertexIndices;
        std::vector<std::uint8_t> faceTypes;
        std::int32_t uvCount = 0;
        MFloatArray u, v;
        std::int32_t assignedUVCount = 0;
        MIntArray uvCounts, uvIds;
        PackedVectors vectors;
    };

    bool writeSections(std::FILE* file, DamageFrameHeader& header, const std::array<bool, DamageSection::kCount>& changed);
    bool readSection(RecordFile::Reader& in, DamageSection::Kind kind, std::int64_t position, Frame& into);
    // Says once per frame, until the next block read, that frame k cannot be read.
    void reportUnreadable(const char* what, std::int32_t k);
    // True when a frame made of these sections holds together: every list as long as the header's
    // counts say, vertex indices below N and UV ids below the UV count.
    static bool frameIsWhole(const DamageFrameHeader& header, const Frame& points, const Frame& refs, const Frame& polys,
                             const Frame& uvs, const Frame& assigned, bool recheckPolygons, bool recheckUVs);

    std::int32_t frameCount_ = 0;
    double blockValue_ = 0.0;
    std::int16_t bakeValue_ = 0;
    std::vector<std::unique_ptr<DamageFrameHeader>> frames_;
    std::int32_t currentFrame_ = DamageSection::kNone;
    std::int32_t currentNode_ = -1;
    std::array<std::int64_t, DamageSection::kCount> positions_{};
    Frame held_;
    Frame spare_;
    Previous previous_;
    std::vector<std::int64_t> directory_;
    std::int32_t fileId_ = -1;
    std::vector<unsigned char> scratch_;
    std::int64_t headerReads_ = 0;
    std::int64_t sectionReads_ = 0;
    std::set<std::int32_t> reportedFrames_; // unreadable frames already reported for this block
    std::string owner_;                     // the node's name, empty without one
};
