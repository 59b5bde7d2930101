#pragma once
// One damage frame's header as it lies in the record file and in memory.
//
// File layout (74 + L bytes, little-endian, no padding): int32 point count N, int32 polygon count
// P, six uint8 "unchanged" flags (points, reference points, polygons, UVs, assigned UVs, vectors),
// int32 L = P / 8 + 1, L bytes of face set (bit i = face i shown, least significant bit first),
// then seven int64 section positions in file order: points, polygons, UVs, assigned UVs,
// translation, reference points, vectors. -9999 names a section that is empty.
#include "foundation/BitArray.h"
#include "foundation/RecordFile.h"

#include <array>
#include <cstdint>
#include <cstdio>

namespace DamageSection {
// The in-memory order of the sections (the file's order of positions differs, see the header).
enum Kind { kTranslation = 0, kPoints, kPolygons, kUVs, kAssignedUVs, kRefPoints, kVectors, kCount };
// The order of the six unchanged flags.
enum Flag { kFlagPoints = 0, kFlagRefPoints, kFlagPolygons, kFlagUVs, kFlagAssignedUVs, kFlagVectors, kFlagCount };
constexpr std::int64_t kNone = -9999;
} // namespace DamageSection

class DamageFrameHeader {
public:
    // Bytes of a header for P polygons.
    static std::int64_t byteLength(std::int32_t polygonCount) { return 74 + polygonCount / 8 + 1; }

    // A header for a frame being appended: counts set, every face hidden, every flag 0.
    DamageFrameHeader(std::int32_t pointCount, std::int32_t polygonCount);
    // A header known only by where it lies in the file.
    explicit DamageFrameHeader(std::int64_t headerPosition);

    // Writes the record at the stream's position; marks the header loaded. False when a write failed.
    bool write(RecordFile::Writer& out);
    // Reads the record at the header position unless loaded. Refuses (false, the header left
    // unloaded) negative counts, a face set length other than P / 8 + 1, and a record that runs
    // past the end of the file.
    bool read(RecordFile::Reader& in);

    bool loaded = false;
    std::int32_t pointCount = 0;
    std::int32_t polygonCount = 0;
    std::array<std::uint8_t, DamageSection::kFlagCount> unchanged{};
    BitArray faceSet;
    std::int64_t headerPosition = DamageSection::kNone;
    std::array<std::int64_t, DamageSection::kCount> positions{};
};
