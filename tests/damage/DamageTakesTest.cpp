// Two takes into one record file through both damage nodes, as a user makes them: record, switch
// off, record again (scrubbing or not), then play. A DamageObject and a DamageEmit share the
// handler; playback must show the second take alone, and a state that lost its frames must not
// replace the block of the take before.
#include "damage/DamageScene.h"
#include "record/RecordSource.h"

#include "damage/DamageCache.h"
#include "damage/DamageEmit.h"

#include <maya/MPointArray.h>

#include <utility>
#include <vector>

namespace {

class DamageTakes : public DamageScene {
protected:
    void SetUp() override
    {
        DamageScene::SetUp();
        buildScene();
        ok("createNode DamageEmit -n emit");
        ok("connectAttr time1.outTime emit.currentTime");
        ok("connectAttr src.bake emit.BakeInfo");
        ok("connectAttr src.mesh emit.InMesh");
        ok("connectAttr src.translation emit.InTranslation");
        ok("createNode mesh -n emitShape");
        ok("connectAttr emit.OutMesh emitShape.inMesh");
        handler("qdh", "takes");
        ok("connectAttr qdh.RecordInfo dmg.RecordInfo");
        ok("connectAttr qdh.RecordIndex[0] dmg.RecordIndex");
        ok("connectAttr qdh.RecordInfo emit.RecordInfo");
        ok("connectAttr qdh.RecordIndex[1] emit.RecordIndex");
        KxDamageSource::shape = [this](double) { return damageBox(lift); };
    }
    // The source shows the box at height v at time t, under the given RecordFlag; both meshes
    // are pulled, as a viewport would.
    void go(double t, int flag, double v = -1.0)
    {
        lift = v;
        ok("setAttr qdh.RecordFlag " + std::to_string(flag));
        ok("currentTime " + std::to_string(t));
        shown("dmg.OutMesh");
        shown("emit.OutMesh");
    }
    // The mean height of a mesh output's points: the box's height.
    static double shown(const std::string& meshPlug)
    {
        MPointArray p;
        MFnMesh(value(meshPlug)).getPoints(p);
        double y = 0.0;
        for (unsigned i = 0; i < p.length(); ++i)
            y += p[i].y / p.length();
        return y;
    }
    template <typename Node> static const DamageCache* cacheOf(const char* name)
    {
        MFnDependencyNode fn(kx::dg::Graph::instance().findNode(name));
        return static_cast<const Node*>(fn.userNode())->frameCache();
    }
    void expectFrameCounts(int frames)
    {
        const DamageCache* object = cacheOf<ZqDamageBake>("dmg");
        const DamageCache* emitter = cacheOf<DamageEmit>("emit");
        ASSERT_TRUE(object && emitter);
        EXPECT_EQ(object->frameCount(), frames);
        EXPECT_EQ(emitter->frameCount(), frames);
    }
    // Plays the file at each time and expects both nodes to show the height recorded for it,
    // every block and frame read without a complaint.
    void expectPlayed(const std::vector<std::pair<double, double>>& timesAndHeights)
    {
        std::vector<std::pair<double, double>> heights;
        ::testing::internal::CaptureStdout();
        go(50, 2); // opens the file for playback
        for (const auto& th : timesAndHeights) {
            go(th.first, 2);
            heights.emplace_back(shown("dmg.OutMesh"), shown("emit.OutMesh"));
        }
        const std::string said = ::testing::internal::GetCapturedStdout();
        for (std::size_t i = 0; i < heights.size(); ++i) {
            EXPECT_NEAR(heights[i].first, timesAndHeights[i].second, 1e-4) << "DamageObject at " << timesAndHeights[i].first;
            EXPECT_NEAR(heights[i].second, timesAndHeights[i].second, 1e-4) << "DamageEmit at " << timesAndHeights[i].first;
        }
        for (const char* complaint : {"Bad", "damaged", "ERROR"})
            EXPECT_EQ(said.find(complaint), std::string::npos) << said;
    }

    double lift = -1.0;
};

TEST_F(DamageTakes, RecordOffRecordPlaysTheSecondTake)
{
    for (int t = 1; t <= 10; ++t)
        go(t, 1, 100 + t);
    go(11, 0); // finishes
    go(12, 0); // closes
    // The second take starts away from the animation start.
    for (int t = 5; t <= 8; ++t)
        go(t, 1, 200 + t);
    go(9, 0);
    go(10, 0);
    expectFrameCounts(4);
    // Frame 0 is the take's first time, and PlayBackStart (1) maps to it.
    expectPlayed({{1, 205}, {9, 208}, {2, 206}, {4, 208}});
}

TEST_F(DamageTakes, RecordOffRecordScrubFinishPlaysTheSecondTake)
{
    for (int t = 1; t <= 10; ++t)
        go(t, 1, 100 + t);
    go(11, 0);
    go(12, 0);
    for (int t = 5; t <= 7; ++t)
        go(t, 1, 200 + t);
    // Scrubbing back to the animation start restarts the take there.
    for (int t = 1; t <= 4; ++t)
        go(t, 1, 300 + t);
    go(5, 0);
    go(6, 0);
    expectFrameCounts(4);
    expectPlayed({{1, 301}, {8, 304}, {3, 303}, {4, 304}});
}

TEST_F(DamageTakes, AStateWithoutFramesKeepsTheBlockBeforeIt)
{
    for (int t = 1; t <= 5; ++t)
        go(t, 1, 100 + t);
    go(6, 0); // finishes: the blocks are written
    // Switched off and on (as suspend and resume do), the nodes let their frames go.
    ok("setAttr dmg.ActiveFlag 0");
    ok("setAttr emit.ActiveFlag 0");
    go(7, 1); // Record again at once: the handler stays finished
    ok("setAttr dmg.ActiveFlag 1");
    ok("setAttr emit.ActiveFlag 1");
    ::testing::internal::CaptureStdout();
    go(1, 1);
    go(2, 4); // asks for the blocks again
    const std::string said = ::testing::internal::GetCapturedStdout();
    for (const char* name : {"dmg", "emit"})
        EXPECT_NE(said.find(std::string("ERROR: ") + name +
                            " - no frame recorded since its state was emptied; block not written"),
                  std::string::npos)
            << said;
    go(3, 0);
    expectPlayed({{1, 101}, {3, 103}, {5, 105}});
}

class DamageTakesByFileId : public DamageTakes {
protected:
    void SetUp() override
    {
        DamageTakes::SetUp();
        KxRecordSource::begin();
        ok("createNode kxRecordSource -n rec");
        ok("connectAttr time1.outTime rec.time");
        ok("connectAttr -f rec.info dmg.RecordInfo");
        ok("connectAttr -f rec.info emit.RecordInfo");
        ok("disconnectAttr qdh.RecordIndex[0] dmg.RecordIndex");
        ok("disconnectAttr qdh.RecordIndex[1] emit.RecordIndex");
        ok("setAttr dmg.RecordIndex " + std::to_string(TwoSlotFiles::kSlots[0]));
        ok("setAttr emit.RecordIndex " + std::to_string(TwoSlotFiles::kSlots[1]));
    }
    void TearDown() override
    {
        KxRecordSource::infoObject = MObject();
        DamageTakes::TearDown();
    }
    TwoSlotFiles files;
};

TEST_F(DamageTakesByFileId, AnotherFileIdStartsANewTake)
{
    std::FILE* first = files.make(11);
    KxRecordSource::publish(first, 11, RecordData::kRecording);
    for (int t = 1; t <= 3; ++t)
        go(t, 0, 100 + t);
    // The next evaluation records into another file, without one that is not recording between.
    std::FILE* second = files.make(22);
    KxRecordSource::publish(second, 22, RecordData::kRecording);
    for (int t = 4; t <= 5; ++t)
        go(t, 0, 200 + t);
    KxRecordSource::publish(second, 22, RecordData::kFinished, true);
    go(6, 0);

    for (int i = 0; i < 2; ++i) {
        DamageCache block;
        ASSERT_TRUE(block.readBlock(second, 22, TwoSlotFiles::blockAt(second, i))) << i;
        ASSERT_EQ(block.frameCount(), 2) << "the frames of the second file only, node " << i;
        block.rebuildFrameList();
        ASSERT_TRUE(block.loadFrame(second, 0)) << i;
        EXPECT_DOUBLE_EQ(block.held().translation.x, 204.0) << i;
    }
}

} // namespace
