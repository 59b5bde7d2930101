// Feeds arbitrary bytes, as a whole record file, to the readers of the record file: the header
// and its slot table, the DebrisEmit and GlueObject blocks at every slot the header names (and
// at the first slot field, as an unpatched slot would), and every frame such a block lists. Whatever the
// bytes, the readers must refuse or read them without a fault, and what they accept must be
// safe to place and mesh, and to cut into the keyed pieces and sub-meshes of the keyers, whose
// reading of every frame and estimate of the keys stay within what the file holds.
#include "commands/KeyedDebris.h"
#include "commands/KeyedDebrisPieces.h"
#include "record/DebrisState.h"
#include "record/RecordHeader.h"
#include "record/ZqGlueRec.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

void readBlockAt(std::FILE* file, std::int64_t size, std::int64_t offset)
{
    if (offset < 0 || offset + 4 > size || offset > 0x7fffffff)
        return;
    // The block's own id, so that the fuzzer gets past the id check.
    std::int32_t id = 0;
    if (std::fseek(file, static_cast<long>(offset), SEEK_SET) != 0 || std::fread(&id, 4, 1, file) != 1)
        return;
    ZqGlueRec glue;
    if (glue.Read(file, id, static_cast<int>(offset), "fuzz")) {
        MVector t, r;
        for (double f : {-1.0, 0.0, 0.5, 1.0, 1e9})
            glue.sample(f, t, r);
    }
    DebrisState state;
    state.setLayerCount(2);
    if (!state.readBlock(file, id, static_cast<int>(offset), "fuzz"))
        return;
    state.buildIdVectorTable();
    for (std::uint32_t i = 0; i < state.frameCount && i < 64; ++i) {
        if (!state.readFrame(file, static_cast<int>(i)))
            continue;
        state.placePieces(i);
        state.buildLayerMeshes(i);
    }
}

// What the keyers take from a block: the checked sections, the frames against the pieces born
// by then, and every piece cut whole and into one to four sub-meshes.
void keyBlockAt(std::FILE* file, std::int64_t size, std::int64_t offset)
{
    if (offset < 0 || offset + 8 > size)
        return;
    DebrisFrameRecord record;
    std::vector<std::int64_t> offsets;
    int frames = 0;
    if (!DebrisState::readSections(file, size, offset, "fuzz", record, offsets, frames))
        return;
    const kx::commands::RecordedDebrisFrames recorded(file, size, std::move(offsets));
    int bad = 0;
    if (!kx::commands::framesHoldBornPieces(record, recorded, bad))
        return;
    MFloatVectorArray positions, rotations;
    MIntArray states;
    for (int k = 0; k < recorded.count() && k < 16; ++k)
        recorded.read(k, positions, rotations, states);
    for (const kx::commands::KeyedDebrisBuilder::Piece& p : kx::commands::piecesOf(record)) {
        kx::commands::wholePiece(record, p);
        for (int S = 1; S <= 4; ++S)
            for (int k = 0; k < S; ++k)
                kx::commands::subMeshOf(record, p, k, S);
    }
}

// What the keyers do before they build: frames in order, the born pieces in every frame, and the
// estimate of the keys that the limit is held against. Every frame of an accepted block is
// read, as the keyer reads it: frames in order share no bytes, so all of them together are no
// longer than the file.
void keyCostAt(std::FILE* file, std::int64_t size, std::int64_t offset)
{
    if (offset < 0 || offset + 8 > size)
        return;
    DebrisFrameRecord record;
    std::vector<std::int64_t> offsets;
    int frames = 0;
    if (!DebrisState::readSections(file, size, offset, "fuzz", record, offsets, frames))
        return;
    const kx::commands::RecordedDebrisFrames recorded(file, size, std::move(offsets));
    int bad = 0;
    if (!kx::commands::framesInOrder(recorded, bad) || !kx::commands::framesHoldBornPieces(record, recorded, bad))
        return;
    const std::int64_t keys = kx::commands::keysToBuild(record, recorded.count());
    if (keys < 0)
        __builtin_trap();
    MFloatVectorArray positions, rotations;
    MIntArray states;
    std::int64_t entries = 0;
    for (int k = 0; k < recorded.count(); ++k)
        if (recorded.read(k, positions, rotations, states))
            entries += positions.length();
    if (28 * entries > size)
        __builtin_trap(); // frames that share bytes got past the check
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    std::vector<std::uint8_t> copy(data, data + size);
    std::FILE* file = fmemopen(copy.data(), copy.size(), "rb");
    if (!file)
        return 0;
    const std::int64_t length = static_cast<std::int64_t>(size);
    RecordHeader header;
    MString why;
    if (header.read(file, length, why)) {
        for (const RecordHeader::Slot& slot : header.slots) {
            readBlockAt(file, length, slot.offset);
            keyBlockAt(file, length, slot.offset);
            keyCostAt(file, length, slot.offset);
        }
    }
    // An unpatched slot sends a reader to the start of the file.
    readBlockAt(file, length, 0);
    std::fclose(file);
    return 0;
}
