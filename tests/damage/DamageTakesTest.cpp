// Two takes into one record file through both damage nodes, as a user makes them: record, switch
// off, record again (scrubbing or not), then play. A DamageObject and a DamageEmit share the
// handler; playback must show the second take alone, and a state that lost its frames must not
// replace the block of the take before. Settings changed while a take plays or records show at
// once and add no frame.
#include "damage/DamageScene.h"
#include "record/TakeScene.h"

#include "damage/DamageCache.h"
#include "damage/DamageEmit.h"

#include <maya/MItMeshEdge.h>
#include <maya/MItMeshPolygon.h>
#include <maya/MPointArray.h>

#include <cmath>
#include <set>
#include <utility>
#include <vector>

namespace {

// Two boxes side by side at height y: another layout than one box, so the frames of a file
// of them lie elsewhere than those of a file of one box.
DamageSourceFrame twoBoxes(double y)
{
    DamageSourceFrame f = damageBox(y), second = damageBox(y);
    const int offset = static_cast<int>(f.points.length());
    for (unsigned i = 0; i < second.points.length(); ++i)
        f.points.append(MFloatPoint(second.points[i].x + 3.0f, second.points[i].y, second.points[i].z));
    for (unsigned i = 0; i < second.counts.length(); ++i) {
        f.counts.append(second.counts[i]);
        f.uvCounts.append(second.uvCounts[i]);
        f.faceIds.append(second.faceIds[i] + 10);
        f.faceFlags.append(1);
        f.faceTypes.append(second.faceTypes[i]);
    }
    for (unsigned i = 0; i < second.connects.length(); ++i) {
        f.connects.append(second.connects[i] + offset);
        f.uvIds.append(second.uvIds[i]);
    }
    return f;
}

class DamageTakesScene : public DamageScene {
protected:
    static constexpr const char* kNodes[2] = {"dmg", "emit"};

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
        feed(v);
        ok("setAttr qdh.RecordFlag " + std::to_string(flag));
        ok("currentTime " + std::to_string(t));
        shown();
    }
    std::pair<double, double> shown() { return {heightOf("dmg.OutMesh"), heightOf("emit.OutMesh")}; }
    void otherLayout();
    void pullOnly(int node) { heightOf(std::string(kNodes[node]) + ".OutMesh"); }
    void feed(double v) { lift = v; }
    void hide(int node)
    {
        if (node == 0) {
            ok("disconnectAttr dmg.OutMesh damagedShape.inMesh");
            ok("disconnectAttr dmg.RefMesh referenceShape.inMesh");
        } else {
            ok("disconnectAttr emit.OutMesh emitShape.inMesh");
        }
    }
    // The mean height of a mesh output's points: the box's height.
    static double heightOf(const std::string& meshPlug)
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

    double lift = -1.0;
};

void DamageTakesScene::otherLayout()
{
    KxDamageSource::shape = [this](double) { return twoBoxes(lift); };
}

class DamageTakes : public TakeScene<DamageTakesScene> {};

TEST_F(DamageTakes, RecordOffRecordPlaysTheSecondTake)
{
    const Played secondTake = recordOffRecord();
    expectFrameCounts(4);
    expectPlayed(secondTake);
}

TEST_F(DamageTakes, RecordOffRecordScrubFinishPlaysTheSecondTake)
{
    const Played secondTake = recordOffRecordScrub();
    expectFrameCounts(4);
    expectPlayed(secondTake);
}

TEST_F(DamageTakes, AStateWithoutFramesKeepsTheBlockBeforeIt)
{
    for (int t = 1; t <= 5; ++t)
        go(t, 1, 100 + t);
    go(6, 4); // finishes: the blocks are written, the file stays open
    // Switched off and on (as suspend and resume do), the nodes let their frames go.
    ok("setAttr dmg.ActiveFlag 0");
    ok("setAttr emit.ActiveFlag 0");
    go(7, 4);
    ok("setAttr dmg.ActiveFlag 1");
    ok("setAttr emit.ActiveFlag 1");
    ::testing::internal::CaptureStdout();
    go(8, 4); // asks for the blocks again
    const std::string said = ::testing::internal::GetCapturedStdout();
    for (const char* name : {"dmg", "emit"})
        EXPECT_NE(said.find(std::string("ERROR: ") + name +
                            " - no frame recorded since its state was emptied; block not written"),
                  std::string::npos)
            << said;
    go(9, 0);
    expectPlayed({{1, 101}, {3, 103}, {5, 105}});
}

TEST_F(DamageTakes, EveryWayARecordingEndsKeepsTheTake)
{
    expectEveryEndingPlayed();
}

TEST_F(DamageTakes, ARestartAbandonsTheTakeOfDamageEmitNotEvaluatedSince)
{
    expectARestartAbandonsTheTakeBefore(0);
}

TEST_F(DamageTakes, ARestartAbandonsTheTakeOfDamageObjectNotEvaluatedSince)
{
    expectARestartAbandonsTheTakeBefore(1);
}

TEST_F(DamageTakes, ATakeEndedUnseenByDamageEmitIsKept)
{
    endSeenByOneNodeThenPlay(0);
}

TEST_F(DamageTakes, ATakeEndedUnseenByDamageObjectIsKept)
{
    endSeenByOneNodeThenPlay(1);
}

TEST_F(DamageTakes, AnotherFileNameWithTheSameIdPlaysThatFile)
{
    recordTwoTakesOfOneId(scratch, "takes2");
    expectTheSecondTakePlayed([this] { switchFileNameUnseen("takes2"); });
}

TEST_F(DamageTakes, AnotherFileNameWhilePlayingPlaysThatFile)
{
    recordTwoTakesOfOneId(scratch, "takes2");
    expectTheSecondTakePlayed([this] { switchFileNameWhilePlaying("takes2"); });
}

TEST_F(DamageTakes, AnotherFilePathWithTheSameIdPlaysThatFile)
{
    recordTwoTakesOfOneId(scratch / "other", "takes");
    expectTheSecondTakePlayed([this] { useFile(scratch / "other", "takes"); });
}

class DamageSettings : public DamageTakesScene {
protected:
    void both(const std::string& setting)
    {
        ok("setAttr dmg." + setting);
        ok("setAttr emit." + setting);
    }
    // The sides of the box a mesh output shows, by the direction of each face's centre from the
    // box's: "+y" the upper face, "-y" the lower, "-z" and "+z" the inner sides, "-x" and "+x"
    // the outer sides.
    static std::multiset<std::string> sides(const std::string& meshPlug)
    {
        MObject mesh = value(meshPlug);
        MPointArray points;
        MFnMesh(mesh).getPoints(points);
        MVector centre;
        for (unsigned i = 0; i < points.length(); ++i)
            centre += MVector(points[i]) / points.length();
        std::multiset<std::string> found;
        for (MItMeshPolygon face(mesh); !face.isDone(); face.next()) {
            const MVector d = MVector(face.center()) - centre;
            const char* axis = std::fabs(d.x) > 0.4 ? "x" : std::fabs(d.y) > 0.4 ? "y" : "z";
            const double along = std::fabs(d.x) > 0.4 ? d.x : std::fabs(d.y) > 0.4 ? d.y : d.z;
            found.insert(std::string(along > 0 ? "+" : "-") + axis);
        }
        return found;
    }
    static int smoothEdges(const std::string& meshPlug)
    {
        MObject mesh = value(meshPlug);
        int smooth = 0;
        for (MItMeshEdge e(mesh); !e.isDone(); e.next())
            smooth += MFnMesh(mesh).isEdgeSmooth(e.index()) ? 1 : 0;
        return smooth;
    }
};

// A played frame already shown is shown again as the settings say, without a change of time:
// BorderFlag off hides the two outer sides (type 3) of the box, a SmoothAngle above 90 degrees
// leaves the box's edges smooth (DamageObject hardens those beyond it), ControlNormalsFlag gives
// the upper face's points the recorded vector (0, 1, 0), and the timing picks another frame.
// Frame f holds the box at height 101 + f, translated by as much.
TEST_F(DamageSettings, SettingsThatShapeThePlayedMeshShowAtOnce)
{
    for (int t = 1; t <= 8; ++t)
        go(t, 1, 100 + t);
    go(9, 0);
    go(10, 2);
    go(3, 2);
    both("MotionBlurFlag 0");
    EXPECT_EQ(shown(), std::make_pair(103.0, 103.0));
    both("BorderFlag 0"); // the outer sides (type 3) go; upper, lower and inner sides stay
    for (const char* mesh : {"dmg.OutMesh", "emit.OutMesh"})
        EXPECT_EQ(sides(mesh), (std::multiset<std::string>{"+y", "-y", "-z", "+z"})) << mesh;
    both("BorderFlag 1");
    for (const char* mesh : {"dmg.OutMesh", "emit.OutMesh"})
        EXPECT_EQ(sides(mesh), (std::multiset<std::string>{"+y", "-y", "-z", "+z", "-x", "+x"})) << mesh;
    EXPECT_EQ(smoothEdges("dmg.OutMesh"), 0);
    ok("setAttr dmg.SmoothAngle 120");
    EXPECT_EQ(smoothEdges("dmg.OutMesh"), 12);
    MVector n;
    MFnMesh(value("dmg.OutMesh")).getVertexNormal(0, n);
    EXPECT_TRUE(n.isEquivalent(MVector(0, 1, 0), 1e-6));
    ok("setAttr dmg.ControlNormalsFlag 0");
    MFnMesh(value("dmg.OutMesh")).getVertexNormal(0, n);
    EXPECT_FALSE(n.isEquivalent(MVector(0, 1, 0), 1e-3));

    struct Step {
        const char* set;
        double height;
    };
    const Step steps[] = {{"TimeStretch 2", 106}, {"PlayBackStart 2", 105}, {"TimeStretch 1", 102},
                          {"PlayBackStart 1", 103}};
    for (const Step& step : steps) {
        both(step.set);
        EXPECT_EQ(shown(), std::make_pair(step.height, step.height)) << step.set;
    }
    go(3.75, 2);
    EXPECT_EQ(shown(), std::make_pair(104.0, 104.0)) << "frame 3, unblended";
    both("MotionBlurFlag 1"); // frame 3 a quarter of the way back towards frame 2
    EXPECT_NEAR(shown().first, 103.75, 1e-4);
    EXPECT_NEAR(shown().second, 103.75, 1e-4);
    EXPECT_NEAR(std::stod(ok("getAttr damaged.tx")), 104, 1e-9) << "centre on frame: frame 3's translation";
    both("ShutterTiming 1"); // open on frame: frame 2, three quarters of the way to frame 3
    EXPECT_NEAR(shown().first, 103.75, 1e-4);
    EXPECT_NEAR(std::stod(ok("getAttr damaged.tx")), 103, 1e-9) << "open on frame: frame 2's translation";
}

// A blend that shows one frame unmoved (the stretched time past the last frame) is finished with
// the settings of its evaluation; the nearest frame after it, the same frame, must not be taken
// for one finished with earlier settings.
TEST_F(DamageSettings, AFrameShownByABlendKeepsItsOwnLook)
{
    for (int t = 1; t <= 4; ++t)
        go(t, 1, 100 + t);
    go(5, 0);
    go(6, 2);
    both("TimeStretch 3");
    both("MotionBlurFlag 0");
    go(2.5, 2); // stretched time 7.5: the last frame, 3
    both("MotionBlurFlag 1");
    shown(); // blended: frame 3 unmoved
    both("BorderFlag 0");
    for (const char* mesh : {"dmg.OutMesh", "emit.OutMesh"})
        EXPECT_EQ(MFnMesh(value(mesh)).numPolygons(), 4) << mesh;
    both("BorderFlag 1");
    both("MotionBlurFlag 0");
    for (const char* mesh : {"dmg.OutMesh", "emit.OutMesh"})
        EXPECT_EQ(MFnMesh(value(mesh)).numPolygons(), 6) << mesh;
    EXPECT_EQ(shown(), std::make_pair(104.0, 104.0));
}

// A blend needs a stretched time past PlayBackStart: at PlayBackStart itself (1.5 at time 1.5),
// with motion blur and a stretched time between frames, the nearest frame (0) is shown, with all
// six faces; a blend would show frame 1, whose upper face is gone.
TEST_F(DamageSettings, NoBlendAtPlayBackStartItself)
{
    KxDamageSource::shape = [this](double t) {
        DamageSourceFrame f = damageBox(lift);
        if (t >= 2)
            f.faceFlags[0] = 0;
        return f;
    };
    for (int t = 1; t <= 4; ++t)
        go(t, 1, 100 + t);
    go(5, 0);
    go(6, 2);
    both("PlayBackStart 1.5");
    both("MotionBlurFlag 1");
    go(1.5, 2);
    for (const char* mesh : {"dmg.OutMesh", "emit.OutMesh"})
        EXPECT_EQ(MFnMesh(value(mesh)).numPolygons(), 6) << mesh;
    EXPECT_EQ(shown(), std::make_pair(101.0, 101.0));
}

// A take holds one frame per time: an evaluation that a setting causes at the time of the last
// recorded frame adds no frame.
TEST_F(DamageSettings, ASettingChangedWhileRecordingAddsNoFrame)
{
    for (int t = 1; t <= 4; ++t) {
        go(t, 1, 100 + t);
        if (t == 2) {
            both("SmoothAngle 40");
            both("BorderFlag 0");
            shown();
        }
    }
    go(5, 0);
    go(6, 2);
    both("BorderFlag 1");
    for (int t = 1; t <= 4; ++t) {
        go(t, 2);
        EXPECT_EQ(shown(), std::make_pair(100.0 + t, 100.0 + t)) << "time " << t;
    }
    const DamageCache* object = cacheOf<ZqDamageBake>("dmg");
    const DamageCache* emitter = cacheOf<DamageEmit>("emit");
    ASSERT_TRUE(object && emitter);
    EXPECT_EQ(object->frameCount(), 4);
    EXPECT_EQ(emitter->frameCount(), 4);
}

class DamageTakesByFileId : public DamageTakes {
protected:
    void SetUp() override
    {
        DamageTakes::SetUp();
        standIn();
    }
};

TEST_F(DamageTakesByFileId, AnotherFileIdStartsANewTake)
{
    std::FILE* second = recordIntoTwoFiles();
    for (int i = 0; i < 2; ++i) {
        DamageCache block;
        ASSERT_TRUE(block.readBlock(second, 22, TwoSlotFiles::blockAt(second, i))) << i;
        ASSERT_EQ(block.frameCount(), 2) << "the frames of the second file only, node " << i;
        block.rebuildFrameList();
        ASSERT_TRUE(block.loadFrame(second, 0)) << i;
        EXPECT_DOUBLE_EQ(block.held().translation.x, 204.0) << i;
    }
}

TEST_F(DamageTakesByFileId, AnOwedBlockOfAnOlderTakeIsNotWritten)
{
    expectAnOlderTakeNotWritten();
}

} // namespace
