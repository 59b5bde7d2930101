// The Sweep node: rebuild at the start or first evaluation, per-frame advance, blocking, frozen
// outputs after a changed curve, the delay hold, target fall-backs, fader keys, the published
// objects and the inputs a rebuild cannot do without.
#include "SweepSceneFixture.h"

#include <maya/MFnNurbsCurve.h>

#include <cstdio>
#include <fstream>
#include <sstream>

namespace {

// Captures what the node prints on standard error while `code` runs.
template <typename Code>
std::string stderrOf(Code code)
{
    std::fflush(stderr);
    testing::internal::CaptureStderr();
    code();
    std::fflush(stderr);
    return testing::internal::GetCapturedStderr();
}

MPointArray curvePoints(const MObject& data)
{
    MPointArray points;
    MFnNurbsCurve(data).getCVs(points, MSpace::kObject);
    return points;
}

} // namespace

TEST_F(SweepScene, FirstEvaluationAfterTheStartRebuildsThereAndThenAdvances)
{
    buildScene();
    frame(5);
    const Curve* rebuiltProfile = engine().profile;
    ASSERT_NE(rebuiltProfile, nullptr);
    EXPECT_EQ(engine().sampleCount, 5);
    EXPECT_DOUBLE_EQ(engine().lastUpdateTime.value(), 5.0);
    // The rail lies on the deform target, 0.3 above the control plane.
    const MPointArray shown = curvePoints(value("sweep1.OutCurve"));
    ASSERT_EQ(shown.length(), 5u);
    EXPECT_NEAR(engine().deformDistances[2], 0.3, 1e-9);

    // SubDividePath takes effect at a rebuild only.
    ok("setAttr sweep1.SubDividePath 1");
    frame(6);
    EXPECT_EQ(engine().profile, rebuiltProfile); // advanced on the same models
    EXPECT_DOUBLE_EQ(engine().timeStep, 1.0);
    EXPECT_EQ(engine().sampleCount, 5);
    frame(1); // the animation start rebuilds
    EXPECT_EQ(engine().sampleCount, 9);
    const MPlug translation = plug("sweep1.OutTranslation");
    ASSERT_EQ(translation.numChildren(), 3u);
    for (unsigned k = 0; k < 3; ++k)
        EXPECT_EQ(translation.child(k).asDouble(), 0.0);
}

// Between start frames the rail follows its surfaces wherever they go: a target or a control
// surface swapped for one of the same layout but another height is read at the next frame.
TEST_F(SweepScene, SurfacesChangedBetweenStartsAreFollowedAtTheNextFrame)
{
    buildScene();
    ok("nurbsPlane -n lifted -w 10 -u 4 -v 4 -p 0 0.8 0 -ch 0");
    ok("nurbsPlane -n raised -w 10 -u 4 -v 4 -p 0 0.2 0 -ch 0");
    frame(5);
    frame(6);
    EXPECT_NEAR(engine().deformDistances[2], 0.3, 1e-9);
    ok("connectAttr -f liftedShape.worldSpace[0] sweep1.TargetCG[0]");
    frame(7);
    EXPECT_NEAR(engine().deformDistances[2], 0.8, 1e-9);
    ok("connectAttr -f raisedShape.worldSpace[0] sweep1.SourceCG");
    frame(8);
    EXPECT_NEAR(engine().deformDistances[2], 0.6, 1e-9);
    ok("connectAttr -f deformedShape.worldSpace[0] sweep1.TargetCG[0]");
    frame(9);
    EXPECT_NEAR(engine().deformDistances[2], 0.1, 1e-9);
}

TEST_F(SweepScene, BlockFlagFreezesEveryFrameButTheStart)
{
    buildScene();
    ok("setAttr sweep1.BlockFlag 1");
    frame(1);
    ASSERT_FALSE(value("sweep1.OutCurve").isNull());
    EXPECT_DOUBLE_EQ(engine().lastUpdateTime.value(), 1.0);
    const MObject shownAtStart = value("sweep1.OutCurve");
    frame(2);
    frame(3);
    EXPECT_DOUBLE_EQ(engine().lastUpdateTime.value(), 1.0);
    EXPECT_EQ(value("sweep1.OutCurve"), shownAtStart);
    ok("setAttr sweep1.BlockFlag 0");
    frame(4);
    EXPECT_DOUBLE_EQ(engine().lastUpdateTime.value(), 4.0);
}

TEST_F(SweepScene, BlockedAndFrozenFramesDoNotDeliverPiecesAgain)
{
    buildScene();
    buildRail("railSix", 6);
    frame(1);
    const std::string freezes[] = {"setAttr sweep1.BlockFlag 1",
                                   "connectAttr -f railSixShape.worldSpace[0] sweep1.InCurve"};
    const std::string thaws[] = {"setAttr sweep1.BlockFlag 0",
                                 "connectAttr -f railShape.worldSpace[0] sweep1.InCurve"};
    for (int k = 0; k < 2; ++k) {
        SCOPED_TRACE(freezes[k]);
        frame(2);
        // Pieces left on the published object by the last delivering evaluation.
        DebrisData* pieces = published<DebrisData>("sweep1.NewDebris");
        ASSERT_NE(pieces, nullptr);
        pieces->pieceCount = 2;
        pieces->positions.append(MVector(1, 2, 3));
        ok(freezes[k]);
        frame(3);
        EXPECT_EQ(published<DebrisData>("sweep1.NewDebris"), pieces); // the same object, refilled
        EXPECT_EQ(pieces->pieceCount, 0);
        EXPECT_EQ(pieces->positions.length(), 0u);
        ok(thaws[k]);
    }
}

TEST_F(SweepScene, ChangedCurveFreezesTheOutputsUntilTheNextStart)
{
    // Profiles of five CVs of degree 1: the square closed by repeating its first CV, and one left
    // open; of seven CVs of degree 3: an open outline, and a periodic one over four points.
    const std::string closedSquare = "curve -d 1 -n NAME -p -1 -1 0 -p 1 -1 0 -p 1 1 0 -p -1 1 0 -p -1 -1 0";
    const std::string openSquare = "curve -d 1 -n NAME -p -1 -1 0 -p 1 -1 0 -p 1 1 0 -p -1 1 0 -p -1 0 0";
    const std::string openCubic =
        "curve -d 3 -n NAME -p -1 -1 0 -p 0 -1.5 0 -p 1 -1 0 -p 1.5 0 0 -p 1 1 0 -p -1 1 0 -p -1.5 0 0";
    const std::string periodicCubic =
        "curve -d 3 -per 1 -n NAME -p -1 -1 0 -p 1 -1 0 -p 1 1 0 -p -1 1 0 -p -1 -1 0 -p 1 -1 0 -p 1 1 0";
    const auto named = [](std::string mel, const std::string& name) {
        return mel.replace(mel.find("NAME"), 4, name);
    };
    struct Case {
        const char* what;
        const char* plugName;
        std::string startProfile; // empty: the scene's closed square
        std::string mel;
        bool freezes;
        int samples;       // after the next start
        int profilePoints; // distinct profile points after the next start
    };
    const Case cases[] = {
        {"a CV more on the rail", "InCurve", "",
         "curve -d 1 -n other -p 0.1 0.5 0 -p 0.2 0.5 0 -p 0.4 0.5 0 -p 0.6 0.5 0 -p 0.8 0.5 0 -p 0.9 0.5 0", true,
         6, 4},
        {"another rail degree", "InCurve", "",
         "curve -d 3 -n other -p 0.1 0.5 0 -p 0.3 0.5 0 -p 0.5 0.5 0 -p 0.7 0.5 0 -p 0.9 0.5 0", true, 3, 4},
        {"a profile CV less", "InProfile", "", "curve -d 1 -n other -p -1 -1 0 -p 1 -1 0 -p 0 1 0 -p -1 -1 0", true,
         5, 3},
        {"closed profile swapped for an open one", "InProfile", "", named(openSquare, "other"), true, 5, 5},
        {"open profile swapped for a closed one", "InProfile", named(openSquare, "first"),
         named(closedSquare, "other"), true, 5, 4},
        {"open profile swapped for a periodic one", "InProfile", named(openCubic, "first"),
         named(periodicCubic, "other"), true, 5, 4},
        {"periodic profile swapped for an open one", "InProfile", named(periodicCubic, "first"),
         named(openCubic, "other"), true, 5, 7},
        // Moved CVs of the same form sweep on.
        {"closed profile swapped for another closed one", "InProfile", "",
         "curve -d 1 -n other -p -2 -1 0 -p 2 -1 0 -p 2 1 0 -p -2 1 0 -p -2 -1 0", false, 5, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ok("file -f -new");
        buildScene();
        if (!c.startProfile.empty()) {
            ok(c.startProfile);
            ok("connectAttr -f firstShape.worldSpace[0] sweep1.InProfile");
        }
        frame(1);
        frame(2);
        const MObject shown = value("sweep1.OutCurve");
        const MObject mesh = value("sweep1.OutMesh");
        ok(c.mel);
        ok(std::string("connectAttr -f otherShape.worldSpace[0] sweep1.") + c.plugName);
        frame(3);
        frame(4);
        if (c.freezes) {
            EXPECT_DOUBLE_EQ(engine().lastUpdateTime.value(), 2.0);
            EXPECT_EQ(value("sweep1.OutCurve"), shown);
            EXPECT_EQ(value("sweep1.OutMesh"), mesh);
        } else {
            EXPECT_DOUBLE_EQ(engine().lastUpdateTime.value(), 4.0);
        }
        frame(1);
        EXPECT_DOUBLE_EQ(engine().lastUpdateTime.value(), 1.0);
        EXPECT_EQ(engine().sampleCount, c.samples);
        EXPECT_EQ(engine().profilePointCount, c.profilePoints);
        EXPECT_EQ(curvePoints(value("sweep1.OutCurve")).length(), static_cast<unsigned>(c.samples));
    }
}

TEST_F(SweepScene, EndTiltSwitchedOnAfterTheStartSaysWhenItsTextureFollows)
{
    buildScene();
    frame(1);
    ok("setAttr sweep1.RotEndFlag 1");
    std::string said = stderrOf([&] {
        frame(2);
        frame(3);
    });
    EXPECT_EQ(said, "Sweep sweep1: RotEndFlag tilts the ends now; their texture follows at the next start frame\n");
    said = stderrOf([&] {
        frame(1);
        frame(2);
    });
    EXPECT_EQ(said, "");
}

TEST_F(SweepScene, DebrisDelayHoldsBreaksBetweenMultiples)
{
    buildScene();
    ok("setAttr sweep1.DebrisDelayFlag 1");
    ok("setAttr sweep1.DebrisDelay 5");
    const std::pair<double, bool> cases[] = {{1, true},  {4, true},   {5, false},  {6, true},
                                             {10, false}, {0, false}, {-3, true}, {-5, false}};
    frame(1);
    for (const auto& c : cases) {
        frame(c.first);
        EXPECT_EQ(engine().breakHold, c.second) << "at " << c.first;
    }
    ok("setAttr sweep1.DebrisDelayFlag 0");
    frame(7);
    EXPECT_FALSE(engine().breakHold);
}

TEST_F(SweepScene, MissingTargetsTurnOptionsIntoTheirFallBacks)
{
    struct Case {
        std::initializer_list<int> targets;
        short tensile, trajectory;
        bool secondary;
    };
    const Case cases[] = {{{0}, 0, 1, false}, {{0, 1}, 1, 3, false}, {{0, 1, 2}, 1, 3, true}, {{0, 2}, 0, 1, true}};
    for (const Case& c : cases) {
        ok("file -f -new");
        buildScene(c.targets);
        ok("setAttr sweep1.DebrisTensileOption 1");
        ok("setAttr sweep1.DebrisTrajectoryOption 3");
        ok("setAttr sweep1.SecondaryFlag 1");
        frame(1);
        SCOPED_TRACE(testing::Message() << c.targets.size() << " targets");
        EXPECT_EQ(engine().DebrisTensileOption, c.tensile);
        EXPECT_EQ(engine().DebrisTrajectoryOption, c.trajectory);
        EXPECT_EQ(engine().SecondaryFlag, c.secondary);
        // The attributes keep the user's values.
        EXPECT_EQ(ok("getAttr sweep1.DebrisTrajectoryOption"), "3");
    }
}

TEST_F(SweepScene, RebuildWithoutARequiredInputSaysSoAndWaits)
{
    struct Case {
        std::initializer_list<int> targets;
        bool profile;
    };
    // Only element 3 of TargetCG connected leaves no deform target.
    for (const Case& c : {Case{{3}, true}, Case{{0}, false}}) {
        ok("file -f -new");
        buildScene(c.targets, c.profile);
        warnings.clear();
        frame(1);
        frame(2);
        const std::string said = warnings;
        EXPECT_NE(said.find(c.profile ? "TargetCG[0] is not connected" : "InProfile is not connected"),
                  std::string::npos)
            << said;
        EXPECT_NE(said.find("the sweep waits for the next start frame"), std::string::npos) << said;
        EXPECT_EQ(engine().deformTarget, nullptr);
        DebrisData* pieces = published<DebrisData>("sweep1.NewDebris");
        ASSERT_NE(pieces, nullptr);
        EXPECT_EQ(pieces->pieceCount, 0);
        BakeData* bake = published<BakeData>("sweep1.BakeInfo");
        ASSERT_NE(bake, nullptr);
        EXPECT_FALSE(bake->hasSlabMesh);
        // Connected at the next start, the sweep runs.
        if (!plug("sweep1.TargetCG[0]").isConnected())
            ok("connectAttr deformedShape.worldSpace[0] sweep1.TargetCG[0]");
        if (!plug("sweep1.InProfile").isConnected())
            ok("connectAttr outlineShape.worldSpace[0] sweep1.InProfile");
        frame(1);
        EXPECT_EQ(engine().sampleCount, 5);
        EXPECT_NE(engine().deformTarget, nullptr);
    }
}

TEST_F(SweepScene, CenterPointCapsOnAnOpenProfileFallBackToSinglePolygon)
{
    buildScene({0}, false);
    ok("curve -d 1 -n arc -p -1 0 0 -p 0 1 0 -p 1 0 0");
    ok("connectAttr arcShape.worldSpace[0] sweep1.InProfile");
    const std::string said = stderrOf([&] { frame(1); });
    EXPECT_NE(said.find("\"Center Point\" caps need a closed profile"), std::string::npos) << said;
    EXPECT_EQ(engine().CapOption, 0);
    EXPECT_EQ(ok("getAttr sweep1.CapOption"), "1");
}

TEST_F(SweepScene, FaderGetsItsTwoDefaultKeysWhenEmpty)
{
    buildScene();
    frame(1);
    auto keys = [&] {
        std::ostringstream s;
        for (int i = 0; i < 2; ++i) {
            const std::string e = "sweep1.RecoilFader[" + std::to_string(i) + "].RecoilFader_";
            s << ok("getAttr " + e + "Position") << "," << ok("getAttr " + e + "FloatValue") << ","
              << ok("getAttr " + e + "interp") << ";";
        }
        return s.str();
    };
    EXPECT_EQ(keys(), "0,1,1;1,0,1;");
    ok("setAttr sweep1.RecoilFader[1].RecoilFader_FloatValue 0.5");
    frame(2);
    EXPECT_EQ(keys(), "0,1,1;1,0.5,1;");
    // Deleting every key brings the defaults back at the next evaluation.
    kx::dg::Graph& graph = kx::dg::Graph::instance();
    MPlug fader = plug("sweep1.RecoilFader");
    graph.removeElement(graph.cellOf(fader, false), 0);
    graph.removeElement(graph.cellOf(fader, false), 1);
    ASSERT_EQ(fader.numElements(), 0u);
    frame(3);
    EXPECT_EQ(keys(), "0,1,1;1,0,1;");
}

TEST_F(SweepScene, RigidBodyNumbersAreUniqueAndPublished)
{
    buildScene();
    ok("createNode Sweep -n sweep2");
    frame(1);
    stderrOf([&] { pull("sweep2"); }); // sweep2 has no inputs: it says so
    const int first = node("sweep1").rigidBodyNumber();
    const int second = node("sweep2").rigidBodyNumber();
    EXPECT_EQ(second, first + 1);
    EXPECT_EQ(ok("getAttr sweep1.RBID"), std::to_string(first));
    EXPECT_EQ(ok("getAttr sweep2.RBID"), std::to_string(second));
    EXPECT_EQ(engine().RBID, first);
}

TEST_F(SweepScene, PeriodicPathGivesAClosedOutCurve)
{
    buildScene();
    ok("circle -n loop -c 0.5 0.5 0 -nr 0 0 1 -r 0.3 -ch 0");
    ok("connectAttr -f loopShape.worldSpace[0] sweep1.InCurve");
    frame(1);
    frame(2);
    EXPECT_TRUE(engine().pathClosed);
    const MObject shown = value("sweep1.OutCurve");
    ASSERT_FALSE(shown.isNull());
    MFnNurbsCurve fn(shown);
    EXPECT_EQ(fn.form(), MFnNurbsCurve::kClosed);
    EXPECT_EQ(fn.numCVs(), engine().sampleCount);
    MPoint first, last;
    fn.getCV(0, first);
    fn.getCV(static_cast<unsigned>(fn.numCVs() - 1), last);
    EXPECT_TRUE(first.isEquivalent(last, 1e-9));
}

TEST_F(SweepScene, BakeInfoCarriesTheCountsAndValidFlag)
{
    buildScene();
    frame(1);
    BakeData* bake = published<BakeData>("sweep1.BakeInfo");
    ASSERT_NE(bake, nullptr);
    EXPECT_TRUE(bake->hasSlabMesh);
    EXPECT_EQ(bake->pathSampleCount, 5);
    EXPECT_EQ(bake->profilePointCount, 4);
    ok("setAttr sweep1.SweepFlag 0");
    frame(2);
    EXPECT_EQ(published<BakeData>("sweep1.BakeInfo"), bake);
    EXPECT_FALSE(bake->hasSlabMesh);
}

TEST_F(SweepScene, CleanUpRemovesASweepThatLostItsDeformTargetOrItsReader)
{
    for (const char* doomed : {"deformed", "damage1"}) {
        SCOPED_TRACE(doomed);
        ok("file -f -new");
        buildScene();
        frame(1);
        ok("createNode transform -n bystander");
        ok("delete bystander");
        EXPECT_EQ(ok("objExists sweep1"), "1");
        ok(std::string("delete ") + doomed);
        EXPECT_EQ(ok("objExists sweep1"), "0");
    }
}

TEST_F(SweepScene, LengthsAreReadInTheUiUnit)
{
    buildScene();
    ok("setAttr sweep1.Tensile 1.5");
    ok("setAttr sweep1.SecDebrisWidth 0.25");
    ok("currentUnit -l m");
    frame(1);
    EXPECT_NEAR(engine().Tensile, 150.0, 1e-9);
    EXPECT_NEAR(engine().SecDebrisWidth, 25.0, 1e-9);
    EXPECT_NEAR(engine().BendMagnitude, 0.2, 1e-12); // not a length
    ok("currentUnit -l cm");
}

TEST_F(SweepScene, RecoilGraphNameIsKeptUntilARebuildFindsAnother)
{
    buildScene();
    ok("createNode animCurveTU -n recoilCurve");
    ok("connectAttr recoilCurve.message sweep1.RecoilGraph");
    ok("setAttr sweep1.UseRecoilGraphFlag 1");
    frame(1);
    EXPECT_TRUE(engine().UseRecoilGraphFlag);
    EXPECT_TRUE(engine().recoilRamp.isSet());
    EXPECT_FALSE(engine().recoilRamp.rampMode());
    // Disconnected, the name stays: the graph is still used, at the start too.
    ok("disconnectAttr recoilCurve.message sweep1.RecoilGraph");
    frame(2);
    frame(1);
    EXPECT_TRUE(engine().UseRecoilGraphFlag);
    EXPECT_TRUE(engine().recoilRamp.isSet());
    // A name that no longer names a curve leaves the ramp unset: the recoil value is 0.
    ok("delete recoilCurve");
    frame(2);
    EXPECT_FALSE(engine().recoilRamp.isSet());
    EXPECT_EQ(engine().recoilRamp.evaluate(3.0), 0.0);

    // A node that never had a graph treats the flag as off and reads its fader.
    ok("createNode Sweep -n sweep2");
    ok("setAttr sweep2.UseRecoilGraphFlag 1");
    stderrOf([&] { pull("sweep2"); });
    EXPECT_FALSE(engine("sweep2").UseRecoilGraphFlag);
    EXPECT_TRUE(engine("sweep2").recoilRamp.rampMode());
}

TEST_F(SweepScene, SweepThatBuildsNoMeshPublishesNoBakeAndNoPieces)
{
    // Two coincident CVs leave one distinct profile point: no face can be built on it. With the
    // sticky base a segment stays and the mesh is never empty; without it every segment breaks
    // and nothing is left, which is no more a mesh of this profile than before.
    for (const bool sticky : {true, false}) {
        SCOPED_TRACE(sticky ? "sticky base" : "every segment breaks");
        SetUp();
        buildScene({0}, false);
        ok("curve -d 1 -n dot -p 0 0 0 -p 0 0 0");
        ok("connectAttr dotShape.worldSpace[0] sweep1.InProfile");
        ok(std::string("setAttr sweep1.StickyBaseFlag ") + (sticky ? "1" : "0"));
        ok("setAttr sweep1.SecDebrisSnapAmt 4");
        int released = 0;
        const std::string said = stderrOf([&] {
            for (int t = 1; t <= 5; ++t) {
                // The target lies 0.3 off: every segment but a held bottom one breaks.
                if (t == 3)
                    ok("setAttr sweep1.Tensile 0.1");
                frame(t);
                DebrisData* pieces = published<DebrisData>("sweep1.NewDebris");
                ASSERT_NE(pieces, nullptr);
                released += pieces->pieceCount;
                BakeData* bake = published<BakeData>("sweep1.BakeInfo");
                ASSERT_NE(bake, nullptr);
                EXPECT_FALSE(bake->hasSlabMesh) << "frame " << t;
            }
        });
        EXPECT_EQ(engine().profilePointCount, 1);
        EXPECT_EQ(engine().brokenCount, engine().segmentCount - (sticky ? 1 : 0));
        EXPECT_EQ(released, 0);
        const std::string notice = "Sweep sweep1: no mesh could be built";
        const size_t first = said.find(notice);
        EXPECT_NE(first, std::string::npos) << said;
        EXPECT_EQ(said.find(notice, first + 1), std::string::npos) << "said once: " << said;

        // A profile that closes an area builds at the next start, and the bake is valid again.
        ok("connectAttr -f outlineShape.worldSpace[0] sweep1.InProfile");
        ok("setAttr sweep1.Tensile 1");
        frame(1);
        EXPECT_TRUE(published<BakeData>("sweep1.BakeInfo")->hasSlabMesh);
    }
}
