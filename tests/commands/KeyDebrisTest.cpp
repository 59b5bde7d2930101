// "quarbhook -keydebris": recorded debris read from a hand-written record file and built as
// keyed meshes, the checks on what the file holds, and undo and redo of the result.
#include "KeyFixture.h"

#include "commands/KeyedDebris.h"

#include <maya/MDagPath.h>
#include <maya/MFnDependencyNode.h>
#include <maya/MTransformationMatrix.h>
#include <maya/MFnDoubleArrayData.h>
#include <maya/MFnMesh.h>
#include <maya/MPlug.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>

namespace {

class KeyDebris : public KeyScene {
protected:
    // Two cubes: slot 0 primary from frame 0, slot 1 secondary (layer 1) born at frame 2;
    // four frames, slot 0 gone (-1) in frame 3.
    static DebrisRecording twoCubes()
    {
        DebrisRecording r;
        r.addCube(0);
        r.addCube(1, 1, 2.0);
        for (int k = 0; k < 4; ++k) {
            DebrisFrame f;
            f.add({float(k), 2.0f * k, 0.5f}, {0.1f * k, 0.0f, 0.0f}, k == 3 ? -1 : 0);
            f.add({-1.0f, float(k), 0.0f}, {0.0f, 0.2f * k, 0.0f});
            r.frames.push_back(f);
        }
        return r;
    }
    void keyScene(const RecordBytes& file)
    {
        playing("qdh", "debris", file);
        emitter("emit", "debrisT", "qdh");
        ok("select -r emit");
    }
    static double uiTime(const MTime& t) { return t.as(MTime::uiUnit()); }
    std::vector<double> keyTimes(const std::string& curveName)
    {
        std::vector<double> t;
        MFnAnimCurve c = curve(curveName);
        for (unsigned i = 0; i < c.numKeys(); ++i)
            t.push_back(uiTime(c.time(i)));
        return t;
    }
    std::vector<double> keyValues(const std::string& curveName)
    {
        std::vector<double> v;
        MFnAnimCurve c = curve(curveName);
        for (unsigned i = 0; i < c.numKeys(); ++i)
            v.push_back(c.value(i));
        return v;
    }
};

TEST_F(KeyDebris, BuildsGroupsMeshesAndKeysEachPieceFromItsBirth)
{
    keyScene(debrisFile(twoCubes()));
    const std::string out = stdoutOf("quarbhook -keydebris");
    EXPECT_NE(out.find("Parent: debrisT\n"), std::string::npos) << out;

    for (const char* path : {"debrisT|PrimaryGroup1|Primary1|PrimaryShape1", "debrisT|SecondaryGroup1|Secondary1|SecondaryShape1",
                             "debrisT|RefPrimaryGroup1|RefPrimary1|RefPrimaryShape1",
                             "debrisT|RefSecondaryGroup1|RefSecondary1|RefSecondaryShape1"})
        EXPECT_TRUE(exists(path)) << path;
    EXPECT_EQ(ok("getAttr debrisT|RefPrimaryGroup1.template"), "1");
    EXPECT_EQ(ok("getAttr debrisT|RefSecondaryGroup1.visibility"), "0");
    EXPECT_EQ(source("PrimaryShape1.referenceObject"), "RefPrimaryShape1.message");
    EXPECT_EQ(source("Primary1.translateX"), "Primary1_translateX.output");
    EXPECT_EQ(source("Secondary1.rotateZ"), "Secondary1_rotateZ.output");

    // Slot 0: visible, gone in frame 3 but still moved there.
    EXPECT_EQ(keyValues("Primary1_visibility"), (std::vector<double>{1, 1, 1, 0}));
    EXPECT_EQ(keyValues("Primary1_translateY"), (std::vector<double>{0, 2, 4, 6}));
    EXPECT_EQ(keyTimes("Primary1_translateX"), (std::vector<double>{1, 2, 3, 4}));
    // Slot 1, born at frame 2: hidden and unmoved before.
    EXPECT_EQ(keyValues("Secondary1_visibility"), (std::vector<double>{0, 0, 1, 1}));
    EXPECT_EQ(keyTimes("Secondary1_translateY"), (std::vector<double>{3, 4}));
    EXPECT_EQ(keyValues("Secondary1_translateY"), (std::vector<double>{2, 3}));
    EXPECT_NEAR(keyValues("Secondary1_rotateY")[1], 0.6, 1e-6);

    // The mesh carries the recorded points, the reference mesh the reference points, and the
    // mesh (only) the face types.
    MSelectionList l;
    l.add("PrimaryShape1");
    l.add("RefPrimaryShape1");
    MObject mesh, ref;
    l.getDependNode(0, mesh);
    l.getDependNode(1, ref);
    MPoint p;
    MFnMesh(mesh).getPoint(1, p);
    EXPECT_EQ(p, MPoint(0.5, 0.5, -0.5));
    MFnMesh(ref).getPoint(1, p);
    EXPECT_EQ(p, MPoint(10.5, 0.5, -0.5));
    MObject types;
    MFnDependencyNode(mesh).findPlug("qkft", true).getValue(types);
    EXPECT_EQ(MFnDoubleArrayData(types).array().length(), 6u);
    EXPECT_EQ(MFnDoubleArrayData(types).array()[1], 1.0);
    EXPECT_TRUE(MFnDependencyNode(ref).findPlug("qkft", true).isNull());
}

TEST_F(KeyDebris, KeysEachFrameWhenThePlaybackNodeShowsIt)
{
    struct Case {
        double stretch, start, step;
        std::vector<double> times;
    };
    const Case cases[] = {{1.0, 1.0, 1.0, {1, 2, 3, 4}},
                          {2.0, 1.0, 1.0, {0.5, 1.0, 1.5, 2.0}},
                          {1.0, 1.0, 2.0, {2, 4, 6, 8}},
                          {0.5, 0.0, 1.0, {0, 2, 4, 6}}};
    for (const Case& c : cases) {
        ok("file -f -new");
        keyScene(debrisFile(twoCubes()));
        ok("setAttr emit.TimeStretch " + std::to_string(c.stretch));
        ok("setAttr emit.PlayBackStart " + std::to_string(c.start));
        ok("playbackOptions -by " + std::to_string(c.step));
        ok("quarbhook -keydebris");
        // Visibility and motion keys share one time per frame.
        EXPECT_EQ(keyTimes("Primary1_visibility"), c.times) << c.stretch << " " << c.start << " " << c.step;
        EXPECT_EQ(keyTimes("Primary1_rotateX"), c.times);
        ok("playbackOptions -by 1");
    }
}

TEST_F(KeyDebris, TranslateKeysAreInUiUnitsAndPlaceThePieceInCentimetres)
{
    keyScene(debrisFile(twoCubes()));
    ok("currentUnit -l m");
    ok("quarbhook -keydebris");
    EXPECT_EQ(keyValues("Primary1_translateY"), (std::vector<double>{0, 0.02, 0.04, 0.06}));
    ok("currentTime 3");
    MSelectionList l;
    l.add("Primary1");
    MDagPath p;
    l.getDagPath(0, p);
    EXPECT_NEAR(MTransformationMatrix(p.inclusiveMatrix()).getTranslation(MSpace::kWorld).y, 4.0, 1e-9);
    ok("currentUnit -l cm");
}

TEST_F(KeyDebris, RotationsStayContinuousAcrossTheHalfTurn)
{
    DebrisRecording r;
    r.addCube(0);
    const float angles[] = {3.0f, 3.1f, -3.1f, -3.0f};
    for (float a : angles) {
        DebrisFrame f;
        f.add({0, 0, 0}, {0, 0, a});
        r.frames.push_back(f);
    }
    keyScene(debrisFile(r));
    ok("quarbhook -keydebris");
    const std::vector<double> z = keyValues("Primary1_rotateZ");
    ASSERT_EQ(z.size(), 4u);
    EXPECT_NEAR(z[2], 2 * M_PI - 3.1, 1e-5);
    EXPECT_NEAR(z[3], 2 * M_PI - 3.0, 1e-5);
}

TEST_F(KeyDebris, LongRecordingsKeyEveryFrameWithOneRotationHistoryPerPiece)
{
    // 75 frames: a piece spinning a fifth of a radian a frame about z (recorded wrapped into
    // (-pi, pi]) and a second one born at frame 40 rising a unit a frame. The keys run on
    // through the whole recording: every frame keyed once, the rotation unwrapped across every
    // half turn, the late piece hidden until it is born.
    constexpr int kFrames = 75;
    DebrisRecording r;
    r.addCube(0);
    r.addCube(1, 0, 40.0);
    for (int k = 0; k < kFrames; ++k) {
        DebrisFrame f;
        const float turned = 0.2f * k;
        f.add({0, 0, 0}, {0, 0, std::atan2(std::sin(turned), std::cos(turned))});
        f.add({0, float(k), 0}, {0, 0, 0});
        r.frames.push_back(f);
    }
    keyScene(debrisFile(r));
    ok("quarbhook -keydebris");
    const std::vector<double> z = keyValues("Primary1_rotateZ");
    const std::vector<double> y = keyValues("Primary2_translateY");
    const std::vector<double> seen = keyValues("Primary2_visibility");
    ASSERT_EQ(z.size(), std::size_t(kFrames));
    ASSERT_EQ(y.size(), std::size_t(kFrames - 40));
    ASSERT_EQ(seen.size(), std::size_t(kFrames));
    EXPECT_EQ(keyTimes("Primary1_rotateZ").back(), double(kFrames));
    for (int k = 0; k < kFrames; ++k) {
        EXPECT_NEAR(z[std::size_t(k)], 0.2 * k, 1e-4) << k;
        EXPECT_EQ(seen[std::size_t(k)], k < 40 ? 0.0 : 1.0) << k;
        if (k >= 40) {
            EXPECT_EQ(y[std::size_t(k - 40)], double(k)) << k;
        }
    }
}

TEST_F(KeyDebris, AnEmitterWithoutPiecesGetsFourEmptyGroups)
{
    DebrisRecording r;
    r.frames.resize(2);
    keyScene(debrisFile(r));
    ok("quarbhook -keydebris");
    for (const char* g : {"PrimaryGroup1", "SecondaryGroup1", "RefPrimaryGroup1", "RefSecondaryGroup1"}) {
        EXPECT_TRUE(exists(g)) << g;
        EXPECT_EQ(children(g).size(), 0u) << g;
    }
    EXPECT_EQ(ofType("animCurveTU").size(), 0u);
}

TEST_F(KeyDebris, SubMeshesSplitTheFacesByType)
{
    DebrisRecording r;
    r.addCube(0, 0, 0.0, {0, 1, -2, 0, 3, 1});
    r.frames.resize(1);
    r.frames[0].add({0, 0, 0});
    struct Case {
        int subMeshes;
        std::vector<int> faces; // per sub-mesh
    };
    const Case cases[] = {{1, {6}}, {2, {2, 4}}, {3, {2, 2, 2}}};
    for (const Case& c : cases) {
        ok("file -f -new");
        keyScene(debrisFile(r));
        for (int k = 0; k < c.subMeshes; ++k) {
            ok("createNode mesh -n out" + std::to_string(k));
            ok("connectAttr emit.OutSubMesh[" + std::to_string(k) + "] out" + std::to_string(k) + ".inMesh");
        }
        const std::string out = stdoutOf("quarbhook -keydebris");
        EXPECT_NE(out.find("SubShader" + std::to_string(c.subMeshes - 1) + ": \n"), std::string::npos) << out;
        const std::vector<MObject> group = children("debrisT|PrimaryGroup1");
        ASSERT_EQ(group.size(), 1u);
        const std::vector<MObject> shapes = children(std::string(MFnDagNode(group[0]).fullPathName().asChar()),
                                                     MFn::kMesh);
        ASSERT_EQ(shapes.size(), c.faces.size());
        for (std::size_t k = 0; k < shapes.size(); ++k)
            EXPECT_EQ(MFnMesh(shapes[k]).numPolygons(), c.faces[k]) << c.subMeshes << " sub-mesh " << k;
    }
}

TEST_F(KeyDebris, RefusesBlocksThatDoNotHoldUpAndBuildsNothing)
{
    std::int64_t block = 0;
    const RecordBytes good = debrisFile(twoCubes(), &block);
    const std::size_t at = static_cast<std::size_t>(block);
    struct Case {
        const char* what;
        std::function<void(RecordBytes&)> damage;
        std::string message;
    };
    const Case cases[] = {
        {"other file", [at](RecordBytes& b) { b.patch(at, std::int32_t(7)); }, "Bad File ID \n"},
        {"other node type", [at](RecordBytes& b) { b.patch(at + 4, std::int32_t(0x1073AC)); },
         "Bad Node Type \n1078192 --- File: 1078188\n"},
        {"negative piece count", [at](RecordBytes& b) { b.patch(at + 16, std::int32_t(-2)); }, "negative count"},
        {"huge frame count", [at](RecordBytes& b) { b.patch(at + 8, std::int32_t(0x7fffffff)); },
         "longer than the record file"},
        {"vertex outside its piece", [at](RecordBytes& b) {
             // First connect of the block: after the header, frame table and per-piece lists.
             b.patch(at + 44 + 8 * 4 + 2 * (4 + 4 + 8 + 4 + 4 + 12) + 12 * 4 * 2, std::int32_t(8));
         }, "outside its piece"},
        {"frame without a born piece", [](RecordBytes& b) { b.patch(536 + 2 * 60, std::int32_t(1)); }, // frame 2: n = 1
         "frame 2 does not hold every piece"},
        // The frame table (at the block's 44th byte; frame k at 536 + 60 k) may not send two
        // frames to the same bytes, nor go back.
        {"frames sharing bytes", [at](RecordBytes& b) { b.patch(at + 44 + 8 * 1, std::int64_t(536)); },
         "frame 1 starts inside the frame before it"},
        {"frames out of order", [at](RecordBytes& b) { b.patch(at + 44 + 8 * 2, std::int64_t(536 + 60 + 30)); },
         "frame 2 starts inside the frame before it"},
    };
    for (const Case& c : cases) {
        ok("file -f -new");
        RecordBytes bad = good;
        c.damage(bad);
        keyScene(bad);
        const std::string out = stdoutOf("quarbhook -keydebris");
        EXPECT_NE(out.find(c.message), std::string::npos) << c.what << ": " << out;
        EXPECT_FALSE(exists("PrimaryGroup1")) << c.what;
        EXPECT_EQ(ofType("animCurveTU").size(), 0u) << c.what;
    }
    // Block offsets outside the file, whoever feeds them.
    for (const char* offset : {"1000000", "-8"}) {
        ok("file -f -new");
        keyScene(good);
        ok("createNode transform -n feed");
        ok("addAttr -ln idx -at long feed");
        ok(std::string("setAttr feed.idx ") + offset);
        ok("connectAttr -f feed.idx emit.RecordIndex");
        EXPECT_NE(stdoutOf("quarbhook -keydebris").find("Bad File Index \n"), std::string::npos) << offset;
        EXPECT_FALSE(exists("PrimaryGroup1"));
    }
    // A time stretch that cannot place frames.
    ok("file -f -new");
    keyScene(good);
    ok("setAttr emit.TimeStretch 0");
    EXPECT_NE(stdoutOf("quarbhook -keydebris").find("TimeStretch"), std::string::npos);
    EXPECT_FALSE(exists("PrimaryGroup1"));
}

// A take whose writer was killed before it wrote its blocks leaves the header's slots at 0: the
// command fails with one error naming the emitter and builds nothing, also for an emitter with a
// good block selected before it.
TEST_F(KeyDebris, ATakeNotFinishedIsRefusedBeforeAnythingIsBuilt)
{
    RecordBytes killed = debrisFile(twoCubes());
    killed.patch(528, std::int64_t(0));
    struct Case {
        const char* what;
        bool besideAFinishedOne;
        const char* node;
    };
    for (const Case& c : {Case{"killed writer", false, "emit"}, Case{"beside a finished take", true, "emit2"}}) {
        ok("file -f -new");
        keyScene(c.besideAFinishedOne ? debrisFile(twoCubes()) : killed);
        if (c.besideAFinishedOne) {
            playing("qdh2", "killed", killed);
            emitter("emit2", "debrisT2", "qdh2");
            ok("select -r emit emit2");
        }
        const std::vector<std::string> before = sceneState();
        const std::string said = refused("quarbhook -keydebris");
        // One error from the command; the interpreter adds its own line that the command failed.
        EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 2) << c.what << ": " << said;
        EXPECT_NE(said.find("quarbhook: command failed\n"), std::string::npos) << c.what << ": " << said;
        EXPECT_NE(said.find("-keydebris"), std::string::npos) << c.what << ": " << said;
        EXPECT_NE(said.find(std::string(c.node) + " plays a take that was not finished"), std::string::npos)
            << c.what << ": " << said;
        EXPECT_EQ(stateChanges(before), "") << c.what;
        EXPECT_FALSE(exists("PrimaryGroup1")) << c.what;
        EXPECT_EQ(ofType("animCurveTU").size(), 0u) << c.what;
    }
}

// A piece whose birth lies past the last recorded frame is never shown: it gets its transform,
// mesh and curves, but no key, and costs nothing per frame.
TEST_F(KeyDebris, APieceNeverBornGetsNoKeys)
{
    DebrisRecording r = twoCubes();
    r.births[1] = 4.0; // four frames: 0 to 3
    r.addCube(2, 0, HUGE_VAL);
    for (DebrisFrame& f : r.frames)
        f.add({0, 0, 0});
    keyScene(debrisFile(r));
    stdoutOf("quarbhook -keydebris");
    EXPECT_EQ(keyValues("Primary1_visibility"), (std::vector<double>{1, 1, 1, 0}));
    for (const char* piece : {"Secondary1", "Primary2"}) {
        EXPECT_TRUE(exists(piece)) << piece;
        for (const char* suffix : {"_visibility", "_translateX", "_rotateZ"})
            EXPECT_EQ(curve(std::string(piece) + suffix).numKeys(), 0u) << piece << suffix;
        for (const char* time : {"1", "4"}) {
            ok(std::string("currentTime ") + time);
            EXPECT_EQ(ok(std::string("getAttr ") + piece + ".visibility"), "0") << piece << " at " << time;
        }
    }
}

// Keys are counted before anything is built: pieces born in the last of 3000 empty frames each
// take a visibility key in every frame, and six transform keys in the last.
TEST_F(KeyDebris, AnEmitterPastTheKeyLimitIsRefusedBeforeAnythingIsBuilt)
{
    const int pieces = 2000, frames = 3000;
    DebrisRecording r;
    for (int i = 0; i < pieces; ++i)
        r.addBarePiece(i, frames - 1);
    r.frames.resize(frames);
    for (int i = 0; i < pieces; ++i)
        r.frames.back().add({0, 0, 0});
    const RecordBytes file = debrisFile(r);
    EXPECT_LT(file.data.size(), 200000u);
    keyScene(file);
    const std::string out = stdoutOf("quarbhook -keydebris");
    const std::int64_t keys = std::int64_t(pieces) * (frames + 6);
    EXPECT_NE(out.find("emit - keying its recording would make " + std::to_string(keys) + " keys, more than the " +
                       std::to_string(kx::commands::kMaxKeysPerNode)),
              std::string::npos)
        << out.substr(0, 400);
    EXPECT_FALSE(exists("PrimaryGroup1"));
    EXPECT_EQ(ofType("animCurveTU").size(), 0u);
}

TEST_F(KeyDebris, SkipsEmittersNotPlayingAndKeysEachEmitterOnce)
{
    keyScene(debrisFile(twoCubes()));
    ok("setAttr qdh.RecordFlag 0");
    ok("currentTime 2");
    messages.clear();
    EXPECT_EQ(stdoutOf("quarbhook -keydebris"), "");
    EXPECT_NE(messages.find("emit plays back no recording"), std::string::npos) << messages;
    EXPECT_FALSE(exists("PrimaryGroup1"));
    // A selection that leads to no emitter at all (a node beside the effect) is said and fails.
    ok("createNode transform -n bystander");
    ok("select -r bystander");
    EXPECT_NE(refused("quarbhook -keydebris").find("-keydebris needs a layer made by quarbhook -newquarb"),
              std::string::npos)
        << errors;

    ok("setAttr qdh.RecordFlag 2");
    ok("currentTime 1");
    ok("createNode mesh -n layer0 -p debrisT");
    ok("connectAttr emit.OutMesh[0] layer0.inMesh");
    ok("select -r emit debrisT emit"); // the emitter itself, and the mesh the walk starts from
    ok("quarbhook -keydebris");
    EXPECT_TRUE(exists("PrimaryGroup1"));
    EXPECT_FALSE(exists("PrimaryGroup2"));
}

TEST_F(KeyDebris, MeshesJoinTheirEmittersShadingEngineOnOneRunningCounter)
{
    // Two emitters of one record file; the first shows its debris through a mesh in sg1 (which
    // already holds a member at element 2), the second has no shaded output and joins no set.
    playing("qdh", "debris", debrisFile(twoCubes()));
    emitter("emitA", "debrisA", "qdh");
    emitter("emitB", "debrisB", "qdh");
    ok("createNode shadingEngine -n sg1");
    ok("createNode mesh -n shownA -p debrisA");
    ok("connectAttr emitA.OutMesh[0] shownA.inMesh");
    ok("connectAttr shownA.instObjGroups[0] sg1.dagSetMembers[2]");
    ok("select -r emitA emitB");
    ok("quarbhook -keydebris");
    // Members 1 and 3 (2 was taken): the counter skips a connected element.
    EXPECT_EQ(source("sg1.dagSetMembers[1]"), "PrimaryShape1.instObjGroups[0]");
    EXPECT_EQ(source("sg1.dagSetMembers[3]"), "SecondaryShape1.instObjGroups[0]");
    EXPECT_EQ(list("listConnections -s 0 -d 1 PrimaryShape2.instObjGroups[0]").size(), 0u)
        << "an emitter without a shading engine joins no set";

    // A second run continues numbering after what is connected.
    ok("select -r emitA");
    ok("quarbhook -keydebris");
    EXPECT_EQ(source("sg1.dagSetMembers[4]"), "PrimaryShape3.instObjGroups[0]");
    EXPECT_EQ(source("sg1.dagSetMembers[5]"), "SecondaryShape3.instObjGroups[0]");
}

TEST_F(KeyDebris, AWalkThatMeetsASlabTurnsDownstreamFromIt)
{
    // A mesh fed by a Slab: its upstream walk meets the Slab and finds the emitter that the
    // Slab's debris reaches downstream, through the debris solver.
    keyScene(debrisFile(twoCubes()));
    ok("createNode Slab -n slab1");
    ok("createNode transform -n slabMesh");
    ok("createNode mesh -n slabMeshShape -p slabMesh");
    ok("connectAttr slab1.OutMesh slabMeshShape.inMesh");
    ok("createNode DebrisSolver -n solver1");
    ok("connectAttr slab1.NewDebris solver1.NewDebris[0]");
    ok("connectAttr solver1.BakeInfo emit.BakeInfo");
    ok("select -r slabMesh");
    ok("quarbhook -keydebris");
    EXPECT_TRUE(exists("debrisT|PrimaryGroup1|Primary1"));
}

TEST_F(KeyDebris, FacesOfTypeOneOrLessTakeTheRecordedNormals)
{
    // Vertex 0 is a top corner: recorded normal (0, 1, 0); Maya's own is the corner's diagonal.
    const double diagonal = 1.0 / std::sqrt(3.0);
    struct Case {
        const char* what;
        std::array<int, 6> types;
        bool zeroTopNormals;
        MVector expected;
    };
    const Case cases[] = {
        {"top of type 0", {0, 1, 2, 2, 2, 2}, false, MVector(0, 1, 0)},
        {"every face of type 2", {2, 2, 2, 2, 2, 2}, false, MVector(-diagonal, diagonal, -diagonal)},
        {"no recorded normal", {0, 1, 1, 1, 1, 1}, true, MVector(-diagonal, diagonal, -diagonal)},
    };
    for (const Case& c : cases) {
        ok("file -f -new");
        DebrisRecording r;
        r.addCube(0, 0, 0.0, c.types);
        if (c.zeroTopNormals)
            for (int v = 0; v < 4; ++v)
                r.normals[static_cast<std::size_t>(v)] = {0, 0, 0};
        r.frames.resize(1);
        r.frames[0].add({0, 0, 0});
        keyScene(debrisFile(r));
        ok("quarbhook -keydebris");
        for (const char* shape : {"PrimaryShape1", "RefPrimaryShape1"}) {
            MVector n;
            MFnMesh(node(shape)).getVertexNormal(0, n);
            EXPECT_NEAR((n - c.expected).length(), 0.0, 1e-5) << c.what << " " << shape;
        }
    }
}

TEST_F(KeyDebris, UndoTakesTheKeyedCopyAwayAndRedoBringsItBackKeyed)
{
    keyScene(debrisFile(twoCubes()));
    ok("quarbhook -keydebris");
    ok("undo");
    EXPECT_FALSE(exists("PrimaryGroup1"));
    EXPECT_FALSE(exists("Primary1_translateY"));
    EXPECT_FALSE(exists("PrimaryShape1")) << "the meshes go with their transforms";
    EXPECT_FALSE(exists("RefSecondaryShape1"));
    ok("redo");
    EXPECT_TRUE(exists("debrisT|PrimaryGroup1|Primary1|PrimaryShape1"));
    EXPECT_EQ(keyValues("Primary1_translateY"), (std::vector<double>{0, 2, 4, 6}));
    EXPECT_EQ(source("Primary1.translateY"), "Primary1_translateY.output");
    ok("currentTime 3");
    EXPECT_EQ(ok("getAttr Primary1.translateY"), "4");
}

} // namespace
