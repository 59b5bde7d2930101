#pragma once
// A GlueObject's recording in memory: one translation and one rotation (Euler XYZ, radians) per
// recorded frame, the time scale and the id of the file the frames were last written to or read
// from. Written once, at the end of a recording, as one block of the record file:
//   int32 file id, int32 node type id, int32 F, float64 time scale,
//   F x 3 float32 translations, F x 3 float32 rotations                 (20 + 24 F bytes)
#include <maya/MFloatVector.h>
#include <maya/MFloatVectorArray.h>
#include <maya/MStatus.h>
#include <maya/MString.h>
#include <maya/MVector.h>

#include <cstdint>
#include <cstdio>
#include <string>

class ZqGlueRec {
public:
    static constexpr std::uint32_t kNodeTypeId = 0x1073AC;
    static constexpr std::int32_t kNoFile = -9999;
    static constexpr std::int64_t kBlockHeaderBytes = 20;
    static constexpr std::int64_t kFrameBytes = 24;

    void append(const MFloatVector& translation, const MFloatVector& rotation);
    // Overwrites the last frame; on an empty record it appends.
    void replaceLast(const MFloatVector& translation, const MFloatVector& rotation);
    // No frames, time scale 1; the file id stays.
    MStatus reset();

    // Writes the block at the end of the data under the block rule: the slot field of a header of
    // headerBytes bytes gets the block's offset, which `slot` then holds. Refuses (with a message)
    // a slot outside the header, a block that would pass 2 GiB, and a failed write.
    MStatus Write(std::FILE* file, std::int32_t id, int& slot, std::int64_t headerBytes, const MString& nodeName);
    // Reads the block at `offset`. The ids must match, F must fit the bytes that remain and every
    // read must succeed; otherwise the record is left empty with file id kNoFile and the reason is
    // printed on standard output ("<node> - Bad File ID \n", the "Bad Node Type" lines, "<node> -
    // Bad GlueObject block: <why>"), or, given `refusal`, put there on one line without the
    // node's name, for the node to say once.
    MStatus Read(std::FILE* file, std::int32_t id, int offset, const MString& nodeName,
                 std::string* refusal = nullptr);

    // What reading a block found; the caller words the message.
    enum class ReadResult { kRead, kOutsideFile, kBadFileId, kBadNodeType, kBadFrames };
    // Reads the block at `offset` (64-bit; negative offsets lie outside the file) without a word
    // on standard output; on anything but kRead the record is left as it was and foundType
    // holds the node type id the block names (when it got that far).
    ReadResult readBlock(std::FILE* file, std::int32_t id, std::int64_t offset, std::uint32_t& foundType);

    // The frame for frame position f: frames floor(f) and ceil(f), each clamped to the
    // recording, blended linearly by f - floor(f). False (outputs untouched) without frames.
    bool sample(double f, MVector& translation, MVector& rotation) const;

    std::int32_t frameCount = 0;
    double timeScale = 0.0;
    std::int32_t fileId = kNoFile;
    MFloatVectorArray translations;
    MFloatVectorArray rotations;
};
