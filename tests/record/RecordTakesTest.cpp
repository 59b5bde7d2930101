// Two takes into one record file, as a user makes them: record, switch off, record again (scrubbing
// or not), then play. A DebrisEmit and a GlueObject share the handler; playback must show the
// second take alone, both nodes agreeing on which time is frame 0, and a take that recorded
// nothing must not replace the block of the one before.
#include "RecordFixture.h"
#include "TakeScene.h"

#include "foundation/RecordFile.h"
#include "record/DebrisEmit.h"
#include "record/DebrisState.h"
#include "record/GlueBake.h"
#include "record/RecordHeader.h"
#include "record/ZqGlueRec.h"

#include <maya/MFnMesh.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <thread>

namespace {

class RecordTakesScene : public RecordScene {
protected:
    static constexpr const char* kNodes[2] = {"emit", "glue"};

    void SetUp() override
    {
        RecordScene::SetUp();
        ok("playbackOptions -ast 1 -min 1 -by 1");
        handler("qdh", "takes");
        ok("createNode kxDebrisSource -n src");
        ok("connectAttr time1.outTime src.time");
        ok("createNode DebrisEmit -n emit");
        ok("connectAttr time1.outTime emit.currentTime");
        ok("connectAttr src.bake emit.BakeInfo");
        ok("createNode mesh -n layer0Shape");
        ok("connectAttr emit.OutMesh[0] layer0Shape.inMesh");
        ok("connectAttr qdh.RecordInfo emit.RecordInfo");
        ok("connectAttr qdh.RecordIndex[0] emit.RecordIndex");
        ok("createNode GlueObject -n glue");
        ok("createNode transform -n gin");
        ok("createNode transform -n gout");
        ok("connectAttr time1.outTime glue.Time");
        ok("connectAttr qdh.RecordInfo glue.RecordInfo");
        ok("connectAttr qdh.RecordIndex[1] glue.RecordIndex");
        ok("connectAttr gin.translate glue.InTranslate");
        ok("connectAttr gin.rotate glue.InRotate");
        ok("connectAttr glue.OutTranslate gout.translate");
        ok("connectAttr glue.OutRotate gout.rotate");
        appendCube(bake(), 0, 0, MFloatVector());
    }
    // Both nodes are fed the value v at time t (the cube's height, the glue piece's x) under the
    // given RecordFlag.
    void go(double t, int flag, double v = -1.0)
    {
        feed(v);
        ok("setAttr qdh.RecordFlag " + std::to_string(flag));
        ok("currentTime " + std::to_string(t));
        // Pulled at every time, as a viewport would.
        debrisShown();
        glueShown();
    }
    void feed(double v)
    {
        for (unsigned i = 0; i < bake().positions.length(); ++i)
            bake().positions[i].y = static_cast<float>(v);
        ok("setAttr gin.translateX " + std::to_string(v));
    }
    // The glue node's outputs reach no shape: a change of time never evaluates it.
    void hide(int node)
    {
        if (node == 0)
            ok("disconnectAttr emit.OutMesh[0] layer0Shape.inMesh");
    }
    double debrisShown()
    {
        MPointArray p;
        MFnMesh(value("emit.OutMesh[0]")).getPoints(p);
        double y = 0.0;
        for (unsigned i = 0; i < p.length(); ++i)
            y += p[i].y / p.length();
        return y;
    }
    double glueShown()
    {
        double x = 0.0;
        plug("gout.translateX").getValue(x);
        return x;
    }
    std::pair<double, double> shown() { return {debrisShown(), glueShown()}; }
    // A second cube beside the first.
    void otherLayout() { appendCube(bake(), 1, 0, MFloatVector(3, 0, 0)); }
    void pullOnly(int node) { node == 0 ? debrisShown() : glueShown(); }
    template <typename Node>
    const Node& node(const char* name)
    {
        MFnDependencyNode fn(kx::dg::Graph::instance().findNode(name));
        return *static_cast<const Node*>(fn.userNode());
    }
};

class RecordTakes : public TakeScene<RecordTakesScene> {};

TEST_F(RecordTakes, RecordOffRecordPlaysTheSecondTake)
{
    const Played secondTake = recordOffRecord();
    EXPECT_EQ(node<DebrisEmit>("emit").debrisState()->frameCount, 4u);
    EXPECT_EQ(node<GlueBake>("glue").record()->frameCount, 4);
    expectPlayed(secondTake);
}

TEST_F(RecordTakes, RecordOffRecordScrubFinishPlaysTheSecondTake)
{
    expectPlayed(recordOffRecordScrub());
}

TEST_F(RecordTakes, ATakeWithoutFramesKeepsTheBlockBeforeIt)
{
    for (int t = 1; t <= 5; ++t)
        go(t, 1, 100 + t);
    // 4 finishes the take (every block written) and keeps the file open; at the animation
    // start the nodes let their frames go.
    go(1, 4);
    ::testing::internal::CaptureStdout();
    go(2, 4); // asks for the blocks again
    const std::string said = ::testing::internal::GetCapturedStdout();
    EXPECT_NE(said.find("emit - no frame recorded since its state was emptied; block not written"), std::string::npos)
        << said;
    EXPECT_NE(said.find("glue - the block is in the record file already"), std::string::npos) << said;
    go(3, 0);
    expectPlayed({{1, 101}, {3, 103}, {5, 105}});
}

// Deleted while it records, evaluated without it, then brought back by undo: the handler goes on
// with its take and so do its nodes; the file holds one take of every frame.
TEST_F(RecordTakes, AHandlerDeletedAndBroughtBackKeepsOneTake)
{
    for (int t = 1; t <= 6; ++t)
        go(t, 1, 100 + t);
    ASSERT_TRUE(host().run("delete qdh", true).ok);
    feed(106.5);
    ok("currentTime 6.5");
    shown();
    ASSERT_TRUE(host().run("undo", true).ok);
    for (int t = 7; t <= 9; ++t)
        go(t, 1, 100 + t);
    go(10, 0);
    expectPlayed({{1, 101}, {6, 106}, {9, 109}, {3, 103}, {7, 107}});
}

// A node owes its block to the take it recorded into last: DebrisEmit records one frame through
// the handler qdh, is moved to qdh2, records two frames there and is not evaluated as qdh2
// finishes; qdh2's file holds its two-frame block.
TEST_F(RecordTakes, ANodeMovedToAnotherHandlerOwesItsBlockThere)
{
    go(1, 1, 101);
    handler("qdh2", "second");
    ok("connectAttr -f qdh2.RecordInfo emit.RecordInfo");
    ok("connectAttr -f qdh2.RecordIndex[0] emit.RecordIndex");
    ok("setAttr qdh2.RecordFlag 1");
    for (int t = 2; t <= 3; ++t) {
        feed(100 + t);
        ok("currentTime " + std::to_string(t));
        debrisShown();
    }
    hide(0);
    ok("setAttr qdh2.RecordFlag 0");
    ok("dgeval qdh2.RecordInfo");
    const std::filesystem::path file = scratch / "second.qrb";
    const std::int64_t slot = slotOf(file, 0);
    ASSERT_GT(slot, 0) << "qdh2's file has the block";
    std::FILE* in = std::fopen(file.c_str(), "rb");
    ASSERT_NE(in, nullptr);
    DebrisState debris;
    debris.setLayerCount(2);
    const std::int32_t id = at<std::int32_t>(bytes(file), 0);
    EXPECT_TRUE(debris.readBlock(in, id, static_cast<int>(slot), "emit"));
    EXPECT_EQ(debris.frameCount, 2u);
    if (debris.frameCount == 2u && debris.readFrame(in, 0)) {
        EXPECT_FLOAT_EQ(debris.positions[0].y, 102.0f);
    }
    std::fclose(in);
}

// A scene saved while its handler records, opened beside the finished take it names: reading the
// scene and the evaluations after it write nothing, and the file keeps its take byte for byte
// until the time reaches the animation start, where the new recording begins.
TEST_F(RecordTakes, ASceneOpenedInRecordLeavesTheTakeUntilTheAnimationStart)
{
    for (int t = 1; t <= 4; ++t)
        go(t, 1, 100 + t);
    go(5, 0);
    const std::filesystem::path take = scratch / "takes.qrb";
    const std::vector<char> finished = bytes(take);
    ASSERT_GT(finished.size(), 600u);
    const std::filesystem::path scene = scratch / "saved.mel";
    std::ofstream(scene) << "createNode QuarbDataHandler -n qdh;\n"
                            "setAttr -type \"string\" qdh.FilePath \"" + scratch.string() + "\";\n"
                            "setAttr -type \"string\" qdh.FileName \"takes\";\n"
                            "setAttr qdh.RecordFlag 1;\n"
                            "createNode DebrisEmit -n emit;\n"
                            "createNode mesh -n layer0Shape;\n"
                            "connectAttr time1.outTime qdh.Time;\n"
                            "connectAttr time1.outTime emit.currentTime;\n"
                            "connectAttr qdh.RecordInfo emit.RecordInfo;\n"
                            "connectAttr qdh.RecordIndex[0] emit.RecordIndex;\n"
                            "connectAttr emit.OutMesh[0] layer0Shape.inMesh;\n"
                            "currentTime 24;\n";
    ::testing::internal::CaptureStdout();
    ok("file -f -o \"" + scene.string() + "\"");
    for (int t = 5; t <= 7; ++t)
        ok("currentTime " + std::to_string(t));
    const std::string said = ::testing::internal::GetCapturedStdout();
    EXPECT_TRUE(bytes(take) == finished) << "the take is left as it was";
    const std::string waits = "qdh: read from a scene file in Record";
    const std::size_t first = said.find(waits);
    EXPECT_NE(first, std::string::npos) << said;
    EXPECT_EQ(said.find(waits, first + 1), std::string::npos) << "said once:\n" << said;
    ok("currentTime 1");
    EXPECT_EQ(record("qdh").state, RecordData::kRecording);
    EXPECT_FALSE(bytes(take) == finished) << "the recording begins at the animation start";
}

// A consumer wired to another slot while the file plays reads that slot's block: a second
// GlueObject records 1000 more than the first, and the first, moved to its slot, shows that.
TEST_F(RecordTakes, AConsumerWiredToAnotherSlotPlaysThatSlotsBlock)
{
    ok("createNode GlueObject -n glue2");
    ok("createNode transform -n gin2");
    ok("createNode transform -n gout2");
    ok("connectAttr time1.outTime glue2.Time");
    ok("connectAttr qdh.RecordInfo glue2.RecordInfo");
    ok("connectAttr qdh.RecordIndex[2] glue2.RecordIndex");
    ok("connectAttr gin2.translate glue2.InTranslate");
    ok("connectAttr gin2.rotate glue2.InRotate");
    ok("connectAttr glue2.OutTranslate gout2.translate");
    ok("connectAttr glue2.OutRotate gout2.rotate");
    for (int t = 1; t <= 4; ++t) {
        ok("setAttr gin2.translateX " + std::to_string(1100 + t));
        go(t, 1, 100 + t);
        ok("getAttr gout2.translateX");
    }
    go(5, 0);
    go(50, 2);
    go(3, 2);
    EXPECT_NEAR(glueShown(), 103, 1e-4);
    ok("connectAttr -f qdh.RecordIndex[2] glue.RecordIndex");
    go(4, 2);
    EXPECT_NEAR(glueShown(), 1104, 1e-4) << "the block of the slot it is wired to";
    go(2, 2);
    EXPECT_NEAR(glueShown(), 1102, 1e-4);
}

// Record after a finished take starts the next take at once, in the file named then; the
// finished take's file is left as it is.
TEST_F(RecordTakes, ASecondTakeAfterOffGoesToTheFileNamedThen)
{
    for (int t = 1; t <= 5; ++t)
        go(t, 1, 100 + t);
    go(6, 0); // one evaluation: the take is finished
    const std::vector<char> first = bytes(scratch / "takes.qrb");
    useFile(scratch, "takes2");
    for (int t = 1; t <= 4; ++t)
        go(t, 1, 200 + t);
    go(5, 0);
    EXPECT_TRUE(bytes(scratch / "takes.qrb") == first);
    expectPlayed({{1, 201}, {4, 204}, {2, 202}});
    useFile(scratch, "takes");
    expectPlayed({{1, 101}, {5, 105}, {3, 103}});
}

// Off and Record again with no evaluation between, after a new FileName: the take started over
// at the animation start goes to the new file, and the first file keeps its take.
TEST_F(RecordTakes, ARestartAfterANewFileNameRecordsIntoThatFile)
{
    for (int t = 1; t <= 5; ++t)
        go(t, 1, 100 + t);
    useFile(scratch, "takes2");
    ok("setAttr qdh.RecordFlag 0");
    ok("setAttr qdh.RecordFlag 1");
    for (int t = 1; t <= 4; ++t)
        go(t, 1, 200 + t);
    go(5, 0);
    expectPlayed({{1, 201}, {4, 204}, {3, 203}});
    useFile(scratch, "takes");
    expectPlayed({{1, 101}, {5, 105}, {3, 103}});
}

TEST_F(RecordTakes, EveryWayARecordingEndsKeepsTheTake)
{
    expectEveryEndingPlayed();
}

TEST_F(RecordTakes, ARestartAbandonsTheTakeOfGlueObjectNotEvaluatedSince)
{
    expectARestartAbandonsTheTakeBefore(0);
}

TEST_F(RecordTakes, ARestartAbandonsTheTakeOfDebrisEmitNotEvaluatedSince)
{
    expectARestartAbandonsTheTakeBefore(1);
}

TEST_F(RecordTakes, AnotherFileNameWithTheSameIdPlaysThatFile)
{
    recordTwoTakesOfOneId(scratch, "takes2");
    expectTheSecondTakePlayed([this] { switchFileNameUnseen("takes2"); });
}

TEST_F(RecordTakes, AnotherFileNameWhilePlayingPlaysThatFile)
{
    recordTwoTakesOfOneId(scratch, "takes2");
    expectTheSecondTakePlayed([this] { switchFileNameWhilePlaying("takes2"); });
}

TEST_F(RecordTakes, AnotherFilePathWithTheSameIdPlaysThatFile)
{
    recordTwoTakesOfOneId(scratch / "other", "takes");
    expectTheSecondTakePlayed([this] { useFile(scratch / "other", "takes"); });
}

TEST_F(RecordTakes, ATakeEndedUnseenByDebrisEmitIsKept)
{
    endSeenByOneNodeThenPlay(1);
}

TEST_F(RecordTakes, ATakeEndedUnseenByGlueObjectIsKept)
{
    endSeenByOneNodeThenPlay(0);
}

// A take ends while the DebrisEmit is not evaluated (its block is written as owed), and a second
// take starts within the same second, away from the animation start: both takes share the file
// id, and the second rewrites the bytes of the first, yet the DebrisEmit's block holds the second
// take's frames alone and plays them.
TEST_F(RecordTakes, ATakeEndedOwedThenANewTakeWithinTheSameSecondPlaysTheNewTake)
{
    // Start just after the clock ticks, so that both takes are written within one second.
    for (const std::time_t now = std::time(nullptr); std::time(nullptr) == now;)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    const std::filesystem::path file = scratch / "takes.qrb";
    for (int t = 1; t <= 10; ++t)
        go(t, 1, 100 + t);
    hide(0);
    goOnly(1, 11, 0);
    goOnly(1, 12, 0);
    ASSERT_NE(slotOf(file, 0), 0) << "the first take's block, written as owed";
    const std::int32_t firstId = at<std::int32_t>(bytes(file), 0);
    ok("connectAttr emit.OutMesh[0] layer0Shape.inMesh");
    // Frames of another size: the second take's bytes lie where the first take's frames were.
    otherLayout();
    for (int t = 5; t <= 8; ++t)
        go(t, 1, 200 + t);
    go(9, 0);
    const std::int32_t id = at<std::int32_t>(bytes(file), 0);
    ASSERT_EQ(id, firstId) << "both takes within one second";
    std::FILE* in = std::fopen(file.c_str(), "rb");
    ASSERT_NE(in, nullptr);
    DebrisState debris;
    debris.setLayerCount(2);
    EXPECT_TRUE(debris.readBlock(in, id, static_cast<int>(slotOf(file, 0)), "emit"));
    EXPECT_EQ(debris.frameCount, 4u) << "the second take's frames alone";
    for (int f = 0; f < 4 && f < static_cast<int>(debris.frameCount); ++f) {
        const bool read = debris.readFrame(in, f) == MS::kSuccess;
        EXPECT_TRUE(read) << "frame " << f;
        if (read && debris.positions.length() > 0) {
            EXPECT_FLOAT_EQ(debris.positions[0].y, static_cast<float>(205 + f)) << "frame " << f;
        }
    }
    std::fclose(in);
    expectPlayed({{1, 205}, {2, 206}, {3, 207}, {4, 208}, {9, 208}});
}

class RecordTakesByFileId : public RecordTakes {
protected:
    void SetUp() override
    {
        RecordTakes::SetUp();
        standIn();
    }
};

TEST_F(RecordTakesByFileId, AnotherFileIdStartsANewTake)
{
    std::FILE* second = recordIntoTwoFiles();
    const std::int64_t slots[2] = {TwoSlotFiles::blockAt(second, 0), TwoSlotFiles::blockAt(second, 1)};
    DebrisState debris;
    debris.setLayerCount(2);
    ASSERT_TRUE(debris.readBlock(second, 22, static_cast<int>(slots[0]), "emit"));
    ASSERT_EQ(debris.frameCount, 2u) << "the frames of the second file only";
    ASSERT_TRUE(debris.readFrame(second, 0));
    EXPECT_FLOAT_EQ(debris.positions[0].y, 204.0f);
    ZqGlueRec glue;
    ASSERT_TRUE(glue.Read(second, 22, static_cast<int>(slots[1]), "glue"));
    ASSERT_EQ(glue.frameCount, 2);
    EXPECT_FLOAT_EQ(glue.translations[0].x, 204.0f);
}

TEST_F(RecordTakesByFileId, AnOwedBlockOfAnOlderTakeIsNotWritten)
{
    expectAnOlderTakeNotWritten();
}

} // namespace
