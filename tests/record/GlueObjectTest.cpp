// The GlueObject node and its in-memory record: the time mapping and frame lookup, the block it
// writes into the record file and reads back, recording one frame per time, following the
// rigid-body solver, and a record that keeps its good block across Record -> finish -> Record.
#include "RecordFixture.h"

#include "foundation/RecordFile.h"
#include "foundation/ZqRigidBodyData.h"
#include "record/GlueBake.h"
#include "record/ZqGlueRec.h"

#include <maya/MAngle.h>
#include <maya/MFnPluginData.h>

#include <cmath>
#include <cstdio>

namespace {

// Publishes the rigid-body data the test holds, as the rigid-body solver would.
class KxBodySource : public MPxNode {
public:
    // The data object is static, so a test can set or edit it without reaching the node instance,
    // and it outlives a single scene until the test clears it.
    static MObject time, body, bodyObject;
    static void* creator() { return new KxBodySource; }
    static MStatus initialize()
    {
        MFnUnitAttribute u;
        time = u.create("time", "tm", MFnUnitAttribute::kTime, 0.0);
        MFnTypedAttribute t;
        body = t.create("body", "bd", ZqRigidBodyData::id);
        // Acts on the attribute created last, so it must follow the create call for body; the
        // published data then stays out of saved scenes.
        t.setStorable(false);
        addAttribute(time);
        addAttribute(body);
        // A change of time marks body dirty. Editing bodyObject in place does not, so a test has
        // to move the time before the new values are published.
        attributeAffects(time, body);
        return MS::kSuccess;
    }
    MStatus compute(const MPlug& plug, MDataBlock& block) override
    {
        block.outputValue(body).set(bodyObject);
        block.setClean(plug);
        return MS::kSuccess;
    }
};
MObject KxBodySource::time, KxBodySource::body, KxBodySource::bodyObject;

// Builds a record with one frame per translation and sets each rotation to a tenth of it, so a
// single expected vector can check both channels.
ZqGlueRec recordOf(std::initializer_list<MFloatVector> translations)
{
    ZqGlueRec r;
    r.reset();
    for (const MFloatVector& t : translations)
        r.append(t, t * 0.1f);
    return r;
}

// The rows follow (time - start) * stretch / step. Time 4 with stretch 0.5 and start 1 gives 1.5,
// because the start is subtracted before stretching. The result is not clamped: time 0 gives -1,
// and limiting it to the recorded frames is left to sample().
TEST(GlueTime, FramePositionFollowsStretchStartAndStep)
{
    struct Case {
        double time, stretch, start, step, f;
    } cases[] = {
        {1, 1, 1, 1, 0},   {5, 1, 1, 1, 4},  {0, 1, 1, 1, -1}, {4, 0.5, 1, 1, 1.5},
        {3, 2, 1, 1, 4},   {9, 1, 1, 2, 4},  {10, 1, 3, 1, 7},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(GlueBake::framePosition(c.time, c.stretch, c.start, c.step), c.f)
            << "t " << c.time << " stretch " << c.stretch << " start " << c.start << " step " << c.step;
}

TEST(GlueTime, SampleBlendsTheTwoFramesAroundAndClamps)
{
    const ZqGlueRec r = recordOf({MFloatVector(0, 0, 0), MFloatVector(10, 0, 0), MFloatVector(20, 2, 0)});
    // Position 1.5 lies halfway between (10, 0, 0) and (20, 2, 0), hence (15, 1, 0). Positions
    // below 0 give the first frame and those above 2 the last, without extrapolating: 2.5 still
    // gives (20, 2, 0). NaN is expected to give the first frame.
    struct Case {
        double f;
        MVector t;
    } cases[] = {
        {0, {0, 0, 0}},    {1, {10, 0, 0}},  {1.5, {15, 1, 0}}, {0.25, {2.5, 0, 0}},
        {-1, {0, 0, 0}},   {-0.5, {0, 0, 0}}, {7, {20, 2, 0}},  {2.5, {20, 2, 0}},
        {NAN, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        MVector t, rot;
        ASSERT_TRUE(r.sample(c.f, t, rot));
        EXPECT_NEAR((t - c.t).length(), 0.0, 1e-5) << "f " << c.f;
        EXPECT_NEAR((rot - c.t * 0.1).length(), 0.0, 1e-5) << "rotations blend the same way, f " << c.f;
    }
    // The sevens are a marker: a failed sample must return false and leave the caller's
    // translation as it was.
    MVector untouched(7, 7, 7), rot;
    EXPECT_FALSE(ZqGlueRec().sample(0, untouched, rot)) << "an empty record serves nothing";
    EXPECT_EQ(untouched, MVector(7, 7, 7));
}

TEST(GlueRecord, ReplaceLastOverwritesOrAppends)
{
    ZqGlueRec r;
    // With no frame to replace, replaceLast has to append, so the count goes from 0 to 1.
    r.replaceLast(MFloatVector(1, 0, 0), MFloatVector());
    EXPECT_EQ(r.frameCount, 1);
    r.append(MFloatVector(2, 0, 0), MFloatVector());
    // Only the frame at index 1 may change, and the count must stay 2.
    r.replaceLast(MFloatVector(3, 0, 0), MFloatVector(0, 0, 1));
    ASSERT_EQ(r.frameCount, 2);
    EXPECT_EQ(r.translations[1], MFloatVector(3, 0, 0));
    EXPECT_EQ(r.rotations[1], MFloatVector(0, 0, 1));
    r.fileId = 42;
    r.reset();
    EXPECT_EQ(r.frameCount, 0);
    EXPECT_EQ(r.timeScale, 1.0);
    EXPECT_EQ(r.fileId, 42) << "a reset keeps the file id";
}

// A header with one slot at 528 and some frame data behind it, in a temporary file.
class GlueBlock : public ::testing::Test {
protected:
    void SetUp() override
    {
        file = std::tmpfile();
        ASSERT_NE(file, nullptr);
        std::vector<char> header(RecordFile::headerBytes(1), 0);
        std::fwrite(header.data(), 1, header.size(), file);
        // These six bytes make the end of the file differ from the end of the header, so a test
        // can tell a block appended to the file from one placed straight after the header.
        std::fwrite("frames", 1, 6, file);
    }
    void TearDown() override { std::fclose(file); }
    // Returns the whole file, or an empty vector if the read falls short, so that size checks fail
    // instead of comparing partial data. It moves the file position.
    std::vector<char> contents()
    {
        std::fflush(file);
        const long size = (std::fseek(file, 0, SEEK_END), std::ftell(file));
        std::vector<char> data(static_cast<std::size_t>(size));
        std::fseek(file, 0, SEEK_SET);
        if (!data.empty() && std::fread(data.data(), 1, data.size(), file) != data.size())
            data.clear();
        return data;
    }
    // Overwrites bytes in place and leaves the position just behind them, not at the end of the
    // file.
    void patch(std::int64_t offset, const void* bytes, std::size_t n)
    {
        std::fseek(file, static_cast<long>(offset), SEEK_SET);
        std::fwrite(bytes, 1, n, file);
        std::fflush(file);
    }
    std::FILE* file = nullptr;
    const std::int64_t headerBytes = RecordFile::headerBytes(1);
};

TEST_F(GlueBlock, WritesTwentyPlusTwentyFourBytesPerFrameAndReadsThemBack)
{
    ZqGlueRec out = recordOf({MFloatVector(1, 2, 3), MFloatVector(4, 5, 6), MFloatVector(7, 8, 9)});
    int slot = 528;
    ASSERT_TRUE(out.Write(file, 77, slot, headerBytes, "glue"));
    const std::int64_t blockAt = headerBytes + 6;
    EXPECT_EQ(slot, blockAt) << "the slot member takes the block's offset";
    const std::vector<char> data = contents();
    ASSERT_EQ(static_cast<std::int64_t>(data.size()), blockAt + 20 + 24 * 3);
    // The header slot holds the block's offset as a 64-bit value, which is how a reader finds the
    // block from the fixed position 528.
    EXPECT_EQ(RecordScene::at<std::int64_t>(data, 528), blockAt);
    EXPECT_EQ(RecordScene::at<std::int32_t>(data, blockAt), 77);
    EXPECT_EQ(RecordScene::at<std::uint32_t>(data, blockAt + 4), 0x1073ACu);
    EXPECT_EQ(RecordScene::at<std::int32_t>(data, blockAt + 8), 3);
    EXPECT_EQ(RecordScene::at<double>(data, blockAt + 12), 1.0);
    // All translations precede all rotations, 12 bytes per vector. Byte 12 behind the 20-byte
    // block head is therefore x of frame 1, which is 4, and with three frames the rotations start
    // at byte 3 * 12 = 36.
    EXPECT_EQ(RecordScene::at<float>(data, blockAt + 20 + 12), 4.0f) << "translations, frame 0 first";
    EXPECT_FLOAT_EQ(RecordScene::at<float>(data, blockAt + 20 + 36), 0.1f) << "then the rotations";

    ZqGlueRec in;
    // Read takes the offset of the block itself, not of the header slot, and the id must equal the
    // one given to Write.
    ASSERT_TRUE(in.Read(file, 77, static_cast<int>(blockAt), "glue"));
    EXPECT_EQ(in.frameCount, 3);
    EXPECT_EQ(in.fileId, 77);
    EXPECT_EQ(in.timeScale, 1.0);
    EXPECT_EQ(in.translations[2], MFloatVector(7, 8, 9));
    EXPECT_EQ(in.rotations[1], MFloatVector(4, 5, 6) * 0.1f);
}

TEST_F(GlueBlock, RefusesSlotsOutsideTheHeader)
{
    ZqGlueRec out = recordOf({MFloatVector(1, 0, 0)});
    for (int slot : {0, 4, 524, 536, 600}) {
        // Write takes the slot by reference and changes it on success, so a copy is passed to
        // check that a refusal leaves it alone.
        int s = slot;
        EXPECT_FALSE(out.Write(file, 5, s, headerBytes, "glue")) << "slot " << slot;
        EXPECT_EQ(s, slot);
    }
    EXPECT_EQ(contents().size(), static_cast<std::size_t>(headerBytes + 6)) << "nothing written";
}

TEST_F(GlueBlock, RefusesBadBlocksAndStaysUnread)
{
    ZqGlueRec out = recordOf({MFloatVector(1, 0, 0), MFloatVector(2, 0, 0)});
    int slot = 528;
    ASSERT_TRUE(out.Write(file, 5, slot, headerBytes, "glue"));
    // After a successful Write, slot no longer holds 528 but the offset of the block.
    const std::int64_t blockAt = slot;
    const std::int64_t size = static_cast<std::int64_t>(contents().size());

    ZqGlueRec in;
    EXPECT_FALSE(in.Read(file, 6, static_cast<int>(blockAt), "glue")) << "another file id";
    EXPECT_EQ(in.fileId, ZqGlueRec::kNoFile);
    EXPECT_FALSE(in.Read(file, 5, static_cast<int>(size), "glue")) << "an offset at the end of the file";
    EXPECT_FALSE(in.Read(file, 5, -8, "glue")) << "a negative offset";

    // The offsets count from the start of the block: the type is at 4, the frame count at 8. A
    // count of 3 needs 20 + 72 = 92 bytes where the two written frames take only 68. For the huge
    // count, 24 bytes per frame no longer fits in 32 bits.
    struct Corruption {
        std::int64_t at;
        std::int32_t value;
        const char* what;
    } corruptions[] = {
        {4, 0x1073B0, "another node's type"},
        {8, 3, "one frame more than the file holds"},
        {8, 0x7fffffff, "a huge frame count"},
        {8, -1, "a negative frame count"},
    };
    for (const Corruption& c : corruptions) {
        // The slot is set back to 528 because the previous Write replaced it with a block offset,
        // which lies outside the header and would be refused.
        ASSERT_TRUE(out.Write(file, 5, slot = 528, headerBytes, "glue"));
        patch(slot + c.at, &c.value, 4);
        // Gives the record a frame before the read, so the refusal is also checked on a record
        // that is not empty.
        in.append(MFloatVector(9, 9, 9), MFloatVector());
        EXPECT_FALSE(in.Read(file, 5, slot, "glue")) << c.what;
        EXPECT_EQ(in.fileId, ZqGlueRec::kNoFile) << c.what;
        // Patching and reading have moved the position, so it goes back to the end before the next
        // Write.
        std::fseek(file, 0, SEEK_END);
    }
    // A block cut short inside its rotations.
    ASSERT_TRUE(out.Write(file, 5, slot = 528, headerBytes, "glue"));
    std::vector<char> data = contents();
    // Drops the last float, z of the second rotation. The block head stays intact and still
    // promises two frames, so only the missing data can give the cut away.
    data.resize(data.size() - 4);
    // The stream reads straight from the vector's memory, so data must neither be resized nor
    // destroyed before the stream is closed.
    std::FILE* cut = fmemopen(data.data(), data.size(), "rb");
    EXPECT_FALSE(in.Read(cut, 5, slot, "glue"));
    std::fclose(cut);
}

// A handler, a GlueObject between two transforms, and the record file in the scratch folder.
class GlueObjectNode : public RecordScene {
protected:
    void SetUp() override
    {
        RecordScene::SetUp();
        kx::dg::Registry& r = kx::dg::Registry::instance();
        // The registry keeps its types from one test to the next, so the type is registered only
        // if it is not there yet.
        if (!r.findType("kxBodySource"))
            r.registerNodeType("kxBodySource", 0x7f0b02, &KxBodySource::creator, &KxBodySource::initialize,
                               MPxNode::kDependNode, "kxTests");
        handler("qdh", "glue");
        ok("createNode GlueObject -n g");
        ok("createNode transform -n src");
        ok("createNode transform -n dst");
        ok("connectAttr time1.outTime g.Time");
        ok("connectAttr qdh.RecordInfo g.RecordInfo");
        ok("connectAttr qdh.RecordIndex[0] g.RecordIndex");
        ok("connectAttr src.translate g.InTranslate");
        ok("connectAttr src.rotate g.InRotate");
        ok("connectAttr g.OutTranslate dst.translate");
        ok("connectAttr g.OutRotate dst.rotate");
        // Time 1 becomes the animation start, where recording begins with an emptied record.
        ok("playbackOptions -ast 1 -by 1");
    }
    void TearDown() override
    {
        // The object is static and would otherwise carry over into the next test.
        KxBodySource::bodyObject = MObject();
        RecordScene::TearDown();
    }
    // Sets the live translation (x, 0, 0) and rotation (0, 0, x/10 rad), goes to time t with the
    // given RecordFlag and returns the GlueObject's translation x.
    double go(double t, int flag, double x = 0.0)
    {
        // Inputs and flag are set before the time changes, so that the evaluation at t already
        // sees them.
        ok("setAttr src.translate " + std::to_string(x) + " 0 0");
        // The attribute is set in degrees, so the radians are converted: x = 50 means 5 rad, set
        // as about 286.48 degrees.
        ok("setAttr src.rotateZ " + std::to_string(x / 10.0 * 180.0 / M_PI));
        ok("setAttr qdh.RecordFlag " + std::to_string(flag));
        ok("currentTime " + std::to_string(t));
        return outX();
    }
    double outX()
    {
        double x = 0.0;
        plug("dst.translateX").getValue(x);
        return x;
    }
    double outRotZ()
    {
        MAngle a;
        plug("dst.rotateZ").getValue(a);
        return a.asRadians();
    }
    // The cast is unchecked and relies on SetUp having created g as a GlueObject.
    GlueBake& node()
    {
        MFnDependencyNode fn(kx::dg::Graph::instance().findNode("g"));
        return *static_cast<GlueBake*>(fn.userNode());
    }
    std::filesystem::path recordFile() { return scratch / "glue.qrb"; }

    // Records times 1..5 with x = 10 t (time 3 evaluated twice, the second time with 33) and
    // finishes.
    void recordFive()
    {
        for (int t = 1; t <= 5; ++t) {
            // A second evaluation at the same time replaces the last frame instead of adding one,
            // so six evaluations leave five frames and frame 2 holds 33, not 30.
            go(t, 1, 10.0 * t);
            if (t == 3)
                go(t, 1, 33.0);
        }
        // Must come before the finishing step, which can empty the record. A failure here leaves
        // only this helper; the calling test runs on.
        ASSERT_EQ(node().record()->frameCount, 5) << errors;
        go(6, 0, 60.0); // finishes: the block is written
        go(7, 0, 70.0); // closes the file
    }
};

TEST_F(GlueObjectNode, RecordsOneFramePerTimeAndWritesOneBlock)
{
    EXPECT_DOUBLE_EQ(go(1, 0, 4.0), 4.0) << "live, the input passes through";
    recordFive();
    const std::vector<char> data = bytes(recordFile());
    const std::int64_t blockAt = at<std::int64_t>(data, 528);
    // No other node has written frames, so the block starts right behind the header.
    ASSERT_EQ(blockAt, RecordFile::headerBytes(1));
    ASSERT_EQ(static_cast<std::int64_t>(data.size()), blockAt + 20 + 24 * 5);
    EXPECT_EQ(at<std::int32_t>(data, blockAt + 8), 5);
    const float expected[5] = {10, 20, 33, 40, 50};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(at<float>(data, blockAt + 20 + 12 * i), expected[i]) << "frame " << i;
    // The five translations take 60 bytes, two rotations another 24, and z sits 8 bytes into the
    // third. Its value is 33 / 10 = 3.3 rad.
    EXPECT_FLOAT_EQ(at<float>(data, blockAt + 20 + 60 + 12 * 2 + 8), 3.3f) << "rotation z of frame 2";
}

TEST_F(GlueObjectNode, PlaysBackFromMemoryWithStretchAndBlend)
{
    recordFive();
    // Time 4 with stretch 0.5 gives position (4 - 1) * 0.5 = 1.5, halfway between 20 and 33, so
    // 26.5. Time 3 with stretch 2 gives position 4, the last frame. Times 9 and 0 fall outside the
    // recording and hold its ends.
    struct Case {
        double time, stretch, x;
    } cases[] = {{1, 1, 10}, {3, 1, 33}, {5, 1, 50}, {9, 1, 50}, {0, 1, 10}, {4, 0.5, (20 + 33) / 2.0}, {3, 2, 50}};
    for (const Case& c : cases) {
        ok("setAttr g.TimeStretch " + std::to_string(c.stretch));
        // The live input is -1, a value never recorded, so an input passed through by mistake
        // would show.
        EXPECT_NEAR(go(c.time, 2, -1.0), c.x, 1e-4) << "time " << c.time << " stretch " << c.stretch << errors;
    }
    // The last case ended on frame 4, whose rotation is 50 / 10 = 5 rad.
    EXPECT_NEAR(outRotZ(), 5.0, 1e-5);
}

TEST_F(GlueObjectNode, RecordFinishRecordPlayKeepsTheGoodBlock)
{
    for (int t = 1; t <= 5; ++t)
        go(t, 1, 10.0 * t);
    go(6, 4, 60.0); // finishes: the block is written, the file stays open
    // Finished, the node empties its record. Asking for the blocks again then must not replace
    // the good block with an empty one.
    EXPECT_EQ(node().record()->frameCount, 0);
    go(7, 4, 70.0);
    go(8, 4, 80.0);
    // Play: the emptied record reads its block again and serves the recorded frames.
    go(9, 2);
    // Time 3 is position 2. Here it was recorded once, so the frame holds 30 and not the 33 of
    // recordFive.
    EXPECT_NEAR(go(3, 2), 30.0, 1e-4) << errors << printed;
    EXPECT_NEAR(go(5, 2), 50.0, 1e-4);
    EXPECT_EQ(node().record()->frameCount, 5);
    go(10, 0);
    const std::vector<char> data = bytes(recordFile());
    const std::int64_t blockAt = at<std::int64_t>(data, 528);
    EXPECT_EQ(static_cast<std::int64_t>(data.size()), blockAt + 20 + 24 * 5) << "no empty block after the good one";
    EXPECT_EQ(at<std::int32_t>(data, blockAt + 8), 5);
}

TEST_F(GlueObjectNode, WithoutAHeaderSlotItSaysTheBlockIsNotWritten)
{
    struct Case {
        const char* what;
        const char* connectAfterHeader; // RecordIndex element connected once recording runs
    } cases[] = {{"RecordIndex not connected", nullptr}, {"connected after the header", "qdh.RecordIndex[3]"}};
    for (const Case& c : cases) {
        ok("disconnectAttr qdh.RecordIndex[0] g.RecordIndex");
        // The first recording step writes the header, so a RecordIndex connected afterwards has no
        // slot in it.
        go(1, 1, 10.0);
        if (c.connectAfterHeader)
            ok(std::string("connectAttr ") + c.connectAfterHeader + " g.RecordIndex");
        go(2, 1, 20.0);
        const std::int64_t header = RecordFile::headerBytes(1);
        ::testing::internal::CaptureStdout();
        // Only this step is captured, so the message must come from finishing and not from an
        // earlier evaluation.
        go(3, 0); // finishes: the write flag
        const std::string said = ::testing::internal::GetCapturedStdout();
        // Closes the file, so that the bytes read below are complete.
        go(4, 0);
        EXPECT_NE(said.find("g - no header slot of this record file; block not written"), std::string::npos)
            << c.what << ": " << said;
        const std::vector<char> data = bytes(recordFile());
        EXPECT_EQ(static_cast<std::int64_t>(data.size()), header) << c.what << ": nothing written";
        EXPECT_EQ(at<std::int64_t>(data, 528), 0) << c.what;
        if (c.connectAfterHeader)
            ok(std::string("disconnectAttr ") + c.connectAfterHeader + " g.RecordIndex");
        // Restores the connection that the next case starts by removing; an attribute takes one
        // incoming connection, so any late one has to go first.
        ok("connectAttr qdh.RecordIndex[0] g.RecordIndex");
    }
}

TEST_F(GlueObjectNode, TimesBeforeThePlaybackStartRecordNothing)
{
    ok("setAttr g.PlayBackStart 3");
    for (int t = 1; t <= 4; ++t)
        go(t, 1, 10.0 * t);
    // Times 1 and 2 lie before the start of 3, so only times 3 and 4 are recorded.
    EXPECT_EQ(node().record()->frameCount, 2);
    go(1, 1, 1.0); // the animation start again empties the record
    EXPECT_EQ(node().record()->frameCount, 0);
}

TEST_F(GlueObjectNode, ActiveFlagOffFreezesAndDiscards)
{
    for (int t = 1; t <= 3; ++t)
        go(t, 1, 10.0 * t);
    ok("setAttr g.ActiveFlag 0");
    EXPECT_DOUBLE_EQ(go(4, 1, 99.0), 30.0) << "the outputs keep their last values";
    // There is no record object while the node is inactive, so record() has to be checked for null
    // before use.
    EXPECT_EQ(node().record(), nullptr);
    ok("setAttr g.ActiveFlag 1");
    EXPECT_DOUBLE_EQ(go(5, 1, 50.0), 50.0);
    EXPECT_EQ(node().record()->frameCount, 1) << "a new record starts empty";
}

TEST_F(GlueObjectNode, ASimulatedPieceFollowsTheRigidBodyPose)
{
    ok("createNode kxBodySource -n body");
    ok("connectAttr time1.outTime body.time");
    ok("connectAttr body.body g.InDetailInfo");
    MFnPluginData fn;
    KxBodySource::bodyObject = fn.create(ZqRigidBodyData::id);
    // This refers to the data owned by bodyObject, so the edits in the loop reach the node without
    // setting the object again.
    ZqRigidBodyData& d = *static_cast<ZqRigidBodyData*>(MFnPluginData(KxBodySource::bodyObject).data());
    d.outTranslation = MVector(-5, 6, 7);
    d.outRotation = MVector(0, 0, 1.25);
    d.outVelocity = MFloatVector(1, 2, 3);
    // The pose is followed only when the data is valid and the state is 1 or 3, giving x = -5.
    // Otherwise the live input, 10 + t, passes through: 11 at time 1 and 12 at time 2.
    struct Case {
        bool valid;
        int state;
        double x;
    } cases[] = {{true, 0, 11}, {false, 2, 12}, {true, 1, -5}, {true, 3, -5}};
    double t = 1;
    for (const Case& c : cases) {
        d.valid = c.valid;
        d.state = c.state;
        EXPECT_DOUBLE_EQ(go(t, 0, 10.0 + t), c.x) << "valid " << c.valid << " state " << c.state;
        t += 1;
    }
    // The solver's rotation is taken as radians. The live input of the last case would have given
    // 14 / 10 = 1.4 instead.
    EXPECT_NEAR(outRotZ(), 1.25, 1e-9);
    EXPECT_EQ(plug("g.rbLinearVelocity").child(1).asFloat(), 2.0f);
}

} // namespace
