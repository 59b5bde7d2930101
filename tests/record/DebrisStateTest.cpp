// The DebrisEmit record state on its own: debris frames and the DebrisEmit block written into a
// record file and read back, and what the readers do with a file that was cut or damaged.
#include "RecordFixture.h"
#include "core/kxArrayAccess.h"

#include "foundation/RecordFile.h"
#include "record/DebrisState.h"
#include "record/RecordHeader.h"
#include "record/ZqGlueRec.h"

#include <gmock/gmock.h>

#include <cstdio>
#include <memory>

#include <unistd.h>

namespace {

using ::testing::HasSubstr;

// Lets the unique_ptr own a C stream. The pointer does not call its deleter on null, so an fopen
// or tmpfile that failed never reaches fclose.
struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// A record file with a header of one slot (its field at 528), ready for frames.
File recordFile(std::int64_t stamp = 77)
{
    // A temporary file has no name that another test could meet, and it is removed when the stream
    // closes, so no test has to clean up after itself.
    File f(std::tmpfile());
    std::vector<std::int64_t> fields;
    MIntArray slots;
    // One entry makes one slot. Its eight-byte field at 528 is the last thing in the header, so
    // the header ends, and the first frame starts, at 528 + 8 = 536, the two numbers the tests
    // pass to writeBlock.
    slots.append(0);
    RecordHeader::write(f.get(), stamp, slots, fields);
    return f;
}

std::int64_t sizeOf(std::FILE* f)
{
    return RecordFile::fileSize(f);
}

// Three cubes: ids 0 and 2 in layer 0, id 1 in layer 1, released at 0, 2 and 4; id 2 has every
// face a side, so that each piece's face groups are told apart.
void threePieces(BakeData& b)
{
    // The later arguments matter to the checks: the number after the position is the birth, and
    // the 3 given to piece 1 comes back from each frame as pieceStates[1].
    appendCube(b, 0, 0, MFloatVector(0, 0, 0), 0.0);
    appendCube(b, 1, 1, MFloatVector(5, 0, 0), 2.0, 3);
    appendCube(b, 2, 0, MFloatVector(0, 5, 0), 4.0, 0, kAllSides);
    // Each cube brings four UVs, so index 9 = 2 * 4 + 1 is the second UV of piece 2. After reading
    // it must turn up as us[1] of that piece and nowhere else.
    b.uValues[9] = 0.75f; // one UV of piece 2 differs, so that UVs are told apart
}

// Records `frames` frames of the three pieces moving up by 1 per frame, then writes the block.
// Returns the block offset.
int record(DebrisState& s, std::FILE* f, int frames, int fileId = 77)
{
    BakeData b;
    threePieces(b);
    for (int i = 0; i < frames; ++i) {
        for (unsigned k = 0; k < b.positions.length(); ++k) {
            // The pieces move before the frame is written, so frame i holds y raised by i + 1:
            // piece 1 is at (5, 1, 0) in frame 0 and at (5, 2, 0) in frame 1.
            b.positions[k].y += 1.0f;
            // The rotation depends on both frame and piece, so a value taken from the wrong frame
            // or the wrong piece shows up. Piece 2 in frame 1 gets (0.1, 0, 0.4).
            b.rotations[k] = MFloatVector(0.1f * i, 0.0f, 0.2f * k);
        }
        // The same three ids are handed over at each frame. The block must still count three
        // pieces afterwards, so an id that is already known may not be added a second time.
        s.addPiecesFromBake(b, MMatrix());
        EXPECT_TRUE(s.writeFrame(f, fileId, b, "emit"));
    }
    // Goes in as the position of the header's slot field and comes back as the offset of the
    // block, which is what readBlock needs. Passing the same variable to writeBlock twice would
    // therefore name a wrong slot.
    int slot = 528;
    EXPECT_TRUE(s.writeBlock(f, slot, 536, "emit"));
    return slot;
}

// Gives writer and reader the two layers that threePieces uses. The count is set in the
// constructor, so it is in place before pieces are added or a block is read.
struct TwoLayerState : DebrisState {
    TwoLayerState() { setLayerCount(2); }
};

TEST(DebrisState, FrameTableGrowsByAHundredAndKeepsItsOffsets)
{
    File f = recordFile();
    DebrisState s;
    s.setLayerCount(2);
    BakeData empty;
    EXPECT_TRUE(s.writeFrame(f.get(), 77, empty, "emit"));
    // The first frame already reserves a hundred entries; the table does not grow frame by frame.
    EXPECT_EQ(s.frameTable.capacity(), 100u);
    EXPECT_EQ(sizeOf(f.get()), 536 + 4) << "a frame without pieces is 4 bytes";
    // Frames 1 to 100 bring the total to 101, one more than the first hundred entries can hold, so
    // the table has to grow exactly here.
    for (int i = 1; i < 101; ++i)
        s.writeFrame(f.get(), 77, empty, "emit");
    EXPECT_EQ(s.frameTable.capacity(), 200u);
    ASSERT_EQ(s.frameCount, 101u);
    // Checks the offsets from before the growth as well as the one after it, since growing must
    // carry the old entries over. Frame 100, the first beyond the old capacity, starts at 536 +
    // 400 = 936.
    for (int i = 0; i < 101; ++i)
        ASSERT_EQ(s.frameTable[i], 536 + 4 * i);
}

TEST(DebrisState, BlockLengthFollowsItsCounts)
{
    {
        File f = recordFile();
        TwoLayerState s;
        BakeData empty;
        for (int i = 0; i < 3; ++i)
            s.writeFrame(f.get(), 77, empty, "emit");
        // The block is appended behind the last frame, so the file size before the call is the
        // offset that writeBlock must hand back: 536 + 3 * 4 = 548 here.
        const std::int64_t before = sizeOf(f.get());
        int slot = 528;
        ASSERT_TRUE(s.writeBlock(f.get(), slot, 536, "emit"));
        EXPECT_EQ(slot, before);
        // The fixed part is eleven 32-bit fields, 44 bytes, followed by one 64-bit offset per
        // frame. Three frames without pieces give 44 + 24 = 68 bytes.
        EXPECT_EQ(sizeOf(f.get()) - before, 44 + 8 * 3) << "no pieces: header and frame offsets";
    }
    File f = recordFile();
    TwoLayerState s;
    const int offset = record(s, f.get(), 4);
    const std::vector<char> data = [&] {
        std::vector<char> d(static_cast<std::size_t>(sizeOf(f.get())));
        // The seek does more than rewind: a C stream that was just written needs a positioning
        // call before it may be read.
        std::fseek(f.get(), 0, SEEK_SET);
        EXPECT_EQ(std::fread(d.data(), 1, d.size(), f.get()), d.size());
        return d;
    }();
    EXPECT_EQ(RecordScene::at<std::int64_t>(data, 528), offset) << "the slot holds the block";
    // Field i of the block's fixed part is the 32-bit integer at offset + 4 * i; the indices run
    // from 0 to 10.
    auto field = [&](int i) { return RecordScene::at<std::int32_t>(data, static_cast<std::size_t>(offset + 4 * i)); };
    EXPECT_EQ(field(0), 77);
    // The mark that tells a debris block from other data. In decimal it is 1078192, the number
    // that the "Bad Node Type" message prints.
    EXPECT_EQ(field(1), 0x1073B0);
    const std::int64_t F = field(2), L = field(3), P = field(4), V = field(5), N = field(6), C = field(7),
                       U = field(8), Q = field(9), K = field(10);
    EXPECT_EQ(F, 4);
    EXPECT_EQ(L, 2);
    EXPECT_EQ(P, 3);
    // Three cubes of 8 points each. The counts below follow in the same way: 3 * 6 = 18 faces, 18
    // * 4 = 72 face corners, with as many UV ids, and 3 * 4 = 12 UVs.
    EXPECT_EQ(V, 24);
    EXPECT_EQ(N, 18);
    EXPECT_EQ(Q, N);
    EXPECT_EQ(C, 72);
    EXPECT_EQ(K, 72);
    EXPECT_EQ(U, 12);
    // With these counts the sum is 44 + 32 + 144 + 144 + 288 + 72 + 288 + 96 + 864 = 1972 bytes.
    // An array added to the block or an element of another width changes the sum, so the formula
    // must be kept in step with the layout.
    EXPECT_EQ(static_cast<std::int64_t>(data.size()) - offset,
              44 + 8 * F + 48 * P + 8 * N + 4 * C + 4 * Q + 4 * K + 8 * U + 36 * V);
    // Frames are 4 + 28n bytes, one after another behind the header.
    EXPECT_EQ(RecordScene::at<std::int64_t>(data, static_cast<std::size_t>(offset + 44 + 8)), 536 + 4 + 28 * 3);
}

TEST(DebrisState, WhatIsWrittenReadsBackTheSame)
{
    File f = recordFile();
    TwoLayerState writer;
    const int offset = record(writer, f.get(), 5);

    TwoLayerState reader;
    ASSERT_TRUE(reader.readBlock(f.get(), 77, offset, "emit"));
    EXPECT_EQ(reader.fileId, 77);
    EXPECT_EQ(reader.frameCount, 5u);
    // readBlock brings in the pieces and the frame offsets but no motion; positions, rotations and
    // states stay empty until readFrame is called.
    EXPECT_EQ(reader.loadedFrame, DebrisState::kNoFrame);
    EXPECT_EQ(reader.positions.length(), 0u) << "no frame is loaded by the block";
    // One more than the highest id in the block, 2 here; it is a bound for ids, not a count of
    // pieces.
    EXPECT_EQ(reader.idLimit, 3u);
    for (int l = 0; l < 2; ++l) {
        const auto& written = writer.layer(l).pieces();
        const auto& read = reader.layer(l).pieces();
        ASSERT_EQ(read.size(), written.size());
        // Pieces are compared by index, so the order within a layer has to survive the round trip
        // along with the contents.
        for (std::size_t i = 0; i < read.size(); ++i) {
            const LayerPiece& a = *written[i];
            const LayerPiece& b = *read[i];
            EXPECT_EQ(b.id, a.id);
            EXPECT_EQ(b.layer, l);
            EXPECT_EQ(b.birth, a.birth);
            EXPECT_EQ(b.value1, a.value1);
            EXPECT_EQ(b.value2, a.value2);
            // The piece's centre in u and v, as the fixture gave them.
            EXPECT_EQ(a.value1, 0.25f * static_cast<float>(a.id));
            EXPECT_EQ(a.value2, 0.5f);
            EXPECT_EQ(b.centre, a.centre);
            ASSERT_EQ(b.points.length(), a.points.length());
            for (unsigned k = 0; k < a.points.length(); ++k) {
                EXPECT_EQ(b.points[k], a.points[k]);
                // Checked apart from the comparison above, which would also pass if writer and
                // reader shared a wrong w.
                EXPECT_EQ(b.points[k].w, 1.0f);
                EXPECT_EQ(b.refPoints[k], a.refPoints[k]);
                EXPECT_EQ(b.pointNormals[k], a.pointNormals[k]);
            }
            EXPECT_EQ(b.polygonCounts, a.polygonCounts);
            EXPECT_EQ(b.polygonGroups, a.polygonGroups);
            EXPECT_EQ(b.connects, a.connects);
            EXPECT_EQ(b.us, a.us);
            EXPECT_EQ(b.vs, a.vs);
            EXPECT_EQ(b.uvCounts, a.uvCounts);
            EXPECT_EQ(b.uvIds, a.uvIds);
        }
    }
    // Layer 0 holds ids 0 and 2, so index 1 is piece 2, the one with the odd UV and with a group
    // of its own for each face.
    EXPECT_EQ(reader.layer(0).pieces()[1]->us[1], 0.75f);
    for (unsigned k = 0; k < 6; ++k)
        EXPECT_EQ(reader.layer(0).pieces()[1]->polygonGroups[k], kAllSides[k]) << "face " << k;
    for (int i = 0; i < 5; ++i) {
        ASSERT_TRUE(reader.readFrame(f.get(), i));
        EXPECT_EQ(reader.loadedFrame, i);
        ASSERT_EQ(reader.positions.length(), 3u);
        EXPECT_EQ(reader.positions[1], MFloatVector(5.0f, float(i + 1), 0.0f));
        EXPECT_EQ(reader.rotations[2], MFloatVector(0.1f * i, 0.0f, 0.4f));
        EXPECT_EQ(reader.pieceStates[1], 3);
    }
    // Reading the block again without a reset adds no pieces.
    ASSERT_TRUE(reader.readBlock(f.get(), 77, offset, "emit"));
    EXPECT_EQ(reader.layer(0).pieces().size(), 2u);
    EXPECT_EQ(reader.frameCount, 5u);
}

// Playback reads a frame guessing it holds as many pieces as the one read before: frames of more
// and of fewer pieces, read in any order, come back as written.
TEST(DebrisState, FramesOfEveryLengthReadBackInAnyOrder)
{
    File f = recordFile();
    TwoLayerState writer;
    BakeData b;
    for (int i = 0; i < 3; ++i) { // frame i holds i + 1 pieces
        // The bake keeps its cubes from one pass to the next and gains one, so the frames hold 1,
        // 2 and 3 pieces. The last argument is overwritten below.
        appendCube(b, i, 0, MFloatVector(), 0.0, 10 * i);
        for (unsigned k = 0; k < b.positions.length(); ++k) {
            b.positions[k] = MFloatVector(float(k), float(i), 0.0f);
            b.rotations[k] = MFloatVector(0.0f, 0.0f, float(i + k));
            // These counts are what a frame returns as pieceStates. 10 * i + k differs for each
            // pair of frame and piece: 21 can only be piece 1 of frame 2, so a value left over
            // from the frame read before is noticed.
            b.eventCounts[k] = 10 * i + static_cast<int>(k);
        }
        // Only the newest cube has an id the writer has not met; the older ones are handed over
        // again and must stay single.
        writer.addPiecesFromBake(b, MMatrix());
        ASSERT_TRUE(writer.writeFrame(f.get(), 77, b, "emit"));
    }
    int slot = 528;
    ASSERT_TRUE(writer.writeBlock(f.get(), slot, 536, "emit"));
    TwoLayerState reader;
    ASSERT_TRUE(reader.readBlock(f.get(), 77, slot, "emit"));
    // The lengths run 1, 3, 2, 3, 1, 2, so the guess is once right about nothing and then in turn
    // too low and too high, by one piece and by two.
    for (int i : {0, 2, 1, 2, 0, 1}) {
        ASSERT_TRUE(reader.readFrame(f.get(), i)) << i;
        const unsigned n = static_cast<unsigned>(i + 1);
        ASSERT_EQ(reader.positions.length(), n) << i;
        ASSERT_EQ(reader.rotations.length(), n) << i;
        ASSERT_EQ(reader.pieceStates.length(), n) << i;
        for (unsigned k = 0; k < n; ++k) {
            EXPECT_EQ(reader.positions[k], MFloatVector(float(k), float(i), 0.0f)) << i << " " << k;
            EXPECT_EQ(reader.rotations[k], MFloatVector(0.0f, 0.0f, float(i + static_cast<int>(k)))) << i;
            EXPECT_EQ(reader.pieceStates[k], 10 * i + static_cast<int>(k)) << i;
        }
    }
}

// A frame the file no longer holds whole (cut after its block was read) is not loaded, and the
// frame shown before stays as it was.
TEST(DebrisState, AFrameCutAfterTheBlockWasReadLeavesTheLastFrame)
{
    File f = recordFile();
    TwoLayerState writer;
    const int offset = record(writer, f.get(), 5);
    TwoLayerState reader;
    ASSERT_TRUE(reader.readBlock(f.get(), 77, offset, "emit"));
    ASSERT_TRUE(reader.readFrame(f.get(), 1));
    // A frame of three pieces takes 4 + 3 * 28 = 88 bytes, so frame 3 starts at 536 + 264 = 800
    // and the file now ends at 820. The piece count of the frame can still be read, its pieces
    // cannot. The block is gone as well, but the reader already has it in memory.
    ASSERT_EQ(ftruncate(fileno(f.get()), reader.frameTable[3] + 20), 0);
    ::testing::internal::CaptureStdout();
    EXPECT_FALSE(reader.readFrame(f.get(), 3));
    EXPECT_THAT(::testing::internal::GetCapturedStdout(), HasSubstr("damaged"));
    // The failed read must not have touched anything: the number of the loaded frame and all three
    // arrays still belong to frame 1, where piece 1 stands at y = 2.
    EXPECT_EQ(reader.loadedFrame, 1);
    ASSERT_EQ(reader.positions.length(), 3u);
    EXPECT_EQ(reader.positions[1], MFloatVector(5.0f, 2.0f, 0.0f));
    EXPECT_EQ(reader.rotations[2], MFloatVector(0.1f, 0.0f, 0.4f));
    EXPECT_EQ(reader.pieceStates[1], 3);
    ASSERT_TRUE(reader.readFrame(f.get(), 2)) << "frames still whole in the file read as before";
    EXPECT_EQ(reader.positions[1], MFloatVector(5.0f, 3.0f, 0.0f));
}

TEST(DebrisState, ExtraLayersOfTheWriterGoToLayerZero)
{
    File f = recordFile();
    DebrisState writer;
    writer.setLayerCount(3);
    BakeData b;
    // Layer 2 exists for the writer with its three layers, but is out of range for a reader with
    // two, whose layers are 0 and 1.
    appendCube(b, 0, 2, MFloatVector());
    writer.addPiecesFromBake(b, MMatrix());
    writer.writeFrame(f.get(), 77, b, "emit");
    int slot = 528;
    ASSERT_TRUE(writer.writeBlock(f.get(), slot, 536, "emit"));
    TwoLayerState reader;
    ASSERT_TRUE(reader.readBlock(f.get(), 77, slot, "emit"));
    ASSERT_EQ(reader.layer(0).pieces().size(), 1u);
    // Being in the list of layer 0 is not enough; the piece's own layer number has to agree with
    // the list that holds it.
    EXPECT_EQ(reader.layer(0).pieces()[0]->layer, 0);
}

TEST(DebrisState, BlocksOfAnotherFileOrNodeAreRefused)
{
    // The low half of the stamp is 4, the high half 1. On a little-endian machine the file thus
    // begins with the integers 4 and 1, which the second refusal below relies on.
    File f = recordFile(0x100000004LL);
    TwoLayerState writer;
    int slot = 528;
    ASSERT_TRUE(writer.writeBlock(f.get(), slot, 536, "emit")) << "no frame since the reset";
    TwoLayerState reader;
    ::testing::internal::CaptureStdout();
    EXPECT_FALSE(reader.readBlock(f.get(), 4, slot, "emit1"));
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "emit1 - Bad File ID \n") << "the block carries -1";

    // An unpatched slot points at the header: its id matches, the stamp's high half does not.
    ::testing::internal::CaptureStdout();
    // Read as a block at offset 0, the header gives 4 as file id, which matches, and 1 where
    // 1078192 is expected. The message shows both numbers.
    EXPECT_FALSE(reader.readBlock(f.get(), 4, 0, "emit1"));
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "Bad Node Type \nemit1  1078192 --- File: 1\n");
    // Two refusals later the state still has the values of a fresh one: no file id and no frames.
    EXPECT_EQ(reader.fileId, -1);
    EXPECT_EQ(reader.frameCount, 0u);
}

TEST(DebrisState, BlocksGoOnlyIntoSlotsOfTheHeader)
{
    // Each pair is a slot position and the end of the header. 0, 8 and 520 lie before the first
    // slot field, 532 lies in the middle of the field at 528, and 540 lies past the end; in the
    // last pair the header ends at 530, before the field at 528 is complete.
    const std::pair<int, std::int64_t> refused[] = {{0, 536}, {8, 536}, {520, 536}, {532, 536}, {540, 536}, {528, 530}};
    for (const auto& c : refused) {
        File f = recordFile();
        TwoLayerState s;
        int slot = c.first;
        ::testing::internal::CaptureStdout();
        EXPECT_FALSE(s.writeBlock(f.get(), slot, c.second, "emit")) << c.first;
        EXPECT_THAT(::testing::internal::GetCapturedStdout(), HasSubstr("block not written"));
        // The slot has to be checked before the block is appended; otherwise a refusal would leave
        // a block in the file that no slot points to.
        EXPECT_EQ(sizeOf(f.get()), 536) << "nothing written for slot " << c.first;
        // Position 0 holds the stamp, which an offset written to slot 0 would overwrite, so it is
        // read back too.
        std::fseek(f.get(), 0, SEEK_SET);
        std::int64_t stamp = 0;
        ASSERT_EQ(std::fread(&stamp, 8, 1, f.get()), 1u);
        EXPECT_EQ(stamp, 77);
    }
}

TEST(DebrisState, FailedWritesAndTheSizeLimitStopTheRecording)
{
    BakeData b;
    appendCube(b, 0, 0, MFloatVector());
    TwoLayerState s;
    s.addPiecesFromBake(b, MMatrix());

    // A stream that cannot be written.
    const std::filesystem::path path = std::filesystem::temp_directory_path() / ("kx_readonly_" + std::to_string(getpid()) + ".qrb");
    { std::ofstream(path, std::ios::binary) << "x"; }
    // The mode "rb" makes the stream itself reject writes. File permissions would not do that for
    // a privileged user.
    File readOnly(std::fopen(path.c_str(), "rb"));
    ::testing::internal::CaptureStdout();
    EXPECT_FALSE(s.writeFrame(readOnly.get(), 77, b, "emit"));
    EXPECT_THAT(::testing::internal::GetCapturedStdout(), HasSubstr("cannot write a debris frame"));
    std::filesystem::remove(path);

    // A position just short of 2 GiB: the frame would cross it.
    File f(std::tmpfile());
    // A frame of one piece takes 4 + 28 = 32 bytes, so starting 16 bytes before the limit it would
    // end 16 bytes past it. Seeking beyond the end does not lengthen the file, which is why a size
    // of 0 proves that nothing was written.
    std::fseek(f.get(), RecordFile::kPositionLimit - 16, SEEK_SET);
    ::testing::internal::CaptureStdout();
    EXPECT_FALSE(s.writeFrame(f.get(), 77, b, "emit"));
    EXPECT_THAT(::testing::internal::GetCapturedStdout(), HasSubstr("2 GiB"));
    EXPECT_EQ(sizeOf(f.get()), 0) << "nothing written";
}

// Damaged blocks: every one is refused with a message or read consistently; a refusal leaves
// the state as it was.
class DamagedBlock : public ::testing::Test {
protected:
    // Builds one undamaged recording and keeps its bytes; the tests damage copies of them. Three
    // frames of 88 bytes put the block at 536 + 264 = 800, and as the last thing in the file it
    // runs to the end of the image.
    void SetUp() override
    {
        f = recordFile();
        TwoLayerState writer;
        offset = record(writer, f.get(), 3);
        image.resize(static_cast<std::size_t>(sizeOf(f.get())));
        std::fseek(f.get(), 0, SEEK_SET);
        ASSERT_EQ(std::fread(image.data(), 1, image.size(), f.get()), image.size());
    }
    // Reads the block and every frame from a file holding `data`; true when the block was taken.
    bool readBack(const std::vector<char>& data, bool& stateUnchanged)
    {
        File g(std::tmpfile());
        if (!data.empty())
            std::fwrite(data.data(), 1, data.size(), g.get());
        // A new state for each call, so that "unchanged" can be judged against the values of a
        // fresh state.
        TwoLayerState s;
        ::testing::internal::CaptureStdout();
        const bool taken = static_cast<bool>(s.readBlock(g.get(), 77, offset, "emit"));
        if (taken) {
            // A block that was taken is also put to use: each frame that loads goes through
            // placement, meshes and the id table, so that an index the checks let through is
            // really followed. Frames that do not load are passed over.
            for (std::uint32_t i = 0; i < s.frameCount; ++i)
                if (s.readFrame(g.get(), static_cast<int>(i))) {
                    s.placePieces(i);
                    s.buildLayerMeshes(i);
                    s.buildIdVectorTable();
                }
        }
        // The capture has to end on each path, as GoogleTest allows only one at a time; the text
        // is kept for the tests to look at.
        said = ::testing::internal::GetCapturedStdout();
        // Means something only for a refusal. A block that was taken sets the file id to 77, so
        // this is false then.
        stateUnchanged = s.fileId == -1 && s.frameCount == 0 && s.pieceCount == 0 && s.idLimit == 0 &&
                         s.layer(0).pieces().empty() && s.layer(1).pieces().empty();
        return taken;
    }
    // Copies the bytes because a position in a char buffer need not be aligned for an integer. The
    // caller must leave four bytes from `at` to the end of the buffer.
    void put(std::vector<char>& d, std::size_t at, std::int32_t v) { std::memcpy(d.data() + at, &v, 4); }

    File f;
    int offset = 0;
    std::vector<char> image;
    std::string said;
};

TEST_F(DamagedBlock, CutAnywhereIsRefused)
{
    // Starts with an empty file and stops one byte short of the whole image. The block comes last,
    // so even the shortest cut takes something from it.
    for (std::size_t length = 0; length < image.size(); ++length) {
        const std::vector<char> cut(image.begin(), image.begin() + static_cast<long>(length));
        bool unchanged = false;
        ASSERT_FALSE(readBack(cut, unchanged)) << "cut at " << length;
        ASSERT_TRUE(unchanged) << "cut at " << length;
        ASSERT_FALSE(said.empty()) << "cut at " << length;
    }
}

TEST_F(DamagedBlock, FlippedBitsAreRefusedOrReadSafely)
{
    for (std::size_t at = static_cast<std::size_t>(offset); at < image.size(); ++at) {
        // Bit 0 of an integer's lowest byte puts it off by one, bit 7 of its highest byte turns
        // its sign, and bit 6 there makes it huge. Header and frames, before the block, are left
        // alone.
        for (int bit : {0, 6, 7}) {
            std::vector<char> d = image;
            d[at] = static_cast<char>(d[at] ^ (1 << bit));
            bool unchanged = false;
            // A flipped bit in a coordinate cannot be told from a real value, so a block may be
            // taken; what is asserted is that a refused one left no trace.
            if (!readBack(d, unchanged)) {
                ASSERT_TRUE(unchanged) << "byte " << at << " bit " << bit;
            }
        }
    }
}

TEST_F(DamagedBlock, CountsAndIndicesOutsideTheirPieceAreRefused)
{
    const std::size_t block = static_cast<std::size_t>(offset);
    // Repeats the block's layout by hand: the fixed part is 44 bytes, then come three frame
    // offsets of 8 bytes, so the arrays of the pieces start at block + 68. Any change of the
    // layout has to be made here too.
    const std::size_t frames = block + 44, pieces = frames + 8 * 3;
    // One 4-byte array of the pieces precedes the ids. Two 4-byte arrays, one of 8 bytes and two
    // more of 4 bytes precede the point counts, 72 bytes for three pieces.
    const std::size_t ids = pieces + 4 * 3, pointCounts = pieces + 4 * 3 * 2 + 8 * 3 + 4 * 3 * 2;
    const std::size_t polygonCounts = pointCounts + 4 * 3 * 3, groupIds = polygonCounts + 4 * 18;
    const std::size_t connects = groupIds + 4 * 18, uvCounts = connects + 4 * 72, uvIds = uvCounts + 4 * 18;
    struct Case {
        const char* what;
        std::size_t at;
        std::int32_t value;
        const char* message;
    };
    // Values sit just past what is allowed where they can: ids run from 0 to 2, so 3 is refused; a
    // cube has 8 points and 4 UVs, so vertex 8 and UV id 4 are refused. A point count of 9 makes
    // the pieces sum to 25 against 24 in the fixed part.
    const Case cases[] = {
        {"negative frame count", block + 8, -1, "negative count"},
        {"huge piece count", block + 16, 0x7fffffff, "longer than the record file"},
        {"negative point count", block + 20, -24, "negative count"},
        {"connects count off by one", block + 28, 71, "add up"},
        {"UV counts unlike polygons", block + 36, 17, "UV counts"},
        {"frame offset past the end", frames, 0x7ffffff0, "frame lies outside"},
        {"frame offset in the header", frames, 12, "frame lies outside"},
        {"piece id past the pieces", ids, 3, "piece id"},
        {"negative piece id", ids + 4, -1, "piece id"},
        {"piece with more points", pointCounts, 9, "add up"},
        {"negative polygon size", polygonCounts, -4, "negative count"},
        {"vertex outside its piece", connects, 8, "polygon vertex"},
        {"negative vertex", connects + 4, -1, "polygon vertex"},
        {"UV id outside its piece", uvIds, 4, "UV id"},
    };
    for (const Case& c : cases) {
        std::vector<char> d = image;
        // Changes four bytes of a fresh copy, so that one fault is tested at a time. For a frame
        // offset these are the low half on a little-endian machine; the high half is already zero.
        put(d, c.at, c.value);
        bool unchanged = false;
        EXPECT_FALSE(readBack(d, unchanged)) << c.what;
        EXPECT_TRUE(unchanged) << c.what;
        EXPECT_THAT(said, HasSubstr(c.message)) << c.what;
    }
    (void)uvCounts;
}

TEST_F(DamagedBlock, AFrameThatCannotHoldItsPiecesIsNotLoaded)
{
    File g(std::tmpfile());
    std::vector<char> d = image;
    // 2^28 pieces of 28 bytes would take 7 GiB, more than a 32-bit size can express, so a product
    // formed in 32 bits would wrap to a wrong length.
    put(d, 536, 1 << 28); // frame 0 claims far more pieces than the file holds
    std::fwrite(d.data(), 1, d.size(), g.get());
    TwoLayerState s;
    // The block is whole and is taken; the piece count of a frame matters only when that frame is
    // read.
    ASSERT_TRUE(s.readBlock(g.get(), 77, offset, "emit"));
    ASSERT_TRUE(s.readFrame(g.get(), 1));
    ::testing::internal::CaptureStdout();
    EXPECT_FALSE(s.readFrame(g.get(), 0));
    EXPECT_THAT(::testing::internal::GetCapturedStdout(), HasSubstr("damaged"));
    EXPECT_EQ(s.loadedFrame, 1) << "the loaded frame stays";
    EXPECT_EQ(s.positions.length(), 3u);
    // Three frames were recorded, so the valid numbers are 0 to 2.
    EXPECT_FALSE(s.readFrame(g.get(), 3)) << "past the recording";
    EXPECT_FALSE(s.readFrame(g.get(), -1));
}

} // namespace

namespace {

// The seed inputs of the record-file fuzz target: whole record files as the nodes write them,
// with fixed stamps so that they come out the same at every run. They go into the build tree
// (copy them into fuzz/corpus/record_fuzz/ when the layout changes), and each must decode: a
// seed the readers refuse would only ever exercise their refusals.
TEST(RecordFuzzCorpus, SeedFilesAreWrittenAsTheNodesWriteThemAndDecode)
{
    const std::filesystem::path seeds = std::filesystem::path(KX_BINARY_DIR) / "fuzz-seeds" / "record_fuzz";
    std::filesystem::create_directories(seeds);
    struct Seed {
        std::string name;
        std::vector<char> bytes;
        int pieces, frames, glueFrames; // what the first slot's block holds (-1: no slot)
    };
    std::vector<Seed> written;
    // Stores the recording on disk and remembers its bytes with what it should decode to. An
    // ASSERT in here leaves only the lambda: the test goes on without that seed, already marked as
    // failed.
    auto keep = [&](const char* name, std::FILE* f, int pieces, int frames, int glueFrames) {
        std::vector<char> d(static_cast<std::size_t>(RecordFile::fileSize(f)));
        std::fseek(f, 0, SEEK_SET);
        ASSERT_EQ(std::fread(d.data(), 1, d.size(), f), d.size());
        // The unnamed stream is closed at the end of this statement, so the file is complete
        // before it is opened again below.
        std::ofstream(seeds / name, std::ios::binary).write(d.data(), static_cast<std::streamsize>(d.size()));
        written.push_back({name, std::move(d), pieces, frames, glueFrames});
    };
    {
        File f = recordFile(1700000000);
        TwoLayerState s;
        // The id given to the frames has to equal the stamp in the header, because the block is
        // later read with the id that the header yields.
        record(s, f.get(), 3, 1700000000);
        keep("three_pieces_three_frames.qrb", f.get(), 3, 3, -1);
    }
    {
        File f = recordFile(1700000001);
        TwoLayerState s;
        BakeData empty;
        for (int i = 0; i < 3; ++i)
            ASSERT_TRUE(s.writeFrame(f.get(), 1700000001, empty, "emit"));
        int slot = 528;
        ASSERT_TRUE(s.writeBlock(f.get(), slot, 536, "emit"));
        keep("no_pieces_three_frames.qrb", f.get(), 0, 3, -1);
    }
    {
        File f = recordFile(1700000003);
        ZqGlueRec glue;
        glue.reset();
        for (int i = 0; i < 3; ++i)
            glue.append(MFloatVector(1.0f + i, 2.0f, 3.0f), MFloatVector(0.0f, 0.1f * i, 0.0f));
        int slot = 528;
        ASSERT_TRUE(glue.Write(f.get(), 1700000003, slot, 536, "glue"));
        keep("glue_three_frames.qrb", f.get(), -1, -1, 3);
    }
    {
        File f(std::tmpfile());
        std::vector<std::int64_t> fields;
        // Without slots there is nothing to point to a block, so the file ends with its header and
        // all three expectations are -1.
        MIntArray none;
        RecordHeader::write(f.get(), 1700000002, none, fields);
        keep("header_only.qrb", f.get(), -1, -1, -1);
    }

    // Each seed, read back from the build tree, decodes as what was written.
    for (const Seed& seed : written) {
        SCOPED_TRACE(seed.name);
        // Opens the file on disk instead of using the bytes in memory, since it is the stored seed
        // that must decode.
        File f(std::fopen((seeds / seed.name).c_str(), "rb"));
        ASSERT_NE(f, nullptr);
        ASSERT_EQ(RecordFile::fileSize(f.get()), static_cast<std::int64_t>(seed.bytes.size()));
        RecordHeader header;
        MString why;
        ASSERT_TRUE(header.read(f.get(), RecordFile::fileSize(f.get()), why)) << why.asChar();
        // Negative for both kinds marks the seed with a header only; its check ends here, before
        // slots[0] would be used.
        if (seed.pieces < 0 && seed.glueFrames < 0) {
            EXPECT_TRUE(header.slots.empty());
            continue;
        }
        ASSERT_EQ(header.slots.size(), 1u);
        EXPECT_EQ(header.version, 17);
        // Id and offset come from the header that was read, not from the constants above, so the
        // way from header to slot to block is tested as a whole.
        const int id = header.fileId();
        const int block = static_cast<int>(header.slots[0].offset);
        // Decides which reader is used: a glue block has no pieces to compare, only its number of
        // frames.
        if (seed.glueFrames >= 0) {
            ZqGlueRec glue;
            ASSERT_TRUE(glue.Read(f.get(), id, block, "glue"));
            EXPECT_EQ(glue.frameCount, seed.glueFrames);
            continue;
        }
        TwoLayerState s;
        ASSERT_TRUE(s.readBlock(f.get(), id, block, "emit"));
        EXPECT_EQ(s.pieceCount, static_cast<std::uint32_t>(seed.pieces));
        ASSERT_EQ(s.frameCount, static_cast<std::uint32_t>(seed.frames));
        for (int i = 0; i < seed.frames; ++i) {
            ASSERT_TRUE(s.readFrame(f.get(), i)) << "frame " << i;
            EXPECT_EQ(s.positions.length(), static_cast<unsigned>(seed.pieces)) << "frame " << i;
        }
    }
}

} // namespace
