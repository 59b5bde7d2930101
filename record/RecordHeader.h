#pragma once
// The header of a record file: time stamp, format version, reserved bytes and the slot table
// that maps each consumer (by the logical index of its RecordIndex element) to its block.
#include <maya/MIntArray.h>
#include <maya/MString.h>

#include <cstdint>
#include <cstdio>
#include <vector>

struct RecordHeader {
    struct Slot {
        std::int32_t logicalIndex = 0;
        std::int64_t offset = 0; // of the owner's block; 0 until it writes one
    };

    std::int64_t timeStamp = 0;
    std::int32_t version = 0;
    std::vector<Slot> slots;

    // The file id every block of the file begins with.
    std::int32_t fileId() const { return static_cast<std::int32_t>(timeStamp & 0xffffffffLL); }

    // Reads the header from offset 0 of a file of fileSize bytes. A short file, a slot count
    // that the file cannot hold, or a slot offset outside the file is refused with the reason
    // in `why`; a version other than 17 reads the stamp and version and is left to the caller.
    bool read(std::FILE* file, std::int64_t fileSize, MString& why);

    // Writes the header at the stream's position (offset 0) with one zero slot per logical index;
    // slotFields receives the file offset of each slot's int64 field. False when a write fails.
    static bool write(std::FILE* file, std::int64_t timeStamp, const MIntArray& logicalIndices,
                      std::vector<std::int64_t>& slotFields);
};
