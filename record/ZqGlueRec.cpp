/*
 * Keeps a recording as two parallel arrays, saves it as one block of a record file, loads it back
 * and interpolates between frames. Recording goes through append and replaceLast, and Write then
 * puts out a small header followed by the two arrays. On the way back readBlock does the parsing
 * and checking, while Read wraps it and words the refusals. sample works on whatever the arrays
 * hold, provided both cover frameCount frames.
 */
#include "record/ZqGlueRec.h"

#include "foundation/RecordFile.h"

#include <cmath>
#include <string>
#include <vector>

// Write and readBlock cast vector storage to float triples and move it as raw bytes, so padding
// would break both the casts and the 24 bytes counted per frame.
static_assert(sizeof(MFloatVector) == 3 * sizeof(float), "float vectors are three packed floats");

namespace {

void say(const std::string& text)
{
    std::fputs(text.c_str(), stdout);
    std::fflush(stdout);
}

// Frame index for a frame position, clamped to [0, count - 1]; NaN gives 0.
unsigned clampedFrame(double f, std::int32_t count)
{
    // Written as a negated test because each ordered comparison with NaN is false, which sends NaN
    // into this branch.
    if (!(f > 0.0))
        return 0;
    // Tested before the cast, since converting a double outside the unsigned range is undefined.
    // With count 5, position 7 gives 4 and position 2 gives 2. The count must be at least 1.
    if (f >= count - 1)
        return static_cast<unsigned>(count - 1);
    return static_cast<unsigned>(f);
}

} // namespace

void ZqGlueRec::append(const MFloatVector& translation, const MFloatVector& rotation)
{
    translations.append(translation);
    rotations.append(rotation);
    ++frameCount;
}

void ZqGlueRec::replaceLast(const MFloatVector& translation, const MFloatVector& rotation)
{
    // The arrays are tested as well as the counter because length() is unsigned: on an empty
    // array, length() - 1 would wrap to a huge index.
    if (frameCount <= 0 || translations.length() == 0 || rotations.length() == 0) {
        append(translation, rotation);
        return;
    }
    translations[translations.length() - 1] = translation;
    rotations[rotations.length() - 1] = rotation;
}

MStatus ZqGlueRec::reset()
{
    frameCount = 0;
    timeScale = 1.0;
    translations.clear();
    rotations.clear();
    return MS::kSuccess;
}

MStatus ZqGlueRec::Write(std::FILE* file, std::int32_t id, int& slot, std::int64_t headerBytes, const MString& nodeName)
{
    say("ZqGlueRec::Write Data -- START \n");
    const std::int64_t frames = frameCount;
    const std::int64_t at = RecordFile::position(file);
    // The size is worked out in 64 bits before anything is written. A block of 100 frames takes 20
    // + 24 * 100 = 2420 bytes.
    if (at < 0 || at + kBlockHeaderBytes + kFrameBytes * frames >= RecordFile::kPositionLimit) {
        RecordFile::report(nodeName, "record file would pass 2 GiB; block not written");
        return MS::kFailure;
    }
    std::int64_t blockOffset = 0;
    if (!RecordFile::patchSlot(file, slot, headerBytes, nodeName, blockOffset))
        return MS::kFailure;
    // The narrowing to int relies on offsets staying below the limit checked above.
    slot = static_cast<int>(blockOffset);
    say("FileIndex: " + std::to_string(blockOffset) + "\n");

    fileId = id;
    RecordFile::Writer out(file);
    out.writeInt32(id);
    out.writeInt32(static_cast<std::int32_t>(kNodeTypeId));
    out.writeInt32(frameCount);
    out.writeDouble(timeScale);
    // The arrays hold their frames contiguously, so each run goes out in one write.
    if (frames > 0) {
        // One buffer serves both arrays in turn, translations first, the order readBlock expects.
        // get copies an array's whole length, so each array must hold exactly frameCount vectors
        // here.
        std::vector<MFloatVector> run(static_cast<std::size_t>(frames));
        for (const MFloatVectorArray* a : {&translations, &rotations}) {
            a->get(reinterpret_cast<float(*)[3]>(run.data()));
            out.write(run.data(), sizeof(MFloatVector) * run.size());
        }
    }
    if (!out.ok()) {
        RecordFile::report(nodeName, "cannot write its block; the recording is incomplete");
        return MS::kFailure;
    }
    return MS::kSuccess;
}

// Everything is read into locals, and the members are assigned only after the last check has
// passed; that is how a refused block leaves the record unchanged.
ZqGlueRec::ReadResult ZqGlueRec::readBlock(std::FILE* file, std::int32_t id, std::int64_t offset,
                                           std::uint32_t& foundType)
{
    foundType = 0;
    if (!file)
        return ReadResult::kOutsideFile;
    RecordFile::Reader in(file, RecordFile::fileSize(file));
    std::int32_t head[3] = {0, 0, 0};
    // Only the two ids (8 bytes) are read at first, so a wrong file or node type is told apart
    // from a damaged frame section.
    if (!in.seek(offset) || !in.read(head, 8))
        return ReadResult::kOutsideFile;
    if (head[0] != id)
        return ReadResult::kBadFileId;
    foundType = static_cast<std::uint32_t>(head[1]);
    if (foundType != kNodeTypeId)
        return ReadResult::kBadNodeType;
    double scale = 0.0;
    // The frame count is checked against the file before it sizes the vectors, so a damaged count
    // cannot ask for a huge allocation.
    if (!in.readInt32(head[2]) || !in.readDouble(scale) || !in.fits(head[2], kFrameBytes))
        return ReadResult::kBadFrames;
    const std::size_t frames = static_cast<std::size_t>(head[2]);
    std::vector<MFloatVector> t(frames), r(frames);
    // A block of zero frames is valid: both reads are skipped and the record becomes empty.
    if (frames > 0 && (!in.read(t.data(), sizeof(MFloatVector) * frames) ||
                       !in.read(r.data(), sizeof(MFloatVector) * frames)))
        return ReadResult::kBadFrames;
    translations = MFloatVectorArray(reinterpret_cast<const float(*)[3]>(t.data()), static_cast<unsigned>(frames));
    rotations = MFloatVectorArray(reinterpret_cast<const float(*)[3]>(r.data()), static_cast<unsigned>(frames));
    frameCount = head[2];
    timeScale = scale;
    fileId = id;
    return ReadResult::kRead;
}

MStatus ZqGlueRec::Read(std::FILE* file, std::int32_t id, int offset, const MString& nodeName, std::string* refusal)
{
    say("FileIndex: " + std::to_string(offset) + "\n");
    // Cleared before the attempt; only the success path of readBlock stores an id again, so each
    // refusal leaves kNoFile.
    fileId = kNoFile;
    if (!file)
        return MS::kFailure;
    std::uint32_t found = 0;
    const std::string name = nodeName.asChar();
    std::string words, lines;
    switch (readBlock(file, id, offset, found)) {
    case ReadResult::kRead:
        return MS::kSuccess;
    case ReadResult::kOutsideFile:
        words = "Bad GlueObject block: it lies outside the record file";
        lines = name + " - " + words + " \n";
        break;
    case ReadResult::kBadFileId:
        words = "Bad File ID";
        lines = name + " - Bad File ID \n";
        break;
    case ReadResult::kBadNodeType: {
        // Both ids print in decimal, so 0x1073AC shows as 1078188.
        const std::string ids = std::to_string(kNodeTypeId) + " --- File: " + std::to_string(found);
        words = "Bad Node Type " + ids;
        lines = "Bad Node Type \n" + name + " - " + ids + "\n";
        break;
    }
    case ReadResult::kBadFrames:
        words = "Bad GlueObject block: its frames do not fit the record file";
        lines = name + " - " + words + " \n";
        break;
    }
    if (refusal)
        *refusal = words;
    else
        say(lines);
    return MS::kFailure;
}

bool ZqGlueRec::sample(double f, MVector& translation, MVector& rotation) const
{
    if (frameCount <= 0 || translations.length() < static_cast<unsigned>(frameCount) ||
        rotations.length() < static_cast<unsigned>(frameCount))
        return false;
    const double lower = std::floor(f);
    const unsigned i0 = clampedFrame(lower, frameCount);
    const unsigned i1 = clampedFrame(std::ceil(f), frameCount);
    // For an infinite f the subtraction would give NaN, hence the weight 0. With 10 frames, f =
    // 2.25 blends frames 2 and 3 with weight 0.25. At f = 12.5 both indices clamp to 9, so the
    // weight 0.5 has no effect.
    const double w = std::isfinite(f) ? f - lower : 0.0;
    const MVector t0(translations[i0]), t1(translations[i1]), r0(rotations[i0]), r1(rotations[i1]);
    translation = t0 + (t1 - t0) * w;
    rotation = r0 + (r1 - r0) * w;
    return true;
}
