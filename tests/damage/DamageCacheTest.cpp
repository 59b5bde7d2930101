// The damage frame and block as they land in the record file, the change test that decides
// which sections a frame writes, and playback that loads frames back from the file.
#include "DamageFixture.h"

#include <cmath>
#include <limits>

using namespace damagetest;
using namespace DamageSection;

namespace {

// A frame header parsed straight from the file bytes.
struct FileHeader {
    // n is the number of points, p the number of polygons and length the size of the face set in
    // bytes.
    std::int32_t n = 0, p = 0, length = 0;
    // One flag for each of points, reference points, polygons, UVs, assigned UVs and vectors, in
    // this order, which is not the order of the positions below. 0 means the frame wrote the
    // section itself; 1 means it keeps the position it had before, which may be "none". The
    // translation has no flag, as each frame writes its own.
    std::uint8_t flags[6] = {};
    // One bit for each face, set when the face is shown, lowest bit first.
    std::vector<std::uint8_t> faceSet;
    // File order: points, polygons, UVs, assigned UVs, translation, reference points, vectors.
    std::int64_t points = 0, polygons = 0, uvs = 0, assigned = 0, translation = 0, refs = 0, vectors = 0;
    // The position just behind the header, where the frame ends.
    std::int64_t end = 0;
};

// Layout: 4 + 4 + 6 + 4 = 18 fixed bytes, the face set of variable length, then seven positions of
// 8 bytes. A header thus takes 74 bytes plus the face set. The length is used as it stands, so
// pass only bytes the cache itself has written.
FileHeader parseHeader(const std::vector<unsigned char>& b, std::int64_t pos)
{
    FileHeader h;
    h.n = at<std::int32_t>(b, pos);
    h.p = at<std::int32_t>(b, pos + 4);
    std::memcpy(h.flags, b.data() + pos + 8, 6);
    h.length = at<std::int32_t>(b, pos + 14);
    h.faceSet.assign(b.begin() + pos + 18, b.begin() + pos + 18 + h.length);
    // The positions start behind the face set, so their place differs with the number of faces.
    const std::int64_t q = pos + 18 + h.length;
    h.points = at<std::int64_t>(b, q);
    h.polygons = at<std::int64_t>(b, q + 8);
    h.uvs = at<std::int64_t>(b, q + 16);
    h.assigned = at<std::int64_t>(b, q + 24);
    h.translation = at<std::int64_t>(b, q + 32);
    h.refs = at<std::int64_t>(b, q + 40);
    h.vectors = at<std::int64_t>(b, q + 48);
    h.end = q + 56;
    return h;
}

// Vector i is (0, 1, i / 2), so each one can be told apart: vector 4 is (0, 1, 2).
MVectorArray upVectors(unsigned count)
{
    MVectorArray v;
    for (unsigned i = 0; i < count; ++i)
        v.append(MVector(0.0, 1.0, 0.5 * i));
    return v;
}

// Three frames of a two-quad strip lifted by 0, 1 and 2, then their block; where the block starts.
std::int64_t recordRisingStrip(DamageCache& cache, RecordStream& stream, const MVectorArray& vectors = MVectorArray())
{
    cache.reset();
    const FaceLists faces(2);
    for (int k = 0; k < 3; ++k)
        EXPECT_TRUE(append(cache, stream, strip(2, static_cast<float>(k)), faces, MVector(), vectors));
    stream.toEnd();
    // Taken before the block is written, the size of the file is the position where the block will
    // start.
    const std::int64_t blockAt = stream.size();
    EXPECT_TRUE(cache.writeBlock(stream.file, kSlot, kHeaderBytes, "d"));
    return blockAt;
}

// Ends the recording with its block and opens the block in player, as playback does.
void playBack(DamageCache& cache, RecordStream& stream, DamageCache& player)
{
    stream.toEnd();
    const std::int64_t blockAt = stream.size();
    ASSERT_TRUE(cache.writeBlock(stream.file, kSlot, kHeaderBytes, "d"));
    // A separate cache, so that what it plays can only come from the file. The order is fixed:
    // reset, read the block, rebuild the frame list, and only then load frames.
    player.reset();
    ASSERT_TRUE(player.readBlock(stream.file, kFileId, blockAt));
    player.rebuildFrameList();
}

} // namespace

TEST(DamageFrame, FirstFrameWritesEachNonEmptySectionInFileOrder)
{
    RecordStream stream;
    DamageCache cache;
    cache.reset();
    const MeshSpec mesh = strip(3); // 8 points, 3 quads
    FaceLists faces(3);
    faces.flags.set(0, 1); // face 1 hidden
    ASSERT_TRUE(append(cache, stream, mesh, faces, MVector(1.5, -2.0, 3.25)));

    const auto b = stream.bytes();
    ASSERT_EQ(cache.directory().size(), 1u);
    const FileHeader h = parseHeader(b, cache.directory()[0]);
    EXPECT_EQ(h.n, 8);
    EXPECT_EQ(h.p, 3);
    // Whole-number division: 3 / 8 + 1 gives 1 byte, and the 20 faces of the next test give 3.
    EXPECT_EQ(h.length, 3 / 8 + 1);
    EXPECT_EQ(h.faceSet, std::vector<std::uint8_t>{0x5}); // faces 0 and 2 shown
    // Every section with content is new; the empty vector list keeps "none".
    EXPECT_EQ(std::vector<int>(h.flags, h.flags + 6), (std::vector<int>{0, 0, 0, 0, 0, 1}));
    // The flag is 1 although there is nothing to keep, so a flag of 1 does not promise a position
    // that can be read.
    EXPECT_EQ(h.vectors, kNone);
    // The header comes after the sections it points to, so the file ends with it.
    EXPECT_EQ(h.end, static_cast<std::int64_t>(b.size()));

    // Sections follow one another without gaps from the old end of the file.
    EXPECT_EQ(h.points, kHeaderBytes);
    // A point takes three floats, 12 bytes: 8 points fill 96 bytes, and the reference points as
    // many again.
    EXPECT_EQ(h.refs, h.points + 8 * 12);
    EXPECT_EQ(h.polygons, h.refs + 8 * 12);
    // The polygon section in bytes: 4 for the face count, 12 for three face ids, 3 for the face
    // types, 8 for two more integers, 12 for the vertex counts and 48 for the twelve vertex
    // indices, 87 in all.
    EXPECT_EQ(h.uvs, h.polygons + 4 + 3 * 4 + 3 + 4 + 4 + 3 * 4 + 12 * 4);
    // A count, then 8 values of u and 8 of v: 4 + 64 = 68 bytes.
    EXPECT_EQ(h.assigned, h.uvs + 4 + 8 * 4 * 2);
    // 8 leading bytes, then three UV counts and twelve UV ids: 8 + 12 + 48 = 68 bytes.
    EXPECT_EQ(h.translation, h.assigned + 8 + 3 * 4 + 12 * 4);
    // The translation is three doubles, 24 bytes. The directory holds the position of the header
    // behind it, not that of the frame's first section.
    EXPECT_EQ(cache.directory()[0], h.translation + 24);

    EXPECT_EQ(at<float>(b, h.points + 12 * 5), 2.0f); // point 5 = (2, 0, 1)
    EXPECT_EQ(at<float>(b, h.points + 12 * 5 + 8), 1.0f);
    EXPECT_EQ(at<std::int32_t>(b, h.polygons), 3);
    // Skips the count (4 bytes) and two ids (8 bytes) to reach the third face.
    EXPECT_EQ(at<std::int32_t>(b, h.polygons + 4 + 8), 102);   // face id 2
    EXPECT_EQ(b[static_cast<std::size_t>(h.polygons + 16 + 2)], 2); // face type 2, one byte
    EXPECT_EQ(at<double>(b, h.translation + 16), 3.25);
}

TEST(DamageFrame, UnchangedFrameCostsTranslationAndHeaderOnly)
{
    RecordStream stream;
    DamageCache cache;
    cache.reset();
    const MeshSpec mesh = strip(20); // 20 faces: L = 3
    const FaceLists faces(20);
    const MVectorArray vectors = upVectors(mesh.points.length());
    ASSERT_TRUE(append(cache, stream, mesh, faces, MVector(), vectors));
    const std::int64_t before = stream.size();
    ASSERT_TRUE(append(cache, stream, mesh, faces, MVector(0, 0, 1), vectors));
    // 24 bytes of translation, 74 fixed bytes of header and a face set of 3 bytes: 101 in all.
    EXPECT_EQ(stream.size() - before, 98 + 3);

    const auto b = stream.bytes();
    const FileHeader first = parseHeader(b, cache.directory()[0]);
    const FileHeader second = parseHeader(b, cache.directory()[1]);
    // All six flags say "kept", and the positions below are those of the first frame, so a reader
    // finds the old data without knowing which frame wrote it.
    EXPECT_EQ(std::vector<int>(second.flags, second.flags + 6), std::vector<int>(6, 1));
    EXPECT_EQ(second.points, first.points);
    EXPECT_EQ(second.refs, first.refs);
    EXPECT_EQ(second.polygons, first.polygons);
    EXPECT_EQ(second.uvs, first.uvs);
    EXPECT_EQ(second.assigned, first.assigned);
    EXPECT_EQ(second.vectors, first.vectors);
    // The translation is written for each frame without a comparison, so its position always moves
    // on.
    EXPECT_NE(second.translation, first.translation);
}

TEST(DamageFrame, EmptySectionsStayNoneUntilTheyGetContent)
{
    RecordStream stream;
    DamageCache cache;
    cache.reset();
    const MeshSpec bare = strip(2, 0.0f, /*uvs*/ false);
    const FaceLists faces(2);
    ASSERT_TRUE(append(cache, stream, bare, faces));
    ASSERT_TRUE(append(cache, stream, strip(2, 1.0f, false), faces));
    // The third frame is the first to bring UVs and vectors; a strip of two quads has 6 points,
    // one vector for each.
    ASSERT_TRUE(append(cache, stream, strip(2, 1.0f, true), faces, MVector(), upVectors(6)));
    const auto b = stream.bytes();
    for (int k = 0; k < 2; ++k) {
        const FileHeader h = parseHeader(b, cache.directory()[static_cast<std::size_t>(k)]);
        EXPECT_EQ(h.uvs, kNone) << k;
        EXPECT_EQ(h.vectors, kNone) << k;
    }
    const FileHeader third = parseHeader(b, cache.directory()[2]);
    // A section that was "none" has to be written as soon as it has content, although there is no
    // earlier one to compare it with.
    EXPECT_NE(third.uvs, kNone);
    EXPECT_NE(third.vectors, kNone);

    // A mesh with nothing at all writes no section but the translation.
    RecordStream empty;
    DamageCache none;
    none.reset();
    ASSERT_TRUE(append(none, empty, MeshSpec(), FaceLists(0)));
    const FileHeader h = parseHeader(empty.bytes(), none.directory()[0]);
    EXPECT_EQ(std::vector<std::int64_t>({h.points, h.refs, h.polygons, h.uvs, h.assigned, h.vectors}),
              std::vector<std::int64_t>(6, kNone));
    // With no other section before it, the translation starts right behind the file's own header.
    EXPECT_EQ(h.translation, kHeaderBytes);
}

// Which sections a second frame writes, for changes of one kind each. The connectivity, face id,
// face type and UV id rows keep every count: only comparing the lists themselves sees them.
TEST(DamageFrame, ChangeTestDecidesTheWrittenSections)
{
    struct Case {
        const char* what;
        std::function<void(MeshSpec&, FaceLists&)> change;
        std::vector<int> flags; // points, refs, polygons, UVs, assigned UVs, vectors
    };
    // Face ids, face types and connectivity share the polygon section, so changing one of them
    // rewrites it whole. The shown flags live in the header's face set, so hiding a face writes no
    // section. A new point count rewrites polygons and assigned UVs too, though their lists stay
    // the same.
    const std::vector<Case> cases = {
        // The fixture records the live points as reference points too.
        {"points move", [](MeshSpec& m, FaceLists&) { m.points[3].y = 0.5f; }, {0, 0, 1, 1, 1, 1}},
        {"connectivity", [](MeshSpec& m, FaceLists&) { std::swap(m.indices[0], m.indices[1]); m.uvIds = m.indices; },
         {1, 1, 0, 1, 0, 1}},
        {"a face id", [](MeshSpec&, FaceLists& f) { f.ids[1] = 999; }, {1, 1, 0, 1, 1, 1}},
        {"a face type", [](MeshSpec&, FaceLists& f) { f.types[1] = 3; }, {1, 1, 0, 1, 1, 1}},
        {"a shown flag", [](MeshSpec&, FaceLists& f) { f.flags[1] = 0; }, {1, 1, 1, 1, 1, 1}},
        {"a UV id", [](MeshSpec& m, FaceLists&) { m.uvIds[0] = 5; }, {1, 1, 1, 1, 0, 1}},
        {"a UV value", [](MeshSpec& m, FaceLists&) { m.u[2] = 0.9f; }, {1, 1, 1, 0, 1, 1}},
        {"point count", [](MeshSpec& m, FaceLists&) { m.points.append(MFloatPoint(9, 9, 9)); }, {0, 0, 0, 1, 0, 1}},
    };
    for (const Case& c : cases) {
        RecordStream stream;
        DamageCache cache;
        cache.reset();
        MeshSpec mesh = strip(3);
        FaceLists faces(3);
        ASSERT_TRUE(append(cache, stream, mesh, faces)) << c.what;
        // Changes the very mesh and lists already recorded, so the second frame differs from the
        // first by this one change.
        c.change(mesh, faces);
        ASSERT_TRUE(append(cache, stream, mesh, faces)) << c.what;
        const FileHeader h = parseHeader(stream.bytes(), cache.directory()[1]);
        // The vector flag is left out of the comparison: no case records vectors, so the change
        // test has nothing to decide there.
        std::vector<int> flags(h.flags, h.flags + 5);
        std::vector<int> expected(c.flags.begin(), c.flags.begin() + 5);
        EXPECT_EQ(flags, expected) << c.what;
    }
}

TEST(DamageBlock, RoundTripsFramesThroughTheFile)
{
    RecordStream stream;
    DamageCache cache;
    cache.reset();
    const FaceLists faces(4);
    for (int k = 0; k < 5; ++k) {
        MeshSpec mesh = strip(4, 0.25f * k);
        // Height, translation and frame number go together, so a frame loaded from the wrong place
        // would be noticed. The heights are multiples of 0.25 and exact as floats.
        ASSERT_TRUE(append(cache, stream, mesh, faces, MVector(k, 2 * k, 0), upVectors(10), 42));
    }
    stream.toEnd();
    const std::int64_t blockAt = stream.size();
    ASSERT_TRUE(cache.writeBlock(stream.file, kSlot, kHeaderBytes, "damageObject1"));
    const auto b = stream.bytes();
    // The block has 22 fixed bytes: file id 4, node type 4, frame count 4, a double 8 and the bake
    // value 2. One 8-byte header position for each frame follows, so five frames give 62.
    EXPECT_EQ(static_cast<std::int64_t>(b.size()) - blockAt, 22 + 8 * 5);
    // The slot in the file's header holds the position of the block; a reader gets from there to
    // the frames.
    EXPECT_EQ(at<std::int64_t>(b, kSlot), blockAt);
    EXPECT_EQ(at<std::int32_t>(b, blockAt), kFileId);
    EXPECT_EQ(at<std::int32_t>(b, blockAt + 4), 0x1073C3);
    EXPECT_EQ(at<std::int32_t>(b, blockAt + 8), 5);
    EXPECT_EQ(at<double>(b, blockAt + 12), 1.0);
    EXPECT_EQ(at<std::int16_t>(b, blockAt + 20), 42);
    for (int k = 0; k < 5; ++k) {
        EXPECT_EQ(at<std::int64_t>(b, blockAt + 22 + 8 * k), cache.directory()[static_cast<std::size_t>(k)]);
        if (k) {
            // Headers are appended in the order of recording, so their positions must rise.
            EXPECT_GT(cache.directory()[static_cast<std::size_t>(k)], cache.directory()[static_cast<std::size_t>(k - 1)]);
        }
    }

    DamageCache player;
    player.reset();
    ASSERT_TRUE(player.readBlock(stream.file, kFileId, blockAt));
    EXPECT_EQ(player.frameCount(), 5);
    EXPECT_EQ(player.bakeValue(), 42);
    EXPECT_EQ(player.fileId(), kFileId);
    player.rebuildFrameList();
    // Out of order on purpose: a jump forward, a step back to the start, and a jump over frames
    // not visited yet.
    for (int k : {2, 0, 4}) {
        ASSERT_TRUE(player.loadFrame(stream.file, k));
        const DamageCache::Frame& f = player.held();
        const MeshSpec want = strip(4, 0.25f * k);
        ASSERT_EQ(f.points.length(), want.points.length());
        for (unsigned i = 0; i < f.points.length(); ++i) {
            EXPECT_EQ(f.points[i].y, want.points[i].y);
            // The file holds x, y and z only, so w has to be filled in as 1 when a frame is
            // loaded.
            EXPECT_EQ(f.points[i].w, 1.0f);
        }
        EXPECT_EQ(f.translation, MVector(k, 2 * k, 0));
        EXPECT_EQ(f.vertexIndices.length(), want.indices.length());
        EXPECT_EQ(f.faceIds[3], 103);
        EXPECT_EQ(f.faceTypes, (std::vector<std::uint8_t>{0, 1, 2, 3}));
        EXPECT_EQ(f.u.length(), 10u);
        // Four quads with four corners each; the corners share the 10 UV values.
        EXPECT_EQ(f.uvIds.length(), 16u);
        EXPECT_EQ(f.vectors.length(), 10u);
        EXPECT_EQ(f.vectors[4], MVector(0, 1, 2));
        EXPECT_EQ(player.currentHeader()->faceSet.test(3), true);
    }

    // A reset cache that never recorded writes file id -1 and value 1.0; a new one value 0.0.
    DamageCache fresh;
    stream.toEnd();
    ASSERT_TRUE(fresh.writeBlock(stream.file, kSlot, kHeaderBytes, "damageObject2"));
    const auto c = stream.bytes();
    // b was read before this block was written, so its size is where the new block starts.
    EXPECT_EQ(at<std::int32_t>(c, static_cast<std::int64_t>(b.size())), -1);
    EXPECT_EQ(at<double>(c, static_cast<std::int64_t>(b.size()) + 12), 0.0);
}

TEST(DamageBlock, LoadFrameReadsHeadersOnceAndOnlyMovedSections)
{
    RecordStream stream;
    DamageCache cache;
    cache.reset();
    const FaceLists faces(4);
    // The same resting points go in as reference points for all seven frames. Points and
    // translation are then the only sections that move from frame to frame.
    const MeshSpec rest = strip(4);
    for (int k = 0; k < 7; ++k) {
        MeshSpec mesh = strip(4, static_cast<float>(k));
        stream.toEnd();
        ASSERT_TRUE(cache.appendFrame(mesh.build(), 0, MVector(k, 0, 0), faces.ids, faces.flags, faces.types,
                                      rest.points, MVectorArray(), stream.file, kFileId));
    }
    DamageCache player;
    playBack(cache, stream, player);
    ASSERT_TRUE(player.loadFrame(stream.file, 3));
    // A header says where a frame's sections are only together with those before it, so reaching
    // frame 3 reads 0, 1, 2 and 3. The sections, however, are read once, for frame 3 alone.
    EXPECT_EQ(player.headerReads(), 4);  // frames 0..3
    EXPECT_EQ(player.sectionReads(), 6); // all but the empty UV-free vectors: points, refs, polygons, UVs, assigned, translation

    struct Step {
        // How far the two counters may rise during this step.
        int frame;
        std::int64_t headers, sections;
    };
    // Frame 5 walks on from 3; staying on 5 reads nothing; back to 3 restarts at frame 0 without
    // re-reading any header; frame 0 again moves only points and translation.
    for (const Step& s : {Step{5, 2, 2}, Step{5, 0, 0}, Step{3, 0, 2}, Step{0, 0, 2}, Step{6, 1, 2}}) {
        // The counters run on for the life of the player, so each step is measured as a
        // difference. Going from 0 to 6 reads one header, since 0 to 5 are known by then, and two
        // sections, since the frames between are not loaded.
        const std::int64_t h = player.headerReads(), r = player.sectionReads();
        ASSERT_TRUE(player.loadFrame(stream.file, s.frame));
        EXPECT_EQ(player.currentFrame(), s.frame);
        EXPECT_EQ(player.headerReads() - h, s.headers) << s.frame;
        EXPECT_EQ(player.sectionReads() - r, s.sections) << s.frame;
        // The strip was lifted by the frame number, so the height names the frame held, while the
        // reference points stay at 0.
        EXPECT_EQ(player.held().points[0].y, static_cast<float>(s.frame));
        EXPECT_EQ(player.held().referencePoints[0].y, 0.0f);
    }
}

TEST(DamageBlock, BadBlocksAreRefusedWithTheirMessages)
{
    RecordStream stream;
    DamageCache cache;
    cache.reset();
    ASSERT_TRUE(append(cache, stream, strip(2), FaceLists(2)));
    stream.toEnd();
    const std::int64_t blockAt = stream.size();
    ASSERT_TRUE(cache.writeBlock(stream.file, kSlot, kHeaderBytes, "d"));

    DamageCache player;
    player.reset();
    // The block is sound but belongs to a file with another id. The player must stay as reset: no
    // frames, and file id -1.
    std::string out = captured([&] { EXPECT_FALSE(player.readBlock(stream.file, kFileId + 1, blockAt)); });
    EXPECT_EQ(out, "Bad File ID \n");
    EXPECT_EQ(player.frameCount(), 0);
    EXPECT_EQ(player.fileId(), -1);

    auto bytes = stream.bytes();
    const std::int32_t emitType = 0x1073B1, otherType = 0x1073B0;
    // The node type is the second integer of the block, 4 bytes in.
    std::memcpy(bytes.data() + blockAt + 4, &otherType, 4);
    stream.replace(bytes);
    out = captured([&] { EXPECT_FALSE(player.readBlock(stream.file, kFileId, blockAt)); });
    // The message gives both types in decimal: 1078211 is 0x1073C3, which writeBlock stores, and
    // 1078192 is the 0x1073B0 put in here.
    EXPECT_EQ(out, "Bad Node Type \n1078211 --- File: 1078192\n");
    EXPECT_EQ(player.fileId(), -1);

    std::memcpy(bytes.data() + blockAt + 4, &emitType, 4);
    stream.replace(bytes);
    // 0x1073B1 is accepted as well as the type the cache writes, so the type check allows more
    // than one value.
    EXPECT_TRUE(player.readBlock(stream.file, kFileId, blockAt));
    EXPECT_EQ(player.frameCount(), 1);

    // A block position outside the file is not this file's block.
    out = captured([&] { EXPECT_FALSE(player.readBlock(stream.file, kFileId, 1 << 30)); });
    EXPECT_EQ(out, "Bad File ID \n");
}

TEST(DamageBlock, ZeroFrameBlockPlaysNothing)
{
    RecordStream stream;
    DamageCache cache;
    cache.reset();
    stream.toEnd();
    const std::int64_t blockAt = stream.size();
    ASSERT_TRUE(cache.writeBlock(stream.file, kSlot, kHeaderBytes, "d"));
    DamageCache player;
    player.reset();
    // No frame was appended, so the cache never learned a file id and the block carries -1; the
    // reader has to ask for that.
    ASSERT_TRUE(player.readBlock(stream.file, -1, blockAt));
    player.rebuildFrameList();
    EXPECT_EQ(player.frameCount(), 0);
    // A position of "none" and a refusal are the right answer here; frame 0 does not exist in an
    // empty recording.
    EXPECT_FALSE(player.loadFrame(stream.file, 0));
    EXPECT_EQ(player.currentFrame(), kNone);
}

TEST(DamageBlock, WriteBlockRefusesASlotOutsideTheHeader)
{
    RecordStream stream;
    DamageCache cache;
    cache.reset();
    const std::int64_t before = stream.size();
    // The refusal has to come before anything is written: the size of the file must not change,
    // and the message names the node.
    const std::string out = captured([&] { EXPECT_FALSE(cache.writeBlock(stream.file, 14, kHeaderBytes, "dmg")); });
    EXPECT_NE(out.find("dmg"), std::string::npos);
    EXPECT_EQ(stream.size(), before);
}

// Playback straight after recording reuses the recording's directory: the held face ids must
// be the last frame's, whatever the cache held before.
TEST(DamagePlayback, RecordThenPlayKeepsFaceIdsOfTheRecording)
{
    RecordStream stream;
    DamageCache cache;
    cache.reset();
    FaceLists faces(3);
    ASSERT_TRUE(append(cache, stream, strip(3), faces));
    // From the second frame on, face 2 carries id 77 instead of 102.
    faces.ids[2] = 77;
    ASSERT_TRUE(append(cache, stream, strip(3, 1.0f), faces));
    ASSERT_TRUE(append(cache, stream, strip(3, 2.0f), faces));

    // The recording cache plays its own directory here, without reading a block. The frame list
    // must still be rebuilt before the first load.
    cache.rebuildFrameList();
    ASSERT_TRUE(cache.loadFrame(stream.file, 2));
    MFloatPointArray face;
    cache.gatherFacePoints(77, face);
    ASSERT_EQ(face.length(), 4u);
    // Face 2 starts at x = 2 and the third frame is lifted by 2, so its first corner is (2, 2, 0)
    // and its last (2, 2, 1).
    EXPECT_EQ(face[0], MFloatPoint(2, 2, 0));
    EXPECT_EQ(face[3], MFloatPoint(2, 2, 1));
    // Going back has to restore the polygon section of the first frame: id 77 is gone and 102 is
    // there again.
    ASSERT_TRUE(cache.loadFrame(stream.file, 0));
    cache.gatherFacePoints(77, face);
    // The array held four points from the call before, so gathering for an unknown id has to empty
    // it.
    EXPECT_EQ(face.length(), 0u);
    cache.gatherFacePoints(102, face);
    EXPECT_EQ(face.length(), 4u);
    EXPECT_EQ(face[1].y, 0.0f);
}

// Points come back from the file exactly as they were recorded: every coordinate bit for bit
// (negative zero and the smallest float included), whatever the point count and whichever frame
// was held before, the reference points beside them, and w always 1.
TEST(DamagePlayback, PointsComeBackBitForBitAtEveryCount)
{
    // Gives each point, axis and frame its own value, with the two special floats spread among
    // them. Frame 1, point 2, axis 1 adds up to 4, so it takes the default: -(1000 + 20 + 1 +
    // 0.125) = -1021.125. The tests below call it again for the expected value instead of keeping
    // a copy.
    auto coordinate = [](int frame, unsigned point, int axis) {
        switch ((frame + static_cast<int>(point) + axis) % 5) {
        case 0: return -0.0f;
        case 1: return std::numeric_limits<float>::denorm_min();
        default: return (axis == 1 ? -1.0f : 1.0f) * (1000.0f * frame + 10.0f * point + axis + 0.125f);
        }
    };
    // One polygon through all the points of a frame: the point count differs from frame to frame.
    const int counts[] = {9, 3, 5, 8, 4, 7, 12};
    RecordStream stream;
    DamageCache cache;
    cache.reset();
    for (int k = 0; k < 7; ++k) {
        MeshSpec m;
        const unsigned n = static_cast<unsigned>(counts[k]);
        for (unsigned i = 0; i < n; ++i) {
            m.points.append(MFloatPoint(coordinate(k, i, 0), coordinate(k, i, 1), coordinate(k, i, 2)));
            m.indices.append(static_cast<int>(i));
        }
        m.counts.append(static_cast<int>(n));
        // The reference points use later frames and swapped axes, so mixing them up with the
        // points, or one axis with another, would show.
        MFloatPointArray refs;
        for (unsigned i = 0; i < n; ++i)
            refs.append(MFloatPoint(coordinate(k + 1, i, 2), coordinate(k + 2, i, 0), coordinate(k + 3, i, 1)));
        const FaceLists faces(1);
        stream.toEnd();
        ASSERT_TRUE(cache.appendFrame(m.build(), 0, MVector(), faces.ids, faces.flags, faces.types, refs,
                                      MVectorArray(), stream.file, kFileId));
    }
    DamageCache player;
    playBack(cache, stream, player);
    // Compares the bytes, because == holds negative zero and zero to be equal.
    auto sameBits = [](float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; };
    // First straight through, then with jumps. From 6 to 2 the count falls from 12 points to 5,
    // and back to 6 it rises again, so both shrinking and growing the held arrays are covered.
    for (int k : {0, 1, 2, 3, 4, 5, 6, 2, 6, 0, 3}) {
        ASSERT_TRUE(player.loadFrame(stream.file, k));
        const MFloatPointArray& points = player.held().points;
        const MFloatPointArray& refs = player.held().referencePoints;
        ASSERT_EQ(points.length(), static_cast<unsigned>(counts[k])) << "frame " << k;
        ASSERT_EQ(refs.length(), points.length()) << "frame " << k;
        for (unsigned i = 0; i < points.length(); ++i) {
            for (int axis = 0; axis < 3; ++axis) {
                EXPECT_TRUE(sameBits(points[i][static_cast<unsigned>(axis)], coordinate(k, i, axis)))
                    << "frame " << k << " point " << i << " axis " << axis;
            }
            EXPECT_TRUE(sameBits(refs[i].x, coordinate(k + 1, i, 2)) && sameBits(refs[i].y, coordinate(k + 2, i, 0)) &&
                        sameBits(refs[i].z, coordinate(k + 3, i, 1)))
                << "frame " << k << " reference point " << i;
            EXPECT_TRUE(sameBits(points[i].w, 1.0f) && sameBits(refs[i].w, 1.0f)) << "frame " << k << " point " << i;
        }
    }
}

// Files this system did not write: every corruption is refused with a message and the frame
// held before stays as it was.
TEST(DamagePlayback, CorruptFramesAreRefusedAndLeaveTheHeldFrame)
{
    RecordStream stream;
    DamageCache cache;
    cache.reset();
    const FaceLists faces(3);
    ASSERT_TRUE(append(cache, stream, strip(3), faces));
    // The second frame differs in height only, so it shares the polygon and UV sections of the
    // first. Damage to one of those hits both frames.
    ASSERT_TRUE(append(cache, stream, strip(3, 1.0f), faces));
    stream.toEnd();
    const std::int64_t blockAt = stream.size();
    ASSERT_TRUE(cache.writeBlock(stream.file, kSlot, kHeaderBytes, "d"));
    const auto good = stream.bytes();
    const FileHeader h0 = parseHeader(good, cache.directory()[0]);
    const FileHeader h1 = parseHeader(good, cache.directory()[1]);
    const std::int64_t second = cache.directory()[1];

    struct Case {
        const char* what;
        // The place in the whole file, counted from its start, where the value overwrites the good
        // bytes.
        std::int64_t offset;
        std::vector<unsigned char> value;
    };
    auto i32 = [](std::int32_t v) { std::vector<unsigned char> b(4); std::memcpy(b.data(), &v, 4); return b; };
    auto i64 = [](std::int64_t v) { std::vector<unsigned char> b(8); std::memcpy(b.data(), &v, 8); return b; };
    // The seven positions of the second frame's header: points come first, the translation is 32
    // bytes further on.
    const std::int64_t positions1 = second + 18 + h1.length;
    // Offsets follow the section layout for three quads. In the polygon section the vertex counts
    // start at 4 + 12 + 3 + 8 = 27 and the indices 12 bytes later. The mesh has 8 points, so index
    // 8 is the first one out of range. A count of 5 makes the sum 13 against 12 indices. A
    // translation 8 bytes before the end lacks 16 of its 24 bytes.
    const std::vector<Case> cases = {
        {"negative point count", second, i32(-4)},
        {"huge point count", second, i32(0x7fffffff)},
        {"face set length", second + 14, i32(900)},
        {"points position past the end", positions1, i64(1 << 28)},
        {"points position negative", positions1, i64(-5)},
        {"vertex index out of range", h0.polygons + 4 + 12 + 3 + 8 + 12, i32(8)},
        {"vertex counts do not add up", h0.polygons + 4 + 12 + 3 + 8, i32(5)},
        {"huge polygon count in section", h0.polygons, i32(0x40000000)},
        {"UV id out of range", h0.assigned + 8 + 12, i32(40)},
        {"UV count unlike the face", h0.assigned + 8, i32(3)},
        {"huge UV count", h0.uvs, i32(0x7ffffff0)},
        {"translation position inside nothing", positions1 + 32, i64(static_cast<std::int64_t>(good.size()) - 8)},
    };
    for (const Case& c : cases) {
        // Each case damages its own copy, so the cases do not add up.
        auto bytes = good;
        std::memcpy(bytes.data() + c.offset, c.value.data(), c.value.size());
        stream.replace(bytes);
        DamageCache player;
        player.reset();
        // The block itself is intact, so it must be read without complaint; the damage shows when
        // frames are loaded.
        ASSERT_TRUE(player.readBlock(stream.file, kFileId, blockAt)) << c.what;
        player.rebuildFrameList();
        std::string out = captured([&] {
            // Frame 0 is sound unless the case broke a section that frame 0 owns.
            const bool first = player.loadFrame(stream.file, 0) == MS::kSuccess;
            const bool next = player.loadFrame(stream.file, 1) == MS::kSuccess;
            // Which of the two frames fails depends on the section hit, so it is enough that they
            // do not both load.
            EXPECT_FALSE(first && next) << c.what;
            // -1 matches neither frame's height, so an empty frame cannot pass for frame 0.
            const float y = player.held().points.length() ? player.held().points[0].y : -1.0f;
            // Either nothing was ever loaded and no points are held, or frame 0 is still there in
            // full at height 0. A half-loaded second frame would show height 1.
            EXPECT_TRUE(player.currentFrame() == kNone ? player.held().points.length() == 0 : y == 0.0f) << c.what;
        });
        EXPECT_NE(out.find("Damaged record file"), std::string::npos) << c.what;
    }
    (void)h1;
}

// Every cut of a recording's frame data, with its block appended after the cut, is read without
// touching memory outside the buffers: frames the cut spared play, the others are refused.
TEST(DamagePlayback, TruncatedFramesNeverReadOutsideTheirBuffers)
{
    RecordStream stream;
    DamageCache cache;
    const std::int64_t blockAt = recordRisingStrip(cache, stream, upVectors(6));
    // The helper returns a value and so can only use EXPECT; this check ends the test if recording
    // failed.
    ASSERT_FALSE(testing::Test::HasFailure());
    const auto good = stream.bytes();
    // The block can be moved as it is, because the positions in it count from the start of the
    // file and not from the block.
    const std::vector<unsigned char> block(good.begin() + blockAt, good.end());
    // Runs over each byte position up to the uncut recording, which serves as the counter-check.
    // After a cut, stored positions may lead into the block that has moved up, or past the end of
    // the file.
    for (std::int64_t cut = kHeaderBytes; cut <= blockAt; ++cut) {
        std::vector<unsigned char> bytes(good.begin(), good.begin() + cut);
        bytes.insert(bytes.end(), block.begin(), block.end());
        stream.replace(bytes);
        DamageCache player;
        player.reset();
        int played = 0;
        captured([&] {
            // The position is handed over directly; the slot in the file's header still holds the
            // old one.
            ASSERT_TRUE(player.readBlock(stream.file, kFileId, cut));
            player.rebuildFrameList();
            for (int k : {2, 0, 1})
                if (player.loadFrame(stream.file, k)) {
                    ++played;
                    // A frame may be refused after a cut, but one that does load must be the right
                    // one.
                    EXPECT_EQ(player.held().points[0].y, static_cast<float>(k));
                }
        });
        if (cut == blockAt) {
            // Only for the uncut file is the number of frames fixed; elsewhere it depends on where
            // the cut falls.
            EXPECT_EQ(played, 3);
        }
    }
}

// A damaged frame is refused at every try, but said once per frame until another block is read.
TEST(DamagePlayback, UnreadableFrameIsReportedOncePerFrameUntilTheFileChanges)
{
    RecordStream stream;
    DamageCache cache;
    const std::int64_t blockAt = recordRisingStrip(cache, stream);
    ASSERT_FALSE(testing::Test::HasFailure());
    auto bytes = stream.bytes();
    // Frame 1's face set claims more bytes than the file holds: its header cannot be read.
    const std::int32_t huge = 0x7ffffff0;
    // The length of the face set is 14 bytes into the frame's header.
    std::memcpy(bytes.data() + cache.directory()[1] + 14, &huge, 4);
    stream.replace(bytes);

    // Counts how often a text occurs, moving on by one character after each hit.
    const auto count = [](const std::string& text, const std::string& what) {
        size_t n = 0;
        for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
            ++n;
        return n;
    };
    const std::string message = "Damaged record file: the header of damage frame 1 cannot be read\n";
    DamageCache player;
    player.reset();
    ASSERT_TRUE(player.readBlock(stream.file, kFileId, blockAt));
    player.rebuildFrameList();
    std::string out = captured([&] {
        // Frame 0 loads between the failed tries, which must not make the cache forget what it has
        // already reported.
        for (int tries = 0; tries < 5; ++tries) {
            EXPECT_FALSE(player.loadFrame(stream.file, 1));
            // Refused because of frame 1's header, so it must not add a message of its own for
            // frame 2.
            EXPECT_FALSE(player.loadFrame(stream.file, 2)); // frame 2 is reached through frame 1
            EXPECT_TRUE(player.loadFrame(stream.file, 0));
        }
    });
    EXPECT_EQ(count(out, message), 1u) << out;
    // The general wording is counted too, so a second message with other details would be noticed.
    EXPECT_EQ(count(out, "Damaged record file"), 1u) << out;

    // The block read again (as for another file): the frame is reported afresh, once.
    out = captured([&] {
        // Reading a block starts the reports over, even when the bytes are the same as before.
        player.reset();
        ASSERT_TRUE(player.readBlock(stream.file, kFileId, blockAt));
        player.rebuildFrameList();
        for (int tries = 0; tries < 3; ++tries)
            EXPECT_FALSE(player.loadFrame(stream.file, 1));
    });
    EXPECT_EQ(count(out, message), 1u) << out;
}
