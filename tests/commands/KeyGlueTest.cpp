// "quarbhook -keydetail": glued pieces keyed from a hand-written GlueObject block, so that they
// move as they did under their glue transform; the checks that come before anything is cut.
#include "KeyFixture.h"

#include "commands/KeyedDebris.h"

#include <maya/MDagPath.h>
#include <maya/MEulerRotation.h>
#include <maya/MMatrix.h>

#include <algorithm>
#include <cmath>

namespace {

// A GlueObject block of the given frames behind a one-slot header.
RecordBytes glueFile(const std::vector<Vec3>& translations, const std::vector<Vec3>& rotations,
                     std::int32_t nodeType = 0x1073AC)
{
    RecordBytes b;
    b.header();
    b.patch(528, static_cast<std::int64_t>(b.data.size()));
    b.put(RecordBytes::fileId());
    b.put(nodeType);
    b.put(static_cast<std::int32_t>(translations.size()));
    b.put(1.0);
    b.putAll(translations);
    b.putAll(rotations);
    return b;
}

class KeyGlue : public KeyScene {
protected:
    // objs|gT|piece (and objs|gT|extra) with gT driven by gObj, the piece feeding rb.
    void glueScene(const RecordBytes& file)
    {
        playing("qdh", "glue", file);
        ok("createNode transform -n objs");
        ok("createNode transform -n gT -p objs");
        ok("createNode transform -n piece -p gT");
        ok("createNode transform -n extra -p gT");
        ok("createNode GlueObject -n gObj");
        ok("connectAttr gObj.OutTranslate gT.translate");
        ok("connectAttr gObj.OutRotate gT.rotate");
        ok("createNode ZqRigidBody -n rb");
        ok("connectAttr piece.matrix rb.GeometryShape[0].GeometryShapeMatrix");
        ok("connectAttr qdh.RecordInfo gObj.RecordInfo");
        ok("connectAttr qdh.RecordIndex[0] gObj.RecordIndex");
        ok("connectAttr time1.outTime gObj.Time");
        ok("currentTime 2");
        ok("getAttr gT.translate"); // played back once, as a user would before keying
    }
    // The same with a real glue solver holding the piece through its rigid body.
    void glueSceneWithSolver()
    {
        glueScene(glueFile(moves(), turns()));
        ok("connectAttr piece.matrix rb.GeometryMatrix");
        ok("createNode GlueSolver -n gs");
        ok("connectAttr rb.RigidBodyInfo gs.InDetailInfo[0]");
    }
    static MMatrix worldMatrix(const std::string& name)
    {
        MSelectionList l;
        l.add(name.c_str());
        MDagPath p;
        l.getDagPath(0, p);
        return p.inclusiveMatrix();
    }
    static const std::vector<Vec3>& moves()
    {
        static const std::vector<Vec3> t = {{0, 0, 0}, {1, 2, 3}, {2, 5, -1}, {3, 9, -4}};
        return t;
    }
    static const std::vector<Vec3>& turns()
    {
        static const std::vector<Vec3> r = {{0, 0, 0}, {0.3f, 0.1f, 0}, {0.5f, -0.4f, 1.2f}, {3.0f, 0.2f, 3.1f}};
        return r;
    }
};

TEST_F(KeyGlue, KeysThePieceWhereItsGlueTransformCarriedIt)
{
    // For each rotation order and pivot: the piece keyed under objs must sit, frame by frame,
    // where it sat under a glue transform at the recorded translate and rotate.
    struct Case {
        int rotateOrder;
        const char* pivot;
    };
    for (const Case& c : {Case{0, "0 0 0"}, Case{0, "0.5 -1 2"}, Case{3, "0.5 -1 2"}, Case{5, "1 0 0"}}) {
        ok("file -f -new");
        glueScene(glueFile(moves(), turns()));
        ok("setAttr objs.translate 4 0 1");
        ok("setAttr piece.translate 1 2 3");
        ok("setAttr piece.rotate 30 -45 60");
        ok("setAttr piece.rotateOrder " + std::to_string(c.rotateOrder));
        ok(std::string("setAttr piece.rotatePivot ") + c.pivot);
        // The same piece under a plain transform that the test moves by hand.
        ok("createNode transform -n refG -p objs");
        ok("createNode transform -n refP -p refG");
        ok("setAttr refP.translate 1 2 3");
        ok("setAttr refP.rotate 30 -45 60");
        ok("setAttr refP.rotateOrder " + std::to_string(c.rotateOrder));
        ok(std::string("setAttr refP.rotatePivot ") + c.pivot);

        const std::string out = stdoutOf("quarbhook -keydetail");
        EXPECT_NE(out.find("Num Glue Objects Found: 1\n"), std::string::npos) << out;
        EXPECT_NE(out.find("GlueObj : gObj\nParent  : objs\nChild   : piece\nControl : gT\nRB      : rb\n"),
                  std::string::npos)
            << out;
        EXPECT_FALSE(exists("gT"));
        EXPECT_FALSE(exists("rb"));
        EXPECT_TRUE(exists("objs|piece"));
        EXPECT_TRUE(exists("objs|extra")) << "a second child is kept";
        EXPECT_EQ(source("piece.translateX"), "gObj_translateX.output");
        EXPECT_EQ(source("piece.rotateZ"), "gObj_rotateZ.output");

        for (std::size_t k = 0; k < moves().size(); ++k) {
            const Vec3& t = moves()[k];
            const Vec3& r = turns()[k];
            const double deg = 180.0 / M_PI;
            ok("setAttr refG.translate " + std::to_string(t[0]) + " " + std::to_string(t[1]) + " " +
               std::to_string(t[2]));
            ok("setAttr refG.rotate " + std::to_string(r[0] * deg) + " " + std::to_string(r[1] * deg) + " " +
               std::to_string(r[2] * deg));
            ok("currentTime " + std::to_string(1 + k));
            const MMatrix want = worldMatrix("refP"), got = worldMatrix("piece");
            for (int i = 0; i < 4; ++i)
                for (int j = 0; j < 4; ++j)
                    EXPECT_NEAR(got(i, j), want(i, j), 2e-4) << "order " << c.rotateOrder << " frame " << k;
        }
        // Rotation keys run on without a jump of a whole turn.
        MFnAnimCurve z = curve("gObj_rotateZ");
        for (unsigned i = 1; i < z.numKeys(); ++i)
            EXPECT_LT(std::fabs(z.value(i) - z.value(i - 1)), M_PI) << "order " << c.rotateOrder;
    }
}

TEST_F(KeyGlue, KeyTimesFollowStretchAndPlaybackStep)
{
    struct Case {
        double stretch, step;
        std::vector<double> times;
    };
    for (const Case& c : {Case{1, 1, {1, 2, 3, 4}}, Case{2, 1, {1, 1.5, 2, 2.5}}, Case{2, 2, {1, 2, 3, 4}}}) {
        ok("file -f -new");
        glueScene(glueFile(moves(), turns()));
        ok("setAttr gObj.TimeStretch " + std::to_string(c.stretch));
        ok("playbackOptions -by " + std::to_string(c.step));
        ok("quarbhook -keydetail");
        MFnAnimCurve x = curve("gObj_translateY");
        std::vector<double> times;
        for (unsigned i = 0; i < x.numKeys(); ++i)
            times.push_back(x.time(i).as(MTime::uiUnit()));
        EXPECT_EQ(times, c.times) << c.stretch << " " << c.step;
        ok("playbackOptions -by 1");
    }
}

TEST_F(KeyGlue, AGlueObjectThatCannotBeKeyedKeepsItsNetwork)
{
    struct Case {
        const char* what;
        RecordBytes file;
        std::string setup;
        std::string message;
        const char* piece = "gT|piece";
    };
    const Case cases[] = {
        {"other node type", glueFile(moves(), turns(), 0x1073B0), "",
         "ERROR: Bad Node Type \n1078188 --- File: 1078192\n"},
        {"frames past the end", [] {
             RecordBytes b = glueFile(moves(), turns());
             b.patch(536 + 8, std::int32_t(1 << 30));
             return b;
         }(), "", "Bad GlueObject block"},
        {"block offset past the end", glueFile(moves(), turns()),
         "createNode transform -n feed; addAttr -ln idx -at long feed; setAttr feed.idx 99999; "
         "connectAttr -f feed.idx gObj.RecordIndex",
         "ERROR: Bad File Index \n"},
        {"no time stretch", glueFile(moves(), turns()), "setAttr gObj.TimeStretch 0", "TimeStretch"},
        {"no record handler", glueFile(moves(), turns()), "disconnectAttr qdh.RecordInfo gObj.RecordInfo",
         "ERROR: RecordInfo not connected to: gObj\n"},
        {"no parent", glueFile(moves(), turns()), "parent -w gT", "ERROR: Parent Object not found on: gT\n"},
        {"no block offset", glueFile(moves(), turns()), "disconnectAttr qdh.RecordIndex[0] gObj.RecordIndex",
         "ERROR: RecordIndex not connected to: gObj\n"},
        {"no piece", glueFile(moves(), turns()), "parent piece extra objs",
         "ERROR: Child Object not found on: gT\n", "objs|piece"},
        {"other file", [] {
             RecordBytes b = glueFile(moves(), turns());
             b.patch(536, std::int32_t(5));
             return b;
         }(), "", "ERROR: Bad File ID \n"},
        // Six keys a frame: one frame more than the key limit allows, refused before the cut.
        {"more keys than one node may have", [] {
             const std::vector<Vec3> still(static_cast<std::size_t>(kx::commands::kMaxKeysPerNode / 6 + 1));
             return glueFile(still, still);
         }(), "", "ERROR: gObj - keying its recording would make " +
                      std::to_string((kx::commands::kMaxKeysPerNode / 6 + 1) * 6) + " keys, more than the " +
                      std::to_string(kx::commands::kMaxKeysPerNode)},
    };
    for (const Case& c : cases) {
        ok("file -f -new");
        glueScene(c.file);
        if (!c.setup.empty())
            ok(c.setup);
        const std::string out = stdoutOf("quarbhook -keydetail");
        EXPECT_NE(out.find(c.message), std::string::npos) << c.what << ": " << out;
        EXPECT_EQ(source("gT.translate"), "gObj.OutTranslate") << c.what;
        EXPECT_TRUE(exists(c.piece)) << c.what;
        EXPECT_TRUE(exists("rb")) << c.what;
        EXPECT_EQ(ofType("animCurveTL").size(), 0u) << c.what;
    }
    // Not playing: passed over, with one warning naming it.
    ok("file -f -new");
    glueScene(glueFile(moves(), turns()));
    ok("setAttr qdh.RecordFlag 0");
    ok("currentTime 3");
    ok("getAttr gT.translate");
    messages.clear();
    EXPECT_EQ(stdoutOf("quarbhook -keydetail"), "Num Glue Objects Found: 1\n");
    EXPECT_EQ(messages, "quarbhook: -keydetail keyed nothing of gObj: no recording plays back there (record the "
                        "set-up, then play it back with quarbhook -bake and 2)\n");
    EXPECT_EQ(source("gT.translate"), "gObj.OutTranslate");
}

// A take whose writer was killed before it wrote its blocks leaves the header's slots at 0: the
// command fails with one error naming the glue object before it cuts anything, also when a glue
// object keyed before it has a good block.
TEST_F(KeyGlue, ATakeNotFinishedIsRefusedBeforeAnythingIsCut)
{
    RecordBytes killed = glueFile(moves(), turns());
    killed.patch(528, std::int64_t(0));
    struct Case {
        const char* what;
        bool besideAFinishedOne;
        const char* node;
    };
    for (const Case& c : {Case{"killed writer", false, "gObj"}, Case{"beside a finished take", true, "gObj2"}}) {
        ok("file -f -new");
        glueScene(c.besideAFinishedOne ? glueFile(moves(), turns()) : killed);
        if (c.besideAFinishedOne) {
            playing("qdh2", "killed", killed);
            ok("createNode transform -n gT2 -p objs");
            ok("createNode transform -n piece2 -p gT2");
            ok("createNode GlueObject -n gObj2");
            ok("connectAttr gObj2.OutTranslate gT2.translate");
            ok("connectAttr gObj2.OutRotate gT2.rotate");
            ok("connectAttr qdh2.RecordInfo gObj2.RecordInfo");
            ok("connectAttr qdh2.RecordIndex[0] gObj2.RecordIndex");
            ok("connectAttr time1.outTime gObj2.Time");
            ok("currentTime 2");
            ok("getAttr gT2.translate");
        }
        const std::vector<std::string> before = sceneState();
        const std::string said = refused("quarbhook -keydetail");
        // One error from the command; the interpreter adds its own line that the command failed.
        EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 2) << c.what << ": " << said;
        EXPECT_NE(said.find("quarbhook: command failed\n"), std::string::npos) << c.what << ": " << said;
        EXPECT_NE(said.find("-keydetail"), std::string::npos) << c.what << ": " << said;
        EXPECT_NE(said.find(std::string(c.node) + " plays a take that was not finished"), std::string::npos)
            << c.what << ": " << said;
        EXPECT_EQ(stateChanges(before), "") << c.what;
        EXPECT_EQ(source("gT.translate"), "gObj.OutTranslate") << c.what;
        EXPECT_TRUE(exists("objs|gT|piece")) << c.what;
        EXPECT_TRUE(exists("rb")) << c.what;
        EXPECT_EQ(ofType("animCurveTL").size(), 0u) << c.what;
    }
}

TEST_F(KeyGlue, UndoPutsTheNetworkBackAndRedoKeysAgain)
{
    glueScene(glueFile(moves(), turns()));
    ok("quarbhook -keydetail");
    EXPECT_NE(stdoutOf("quarbhook -keydetail").find("ERROR: OutTranslate not connected to: gObj\n"),
              std::string::npos);
    ok("undo");
    ok("undo");
    EXPECT_TRUE(exists("objs|gT|piece"));
    EXPECT_TRUE(exists("rb"));
    EXPECT_EQ(source("gT.translate"), "gObj.OutTranslate");
    EXPECT_FALSE(exists("gObj_translateX"));
    ok("redo");
    EXPECT_FALSE(exists("gT"));
    EXPECT_TRUE(exists("objs|piece"));
    ok("currentTime 3");
    EXPECT_NEAR(std::stod(ok("getAttr piece.translateY")), 5.0, 1e-5);
}

TEST_F(KeyGlue, UndoRedoUndoGivesBackTheGlueSolverOfTheKeyedPieces)
{
    // A real glue solver holding the piece: once its rigid body goes it holds nothing, which is
    // what the delete clean-up looks for, so every replay of the deletions must keep it away.
    glueSceneWithSolver();
    ok("connectAttr objs.message gs.Owner");
    errors.clear();
    const std::vector<std::string> before = sceneState();
    ok("quarbhook -keydetail");
    const std::vector<std::string> after = sceneState();
    EXPECT_TRUE(exists("gs"));
    ok("undo");
    EXPECT_EQ(stateChanges(before), "");
    ok("redo");
    EXPECT_TRUE(exists("gs"));
    EXPECT_EQ(stateChanges(after), "");
    ok("undo");
    EXPECT_EQ(stateChanges(before), "");
    EXPECT_EQ(source("gs.InDetailInfo[0]"), "rb.RigidBodyInfo");
    EXPECT_EQ(errors, "");
}

TEST_F(KeyGlue, TheFixerRunsAfterTheKeying)
{
    // Keyed first, the piece's rigid body is gone when the fixer looks: the glue solver it fed
    // has lost its last piece and goes too.
    glueSceneWithSolver();
    ok("quarbhook -fix -kdt");
    EXPECT_FALSE(exists("rb"));
    EXPECT_FALSE(exists("gs"));
}

} // namespace
