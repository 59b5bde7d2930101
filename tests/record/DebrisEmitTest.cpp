// The DebrisEmit node in a scene: live pieces from a hand-made bake, recording into the handler's
// file and playing it back with the time mapping, the finished meshes, sub-meshes and emission.
#include "RecordFixture.h"
#include "support/TextCount.h"
#include "support/EdgeFolds.h"

#include "foundation/PlaybackTime.h"
#include "record/DebrisEmit.h"

#include <maya/MFnArrayAttrsData.h>
#include <maya/MSelectionList.h>
#include <maya/MFnComponentListData.h>
#include <maya/MFnGeometryData.h>
#include <maya/MFnIntArrayData.h>
#include <maya/MFnSingleIndexedComponent.h>
#include <maya/MItMeshEdge.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <set>

namespace {

class DebrisEmitNode : public RecordScene {
protected:
    // Source, emitter and two layer meshes, wired as the set-up command wires them.
    void buildScene()
    {
        ok("playbackOptions -ast 1 -min 1");
        ok("createNode kxDebrisSource -n src");
        ok("connectAttr time1.outTime src.time");
        ok("createNode DebrisEmit -n emit");
        ok("connectAttr time1.outTime emit.currentTime");
        ok("connectAttr src.bake emit.BakeInfo");
        for (int k = 0; k < 2; ++k) {
            const std::string i = std::to_string(k);
            ok("createNode mesh -n layer" + i + "Shape");
            ok("connectAttr emit.OutMesh[" + i + "] layer" + i + "Shape.inMesh");
        }
    }
    void recordInto(const std::string& file)
    {
        handler("qdh", file);
        ok("connectAttr qdh.RecordInfo emit.RecordInfo");
        ok("connectAttr qdh.RecordIndex[0] emit.RecordIndex");
    }
    static MPointArray points(const std::string& meshPlug)
    {
        MPointArray p;
        MFnMesh(value(meshPlug)).getPoints(p);
        return p;
    }
    static MPoint centre(const std::string& meshPlug)
    {
        const MPointArray p = points(meshPlug);
        MPoint c(0, 0, 0);
        for (unsigned i = 0; i < p.length(); ++i)
            c += MVector(p[i]) / p.length();
        return c;
    }
    // Where the rising cube shows its first corner, (-0.5, 0.5, -0.5) from the centre, when its
    // centre is at height y: turned by kTurnPerUnit * y about z.
    static MPoint corner(double y)
    {
        const double a = kTurnPerUnit * y, x0 = -0.5, y0 = 0.5;
        return MPoint(x0 * std::cos(a) - y0 * std::sin(a), y + x0 * std::sin(a) + y0 * std::cos(a), -0.5);
    }
    // Moves piece `id` of the bake to height y.
    static void lift(int id, float y) { bake().positions[static_cast<unsigned>(id)].y = y; }
    // Records one cube rising one unit and turning kTurnPerUnit about z a frame over frames 1 to
    // 10 into `file`, finishes the take and opens it for playback; the bake is left empty, so what
    // shows comes from the file. The turn keeps the centre where it is, so a wrong turn shows only
    // on the corners: see corner().
    static constexpr double kTurnPerUnit = 0.1;
    void recordRisingCube(const std::string& file)
    {
        buildScene();
        recordInto(file);
        appendCube(bake(), 0, 0, MFloatVector());
        ok("setAttr qdh.RecordFlag 1");
        for (int t = 1; t <= 10; ++t) {
            lift(0, float(t));
            bake().rotations[0].z = float(kTurnPerUnit * t);
            ok("currentTime " + std::to_string(t));
        }
        ok("setAttr qdh.RecordFlag 2"); // finishes: the block is written in this pass
        ok("currentTime 11");
        ok("currentTime 12"); // opens the file for playback
    }
};

TEST_F(DebrisEmitNode, ShowsTheLivePiecesInTheMeshSpace)
{
    buildScene();
    appendCube(bake(), 0, 0, MFloatVector(1, 0, 0));
    appendCube(bake(), 1, 1, MFloatVector(0, 0, 4));
    ok("currentTime 1");
    EXPECT_EQ(MFnMesh(value("emit.OutMesh[0]")).numVertices(), 8);
    EXPECT_EQ(MFnMesh(value("emit.OutMesh[0]")).numPolygons(), 6);
    EXPECT_NEAR(centre("emit.OutMesh[1]").z, 4.0, 1e-5);

    ok("setAttr emit.DebrisMatrix -type \"matrix\" 1 0 0 0 0 1 0 0 0 0 1 0 0 2 0 1");
    lift(0, 5.0f);
    ok("currentTime 2");
    EXPECT_NEAR(centre("emit.OutMesh[0]").x, 1.0, 1e-5);
    EXPECT_NEAR(centre("emit.OutMesh[0]").y, 3.0, 1e-5) << "moved into the mesh's space";
}

TEST_F(DebrisEmitNode, RigidBodyPosesOverrideOnlySimulatedPieces)
{
    buildScene();
    appendCube(bake(), 0, 0, MFloatVector(1, 0, 0));
    appendCube(bake(), 1, 0, MFloatVector(2, 0, 0));
    ok("connectAttr src.solver emit.DebrisSolverInfo");
    DebrisSolverData& s = solver();
    s.pieceCount = 3;
    for (int i = 0; i < 3; ++i) {
        s.positions.append(MFloatVector(0, 10.0f + i, 0));
        s.rotations.append(MFloatVector());
    }
    s.pieceIndices.append(1);
    s.pieceIndices.append(0);
    s.pieceIndices.append(99); // stale: outside the bake
    s.simulated.append(1);
    s.simulated.append(0);
    s.simulated.append(1);
    ok("currentTime 1");
    EXPECT_EQ(bake().positions[1], MFloatVector(0, 10, 0)) << "written into the source's own object";
    EXPECT_EQ(bake().positions[0], MFloatVector(1, 0, 0));
    const MPointArray p = points("emit.OutMesh[0]");
    ASSERT_EQ(p.length(), 16u);
    EXPECT_NEAR(p[8].y, 10.5, 1e-5);
}

TEST_F(DebrisEmitNode, ActiveFlagFreesAndRebuildsTheState)
{
    buildScene();
    appendCube(bake(), 0, 0, MFloatVector());
    ok("currentTime 1");
    MObject node;
    MSelectionList list;
    list.add("emit");
    list.getDependNode(0, node);
    const DebrisEmit* emit = dynamic_cast<const DebrisEmit*>(MFnDependencyNode(node).userNode());
    ASSERT_NE(emit, nullptr);
    ASSERT_NE(emit->debrisState(), nullptr);
    ok("setAttr emit.ActiveFlag 0");
    ok("currentTime 2");
    EXPECT_EQ(emit->debrisState(), nullptr);
    ok("setAttr emit.ActiveFlag 1");
    ok("currentTime 3");
    ASSERT_NE(emit->debrisState(), nullptr);
    EXPECT_EQ(emit->debrisState()->pieceCount, 1u);
}

TEST_F(DebrisEmitNode, RecordsAndPlaysBackWithStretchAndBlur)
{
    recordRisingCube("debris");
    const std::vector<char> data = bytes(scratch / "debris.qrb");
    const std::int64_t block = at<std::int64_t>(data, 528);
    ASSERT_GT(block, 536);
    EXPECT_EQ(at<std::int32_t>(data, static_cast<std::size_t>(block) + 8), 10) << "ten frames";

    bake().clear(); // playback must not look at the live pieces
    struct Case {
        double time;
        int blur;
        double stretch;
        double y;
    };
    // Each case changes the time: the settings take effect at the next change of time. Frame f
    // holds the piece at height f + 1.
    // Blur off right after a blend whose frame is the nearest one: that frame, not the blend.
    // At 9.25 frame 8 goes a quarter of the way towards frame 9.
    const Case cases[] = {{1, 0, 1.0, 1.0},    {9.5, 0, 1.0, 10.0}, {10, 0, 1.0, 10.0}, {9.5, 1, 1.0, 9.5},
                          {10, 0, 1.0, 10.0},  {20, 1, 0.5, 10.0},  {21, 1, 0.5, 9.5},  {-3, 1, 1.0, 1.0},
                          {40, 1, 1.0, 10.0},  {9.25, 1, 1.0, 9.25}};
    for (const Case& c : cases) {
        ok("setAttr emit.MotionBlurFlag " + std::to_string(c.blur));
        ok("setAttr emit.TimeStretch " + std::to_string(c.stretch));
        ok("currentTime " + std::to_string(c.time));
        EXPECT_NEAR(centre("emit.OutMesh[0]").y, c.y, 1e-4) << "time " << c.time;
        EXPECT_NEAR((points("emit.OutMesh[0]")[0] - corner(c.y)).length(), 0.0, 1e-4) << "turn at time " << c.time;
    }
    // Layer 1 holds no piece: a placeholder far above, and a reference mesh of the same points.
    ok("createNode mesh -n ref1Shape");
    ok("connectAttr emit.RefMesh[1] ref1Shape.inMesh");
    ok("currentTime 5");
    const MPointArray placeholder = points("emit.OutMesh[1]");
    ASSERT_EQ(placeholder.length(), 4u);
    EXPECT_EQ(placeholder[0].y, 100000.0);
    EXPECT_EQ(points("emit.RefMesh[1]").length(), 4u);
}

// Recorded frame f holds the piece at height f + 1, so the recorded path is y = stretched time
// - PlayBackStart + 1. A TimeStretch of 3 puts the shutter frame up to a frame and a half from
// the stretched time; a blend whose weight passed 1 left that path. Every time, blended or not,
// shows the point of the path (held to the first and last frames).
TEST_F(DebrisEmitNode, BlendsStayBetweenTheTwoFramesAroundTheStretchedTime)
{
    recordRisingCube("stretch");
    bake().clear();
    ok("setAttr emit.MotionBlurFlag 1");
    ok("setAttr emit.TimeStretch 3");
    for (int shutter = 0; shutter < 3; ++shutter) {
        ok("setAttr emit.ShutterTiming " + std::to_string(shutter));
        for (int k = 0; k <= 25; ++k) {
            const double t = 0.95 + 0.1 * k;
            ok("currentTime " + std::to_string(t));
            const double path = std::min(10.0, std::max(1.0, 3.0 * t - 1.0 + 1.0));
            EXPECT_NEAR(centre("emit.OutMesh[0]").y, path, 1e-4) << "shutter " << shutter << " time " << t;
            EXPECT_NEAR((points("emit.OutMesh[0]")[0] - corner(path)).length(), 0.0, 1e-4)
                << "turn, shutter " << shutter << " time " << t;
        }
    }
}

// A piece that came loose in frame 1 is missing from frame 0: a blend towards frame 0 moves it
// from where frame 1 has it towards its centre, where it sat before (BlurDetachFrameFlag on),
// or leaves it as frame 1 has it (off).
TEST_F(DebrisEmitNode, APieceMissingFromTheNeighbourFrameBlursFromItsCentre)
{
    buildScene();
    recordInto("detach");
    appendCube(bake(), 0, 0, MFloatVector());
    ok("setAttr qdh.RecordFlag 1");
    ok("currentTime 1");
    appendCube(bake(), 1, 0, MFloatVector(3, 4, 0), 1.0);
    bake().pivots[1] = MFloatVector(3, 0, 0);
    ok("currentTime 2");
    ok("setAttr qdh.RecordFlag 2");
    ok("currentTime 3");
    ok("currentTime 4");
    bake().clear();
    // Time 1.75: shutter frame 2, so frame 1 blends towards frame 0 by 0.25.
    for (int detach = 1; detach >= 0; --detach) {
        ok("setAttr emit.BlurDetachFrameFlag " + std::to_string(detach));
        ok("currentTime 1.75");
        const MPointArray p = points("emit.OutMesh[0]");
        ASSERT_EQ(p.length(), 16u);
        MVector second;
        for (unsigned i = 8; i < 16; ++i)
            second += MVector(p[i]) / 8.0;
        const double expected = detach ? 4.0 + 0.25 * (0.0 - 4.0) : 4.0;
        EXPECT_NEAR(second.y, expected, 1e-5) << "BlurDetachFrameFlag " << detach;
        EXPECT_NEAR(second.x, 3.0, 1e-5);
        ok("currentTime 5");
    }
}

// A record file written byte by byte from the layout, every field holding a value of its own, so
// that two sections swapped in both writer and reader (values 1 and 2, points and reference
// points, positions and rotations) cannot go unnoticed: the node plays it back.
class HandMadeRecord {
public:
    template <typename T>
    void put(T v)
    {
        const char* p = reinterpret_cast<const char*>(&v);
        bytes.insert(bytes.end(), p, p + sizeof(T));
    }
    template <typename T>
    void putAll(std::initializer_list<T> values)
    {
        for (T v : values)
            put(v);
    }
    void putAt(std::size_t at, std::int64_t v) { std::memcpy(bytes.data() + at, &v, 8); }
    std::int64_t size() const { return static_cast<std::int64_t>(bytes.size()); }
    std::vector<char> bytes;
};

TEST_F(DebrisEmitNode, PlaysARecordFileBuiltByHandFromTheLayout)
{
    const std::int64_t stamp = 0x0000000712345678LL; // file id: its low 32 bits
    HandMadeRecord f;
    f.put(stamp);
    f.putAll<std::int32_t>({17, 0, 0});
    f.bytes.resize(520, 0);
    f.put<std::int32_t>(1);      // one slot
    f.put<std::int32_t>(0);      // for RecordIndex[0]
    f.put<std::int64_t>(0);      // its block offset, patched below
    // Two frames of two pieces: positions, rotations (Euler XYZ, radians), states.
    const float halfTurn = static_cast<float>(M_PI / 2);
    std::vector<std::int64_t> frames;
    frames.push_back(f.size());
    f.put<std::int32_t>(2);
    f.putAll<float>({10, 20, 30, 40, 50, 60});
    f.putAll<float>({0, 0, halfTurn, halfTurn, 0, 0});
    f.putAll<std::int32_t>({3, 5});
    frames.push_back(f.size());
    f.put<std::int32_t>(2);
    f.putAll<float>({-10, -20, -30, -40, -50, -60});
    f.putAll<float>({0, 0, 0, 0, 0, 0});
    f.putAll<std::int32_t>({7, 9});
    // The block: two triangles, piece 0 in layer 0 and piece 1 in layer 1.
    const std::int64_t blockAt = f.size();
    f.putAt(528, blockAt);
    f.putAll<std::int32_t>({static_cast<std::int32_t>(stamp), 0x1073B0, 2, 2, 2, 6, 2, 6, 6, 2, 6});
    f.putAll<std::int64_t>({frames[0], frames[1]});
    f.putAll<std::int32_t>({0, 1});         // layer index
    f.putAll<std::int32_t>({0, 1});         // piece id
    f.putAll<double>({0.0, 0.0});           // birth
    f.putAll<float>({1.25f, 3.75f});        // value 1
    f.putAll<float>({2.5f, 5.5f});          // value 2
    f.putAll<std::int32_t>({3, 3});         // points per piece
    f.putAll<std::int32_t>({1, 1});         // polygons per piece
    f.putAll<std::int32_t>({3, 3});         // UV values per piece
    f.putAll<std::int32_t>({3, 3});         // polygon vertex counts
    f.putAll<std::int32_t>({2, 3});         // face group ids
    f.putAll<std::int32_t>({0, 1, 2, 2, 1, 0});
    f.putAll<std::int32_t>({3, 3});         // UVs per polygon
    f.putAll<std::int32_t>({0, 1, 2, 0, 1, 2});
    f.putAll<float>({0.1f, 0.2f, 0.3f, 0.15f, 0.25f, 0.35f}); // U
    f.putAll<float>({0.6f, 0.7f, 0.8f, 0.65f, 0.75f, 0.85f}); // V
    f.putAll<float>({1, 0, 0, 0, 2, 0, 0, 0, 3, 4, 0, 0, 0, 5, 0, 0, 0, 6});           // points
    f.putAll<float>({11, 12, 13, 14, 15, 16, 17, 18, 19, 21, 22, 23, 24, 25, 26, 27, 28, 29}); // reference points
    f.putAll<float>({0, 0, 1, 0, 1, 0, 1, 0, 0, 0, 0, -1, 0, -1, 0, -1, 0, 0});       // normals
    f.putAll<float>({0.5f, 0.75f, 1.0f, 1.5f, 1.75f, 2.0f});                           // centres
    std::ofstream(scratch / "hand.qrb", std::ios::binary).write(f.bytes.data(), f.size());

    buildScene();
    recordInto("hand");
    ok("createNode mesh -n ref0Shape");
    ok("connectAttr emit.RefMesh[0] ref0Shape.inMesh");
    ok("setAttr emit.MotionBlurFlag 0");
    ok("setAttr qdh.RecordFlag 2");
    ok("currentTime 1"); // frame 0
    ok("currentTime 2"); // frame 1: the block is read by now
    ok("currentTime 1");

    struct Expected {
        const char* mesh;
        std::vector<MPoint> points;
    } expected[] = {
        // Frame 0: piece 0 turned a quarter about z, then moved by (10, 20, 30).
        {"emit.OutMesh[0]", {{10, 21, 30}, {8, 20, 30}, {10, 20, 33}}},
        // Piece 1 turned a quarter about x, then moved by (40, 50, 60).
        {"emit.OutMesh[1]", {{44, 50, 60}, {40, 50, 65}, {40, 44, 60}}},
        {"emit.RefMesh[0]", {{11, 12, 13}, {14, 15, 16}, {17, 18, 19}}},
    };
    for (const Expected& e : expected) {
        const MPointArray p = points(e.mesh);
        ASSERT_EQ(p.length(), e.points.size()) << e.mesh << "\n" << printed;
        for (unsigned i = 0; i < p.length(); ++i)
            EXPECT_NEAR((p[i] - e.points[i]).length(), 0.0, 1e-4) << e.mesh << " point " << i << ": " << p[i];
    }
    MFloatArray us, vs;
    MFnMesh(value("emit.OutMesh[1]")).getUVs(us, vs);
    ASSERT_EQ(us.length(), 3u);
    EXPECT_FLOAT_EQ(us[2], 0.35f);
    EXPECT_FLOAT_EQ(vs[0], 0.65f);

    MObject node;
    MSelectionList list;
    list.add("emit");
    list.getDependNode(0, node);
    const DebrisState& state = *dynamic_cast<const DebrisEmit*>(MFnDependencyNode(node).userNode())->debrisState();
    struct Piece {
        int layer;
        float value1, value2;
        MFloatVector centre, normal0;
        int group;
    } pieces[] = {{0, 1.25f, 2.5f, {0.5f, 0.75f, 1.0f}, {0, 0, 1}, 2}, {1, 3.75f, 5.5f, {1.5f, 1.75f, 2.0f}, {0, 0, -1}, 3}};
    for (const Piece& want : pieces) {
        ASSERT_EQ(state.layer(want.layer).pieces().size(), 1u);
        const LayerPiece& got = *state.layer(want.layer).pieces()[0];
        EXPECT_EQ(got.value1, want.value1) << "layer " << want.layer;
        EXPECT_EQ(got.value2, want.value2) << "layer " << want.layer;
        EXPECT_EQ(got.centre, want.centre) << "layer " << want.layer;
        EXPECT_EQ(got.pointNormals[0], want.normal0) << "layer " << want.layer;
        EXPECT_EQ(got.polygonGroups[0], want.group) << "layer " << want.layer;
    }
    EXPECT_EQ(state.pieceStates[0], 3);
    EXPECT_EQ(state.pieceStates[1], 5);

    ok("currentTime 2"); // frame 1: no turn
    const MPointArray p = points("emit.OutMesh[0]");
    ASSERT_EQ(p.length(), 3u);
    EXPECT_NEAR((p[1] - MPoint(-10, -18, -30)).length(), 0.0, 1e-4) << p[1];
    EXPECT_EQ(state.pieceStates[1], 9);
}

TEST_F(DebrisEmitNode, PlaybackNeitherWritesNorMixesWithLivePieces)
{
    buildScene();
    recordInto("modes");
    appendCube(bake(), 0, 0, MFloatVector());
    ok("setAttr qdh.RecordFlag 1");
    for (int t = 1; t <= 3; ++t) {
        lift(0, float(t));
        ok("currentTime " + std::to_string(t));
    }
    ok("setAttr qdh.RecordFlag 2");
    ok("currentTime 4");
    ok("currentTime 5");
    const std::vector<char> before = bytes(scratch / "modes.qrb");

    // The write flag while playing: the file is open for reading and nothing is written.
    ok("setAttr qdh.RecordFlag 4");
    ok("currentTime 2");
    ok("setAttr qdh.RecordFlag 2");
    ok("currentTime 3");
    EXPECT_NEAR(centre("emit.OutMesh[0]").y, 3.0, 1e-5) << "still playing the recording";
    EXPECT_EQ(bytes(scratch / "modes.qrb"), before);

    // Back to live: the block's pieces give way to the source's, which has two now.
    bake().clear();
    appendCube(bake(), 0, 0, MFloatVector(0, 20, 0));
    appendCube(bake(), 1, 0, MFloatVector(0, 30, 0));
    ok("setAttr qdh.RecordFlag 0");
    ok("currentTime 6");
    EXPECT_EQ(MFnMesh(value("emit.OutMesh[0]")).numVertices(), 16);
    EXPECT_NEAR(centre("emit.OutMesh[0]").y, 25.0, 1e-5);
}

TEST_F(DebrisEmitNode, TheBlockOfAnotherFileIsRefusedAtEveryEvaluation)
{
    buildScene();
    recordInto("other");
    appendCube(bake(), 0, 0, MFloatVector());
    ok("setAttr qdh.RecordFlag 1");
    ok("currentTime 1");
    ok("currentTime 2");
    ok("setAttr qdh.RecordFlag 0");
    ok("currentTime 3");
    ok("currentTime 4");
    // Another stamp in the header: the block's id no longer matches the file's.
    {
        std::fstream f(scratch / "other.qrb", std::ios::binary | std::ios::in | std::ios::out);
        const std::int64_t stamp = 42;
        f.write(reinterpret_cast<const char*>(&stamp), 8);
    }
    ok("setAttr qdh.RecordFlag 2");
    std::string said;
    for (int t = 5; t <= 6; ++t) {
        ::testing::internal::CaptureStdout();
        ok("currentTime " + std::to_string(t));
        said += ::testing::internal::GetCapturedStdout();
        // Refused again at every evaluation, said once for the file.
        EXPECT_EQ(kxtest::occurrences(said, "emit - Bad File ID\n"), 1u) << t << ": " << said;
    }
}

TEST_F(DebrisEmitNode, RecordingWithoutAHeaderSlotNeverTouchesTheHeader)
{
    buildScene();
    handler("qdh", "noslot");
    ok("connectAttr qdh.RecordInfo emit.RecordInfo"); // RecordIndex left unconnected: 0
    appendCube(bake(), 0, 0, MFloatVector());
    ok("setAttr qdh.RecordFlag 1");
    const std::int32_t id = (ok("currentTime 1"), record("qdh").fileId);
    ok("currentTime 2");
    ::testing::internal::CaptureStdout();
    ok("setAttr qdh.RecordFlag 0");
    ok("currentTime 3");
    EXPECT_NE(::testing::internal::GetCapturedStdout().find("block not written"), std::string::npos);
    ok("currentTime 4");
    const std::vector<char> data = bytes(scratch / "noslot.qrb");
    EXPECT_EQ(at<std::int32_t>(data, 0), id) << "the header keeps its stamp";
    EXPECT_EQ(data.size(), 524u + 2 * (4 + 28)) << "two frames and no block";
}

TEST_F(DebrisEmitNode, FinishedMeshesCarryGroupsComponentsAndEdges)
{
    buildScene();
    appendCube(bake(), 0, 0, MFloatVector());
    ok("createNode groupId -n inner");
    ok("setAttr inner.groupId 7");
    ok("connectAttr inner.groupId emit.PolyGrpId[2]");
    ok("setAttr emit.PolyGrpId[0] 5"); // unconnected: no group
    ok("setAttr emit.OutputComponentsFlag 1");
    ok("setAttr emit.CompOuterSideFaceFlag 1");
    ok("setAttr emit.CompLowerBorderEdgeFlag 1");
    ok("currentTime 1");
    MObject mesh = value("emit.OutMesh[0]");
    MFnGeometryData groups(mesh);
    EXPECT_TRUE(groups.hasObjectGroup(7));
    EXPECT_FALSE(groups.hasObjectGroup(5));
    MIntArray faces;
    MFnSingleIndexedComponent(groups.objectGroupComponent(7)).getElements(faces);
    std::vector<int> got(&faces[0], &faces[0] + faces.length());
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, (std::vector<int>{2, 4})) << "the inner sides";

    MFnComponentListData faceList(value("emit.OutFaceComponent"));
    ASSERT_EQ(faceList.length(), 1u);
    MFnSingleIndexedComponent(faceList[0]).getElements(faces);
    got.assign(&faces[0], &faces[0] + faces.length());
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, (std::vector<int>{3, 5})) << "the outer sides only";

    MFnComponentListData edgeList(value("emit.OutEdgeComponent"));
    MIntArray edges;
    MFnSingleIndexedComponent(edgeList[0]).getElements(edges);
    std::set<int> borderEdges(&edges[0], &edges[0] + edges.length());
    std::set<int> lowerEdges;
    MFnMesh fnMesh(mesh);
    for (MItMeshEdge e(mesh); !e.isDone(); e.next()) {
        MIntArray f;
        e.getConnectedFaces(f);
        const bool lower = std::find(&f[0], &f[0] + f.length(), 1) != &f[0] + f.length();
        if (lower)
            lowerEdges.insert(e.index());
        // Every edge of a cube meets at 90 degrees: all hard at the default 30.
        EXPECT_FALSE(fnMesh.isEdgeSmooth(e.index()));
    }
    EXPECT_EQ(borderEdges, lowerEdges) << "the edges between the sides and the lower cap";
    MFnIntArrayData array(value("emit.OutFaceArray"));
    EXPECT_EQ(array.array().length(), 6u);

    // Upper border faces alone: every side face and the upper cap beside them, never the lower cap.
    ok("setAttr emit.CompOuterSideFaceFlag 0");
    ok("setAttr emit.CompLowerBorderEdgeFlag 0");
    ok("setAttr emit.CompUpperBorderFaceFlag 1");
    ok("currentTime 2");
    ok("currentTime 1");
    MFnComponentListData borderList(value("emit.OutFaceComponent"));
    ASSERT_EQ(borderList.length(), 1u);
    MFnSingleIndexedComponent(borderList[0]).getElements(faces);
    const std::set<int> border(&faces[0], &faces[0] + faces.length());
    EXPECT_EQ(border, (std::set<int>{0, 2, 3, 4, 5})) << "the sides and the upper cap";
}

// A setting that shapes the meshes shows as soon as it is set, live and in playback, also when
// the frame shown stays the same: no change of time is needed. Cube edges meet at 90 degrees:
// hard below a SmoothAngle of 90, smooth above; the caps take the pieces' normals (0, +-1, 0) while
// ControlNormalsFlag is on.
TEST_F(DebrisEmitNode, SettingsThatShapeTheMeshesShowAtOnce)
{
    buildScene();
    appendCube(bake(), 0, 0, MFloatVector());
    auto smoothEdges = [this] {
        MObject mesh = value("emit.OutMesh[0]");
        int smooth = 0;
        for (MItMeshEdge e(mesh); !e.isDone(); e.next())
            smooth += MFnMesh(mesh).isEdgeSmooth(e.index()) ? 1 : 0;
        return smooth;
    };
    auto capNormal = [this] {
        MVector n;
        MFnMesh(value("emit.OutMesh[0]")).getVertexNormal(0, n);
        return n;
    };
    auto expectLook = [&](const std::string& when) {
        ok("setAttr emit.SmoothAngle 120");
        EXPECT_EQ(smoothEdges(), 12) << when;
        ok("setAttr emit.SmoothAngle 30");
        EXPECT_EQ(smoothEdges(), 0) << when;
        ok("setAttr emit.SmoothEdgeFlag 0");
        EXPECT_EQ(smoothEdges(), 12) << when << ": a new mesh's edges are smooth";
        ok("setAttr emit.SmoothEdgeFlag 1");
        EXPECT_TRUE(capNormal().isEquivalent(MVector(0, 1, 0), 1e-6)) << when;
        ok("setAttr emit.ControlNormalsFlag 0");
        EXPECT_FALSE(capNormal().isEquivalent(MVector(0, 1, 0), 1e-3)) << when;
        ok("setAttr emit.ControlNormalsFlag 1");
        EXPECT_TRUE(capNormal().isEquivalent(MVector(0, 1, 0), 1e-6)) << when;
    };
    ok("currentTime 1");
    expectLook("live");
    // Live, the pieces are shown in the space of DebrisMatrix.
    ok("setAttr emit.DebrisMatrix -type \"matrix\" 1 0 0 0 0 1 0 0 0 0 1 0 0 2 0 1");
    EXPECT_NEAR(centre("emit.OutMesh[0]").y, -2.0, 1e-5);

    recordInto("look");
    ok("setAttr emit.DebrisMatrix -type \"matrix\" 1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1");
    ok("setAttr qdh.RecordFlag 1");
    for (int t = 1; t <= 8; ++t) {
        lift(0, float(t));
        ok("currentTime " + std::to_string(t));
    }
    ok("setAttr qdh.RecordFlag 2");
    ok("currentTime 9");
    ok("currentTime 3");
    bake().clear();
    // Nearest-frame playback keeps a frame it has shown; the look still changes.
    ok("setAttr emit.MotionBlurFlag 0");
    EXPECT_NEAR(centre("emit.OutMesh[0]").y, 3.0, 1e-5);
    expectLook("playing");
    // The timing picks another frame at the same time: frame f holds the piece at f + 1.
    struct Step {
        const char* set;
        double y;
    };
    const Step steps[] = {{"TimeStretch 2", 6.0},  // stretched time 6: frame 5
                          {"PlayBackStart 2", 5.0}, // frame 4
                          {"TimeStretch 1", 2.0},   // frame 1
                          {"PlayBackStart 1", 3.0}};
    for (const Step& step : steps) {
        ok(std::string("setAttr emit.") + step.set);
        EXPECT_NEAR(centre("emit.OutMesh[0]").y, step.y, 1e-5) << step.set;
    }
    ok("currentTime 3.25");
    EXPECT_NEAR(centre("emit.OutMesh[0]").y, 3.0, 1e-5);
    ok("setAttr emit.MotionBlurFlag 1"); // frame 2 a quarter of the way towards frame 3
    EXPECT_NEAR(centre("emit.OutMesh[0]").y, 3.25, 1e-5);
}

// A recording holds one frame per time: an evaluation that a setting causes at the time of the
// last recorded frame records that frame again instead of adding one.
TEST_F(DebrisEmitNode, ASettingChangedWhileRecordingAddsNoFrame)
{
    buildScene();
    recordInto("once");
    appendCube(bake(), 0, 0, MFloatVector());
    ok("setAttr qdh.RecordFlag 1");
    for (int t = 1; t <= 4; ++t) {
        lift(0, float(t));
        ok("currentTime " + std::to_string(t));
        EXPECT_NEAR(centre("emit.OutMesh[0]").y, t, 1e-5);
        if (t == 2) {
            lift(0, 20.0f);
            ok("setAttr emit.SmoothAngle 40");
            EXPECT_NEAR(centre("emit.OutMesh[0]").y, 20.0, 1e-5);
        }
    }
    ok("setAttr qdh.RecordFlag 2");
    ok("currentTime 5");
    ok("currentTime 6");
    const std::vector<char> data = bytes(scratch / "once.qrb");
    const std::int64_t block = at<std::int64_t>(data, 528);
    EXPECT_EQ(at<std::int32_t>(data, static_cast<std::size_t>(block) + 8), 4) << "four times, four frames";
    bake().clear();
    ok("setAttr emit.MotionBlurFlag 0");
    const double shown[] = {1.0, 20.0, 3.0, 4.0};
    for (int t = 1; t <= 4; ++t) {
        ok("currentTime " + std::to_string(t));
        EXPECT_NEAR(centre("emit.OutMesh[0]").y, shown[t - 1], 1e-5) << "time " << t;
    }
}

// A strip of three quads folded by 31 and then 29 more degrees along x = 1 and the next fold.
TEST_F(DebrisEmitNode, EdgesTurnHardAboveTheSmoothAngleAndAtBorders)
{
    buildScene();
    BakeData& b = bake();
    const double a1 = 31.0 * M_PI / 180.0, a2 = 60.0 * M_PI / 180.0;
    const MPoint p[8] = {{0, 0, 0},
                         {0, 0, 1},
                         {1, 0, 0},
                         {1, 0, 1},
                         {1 + std::cos(a1), std::sin(a1), 0},
                         {1 + std::cos(a1), std::sin(a1), 1},
                         {1 + std::cos(a1) + std::cos(a2), std::sin(a1) + std::sin(a2), 0},
                         {1 + std::cos(a1) + std::cos(a2), std::sin(a1) + std::sin(a2), 1}};
    for (const MPoint& q : p) {
        b.points.append(q);
        b.restPoints.append(q);
        b.normals.append(MVector());
    }
    const int quads[3][4] = {{0, 1, 3, 2}, {2, 3, 5, 4}, {4, 5, 7, 6}};
    for (const auto& q : quads) {
        b.polygonVertexCounts.append(4);
        b.faceTypes.append(0);
        b.uvFaceCounts.append(0);
        for (int v : q)
            b.polygonConnects.append(v);
    }
    b.positions.append(MFloatVector());
    b.rotations.append(MFloatVector());
    b.eventCounts.append(0);
    b.debrisTypes.append(0);
    b.pieceIds.append(0);
    b.birthTimes.append(0.0);
    b.pointCounts.append(8);
    b.polygonCounts.append(3);
    b.uvCounts.append(0);
    b.centreU.append(0.0f);
    b.centreV.append(0.0f);
    b.pivots.append(MFloatVector());
    b.pieceCount = 1;
    ok("currentTime 1");
    const EdgeFolds folds = EdgeFolds::of(value("emit.OutMesh[0]"));
    EXPECT_EQ(folds.hardFolds, 1) << "31 degrees";
    EXPECT_EQ(folds.smoothFolds, 1) << "29 degrees";
    EXPECT_EQ(folds.hardBorders, 8);

    ok("setAttr emit.SmoothEdgeFlag 0");
    ok("currentTime 2");
    MObject untouched = value("emit.OutMesh[0]");
    MFnMesh fnUntouched(untouched);
    for (MItMeshEdge e(untouched); !e.isDone(); e.next())
        EXPECT_TRUE(fnUntouched.isEdgeSmooth(e.index())) << "as mesh creation made it";
}

TEST_F(DebrisEmitNode, SubMeshesSplitLayerZeroByFaceGroup)
{
    buildScene();
    appendCube(bake(), 0, 0, MFloatVector());
    appendCube(bake(), 1, 1, MFloatVector(3, 0, 0)); // layer 1 never feeds a sub-mesh
    // Every face of this one a side: its groups, not the first piece's, sort it.
    appendCube(bake(), 2, 0, MFloatVector(0, 0, 3), 0.0, 0, kAllSides);
    for (int e = 0; e < 3; ++e) {
        const std::string i = std::to_string(e);
        ok("createNode mesh -n sub" + i + "Shape");
        ok("connectAttr emit.OutSubMesh[" + i + "] sub" + i + "Shape.inMesh");
    }
    ok("setAttr emit.SubBackOffsetU 2");
    ok("currentTime 1");
    const int expected[3][2] = {{1, 4}, {1, 4}, {4 + 6, 8 + 8}}; // polygons, vertices
    for (int e = 0; e < 3; ++e) {
        MFnMesh m(value("emit.OutSubMesh[" + std::to_string(e) + "]"));
        EXPECT_EQ(m.numPolygons(), expected[e][0]) << e;
        EXPECT_EQ(m.numVertices(), expected[e][1]) << e;
    }
    MFloatArray us, vs;
    MFnMesh(value("emit.OutSubMesh[1]")).getUVs(us, vs);
    ASSERT_EQ(us.length(), 4u);
    EXPECT_EQ(*std::min_element(&us[0], &us[0] + 4), 2.0f) << "the Back offset";
}

TEST_F(DebrisEmitNode, EmitsFromPlayedPiecesAsTheRateSays)
{
    // Whichever output is pulled first, the meshes or the particles, the emission is the same:
    // the set-up creates the particle shape first (it evaluates before the meshes), a user may
    // create it after the emitter.
    std::vector<std::vector<MVector>> firstParticles;
    for (const bool particleFirst : {true, false}) {
        SCOPED_TRACE(particleFirst ? "particle shape created first" : "particle shape created last");
        ok("file -f -new");
        bake().clear();
        if (particleFirst)
            ok("particle -n dust");
        buildScene();
        if (!particleFirst)
            ok("particle -n dust");
        ok("connectDynamic -em emit dust");
        recordInto(particleFirst ? "emission" : "emission_last");
        appendCube(bake(), 0, 0, MFloatVector());
        ok("setAttr qdh.RecordFlag 1");
        for (int t = 1; t <= 6; ++t)
            ok("currentTime " + std::to_string(t));
        ok("setAttr qdh.RecordFlag 2");
        ok("currentTime 7");
        ok("currentTime 8");
        ok("setAttr emit.DebrisEmitFlag 1");
        ok("setAttr emit.DebrisEmitRate 4"); // 4 / 24 x area 6 + 0.5: one particle per step

        auto play = [&]() {
            std::vector<int> counts;
            for (int t = 1; t <= 4; ++t) {
                ok("currentTime " + std::to_string(t));
                counts.push_back(std::stoi(ok("getAttr dustShape.count")));
            }
            return counts;
        };
        const std::vector<int> counts = play();
        EXPECT_EQ(counts, (std::vector<int>{0, 1, 2, 3})) << "nothing at the start, one per later step";
        MVectorArray first;
        {
            MFnArrayAttrsData d(value("emit.output[0]"));
            first = d.getVectorData("position");
        }
        play();
        MFnArrayAttrsData d(value("emit.output[0]"));
        const MVectorArray second = d.getVectorData("position");
        ASSERT_EQ(first.length(), 1u);
        ASSERT_EQ(second.length(), 1u);
        EXPECT_EQ(first[0], second[0]) << "the same seed gives the same particles";
        EXPECT_NEAR(std::fabs(second[0].x) <= 0.5 + 1e-6 && std::fabs(second[0].y) <= 0.5 + 1e-6, 1, 0)
            << "on the piece's surface";
        firstParticles.push_back({first[0]});
    }
    EXPECT_EQ(firstParticles[0], firstParticles[1]) << "the order of creation changes nothing";
}

// The emission settings as they reach the particles, on the rising cube: 1 unit and so 24 units
// a second upward, emitting 400 / 24 x area 6 = 100 particles a step until decay thins them. Frame
// J of the recording is J frames (J / 24 s) after the piece's birth. Each row is played twice
// with a rewind between and must give the same bits both times; rows that keep the count are
// compared particle by particle with the plain row (the draws are the same).
TEST_F(DebrisEmitNode, EmissionSettingsReachTheParticles)
{
    recordRisingCube("settings");
    ok("particle -n dust");
    ok("connectDynamic -em emit dust");
    ok("setAttr emit.DebrisEmitFlag 1");
    ok("setAttr emit.DebrisEmitRate 400");

    struct Row {
        const char* what;
        double minDistance, maxDistance, inherit, decayRate, decayRandom;
        // Particles of the steps to frames 1, 2 and 3, each between low and high.
        std::array<unsigned, 3> low, high;
    };
    const Row rows[] = {
        {"plain", 0, 0, 0, 0, 0, {100, 100, 100}, {100, 100, 100}},
        // Off the face by exactly the distance, along the face's unit normal.
        {"distance 1", 1, 1, 0, 0, 0, {100, 100, 100}, {100, 100, 100}},
        // The piece's velocity, 24 units a second, passed on whole.
        {"inherit 1", 0, 0, 1, 0, 0, {100, 100, 100}, {100, 100, 100}},
        // Lasting 0.1 s: 1 - (1/24) / 0.1 of the rate after one frame, 1 - (2/24) / 0.1 after two,
        // none after three.
        {"decay 0.1 s", 0, 0, 0, 0.1, 0, {58, 17, 0}, {58, 17, 0}},
        // Lasting 0.25 to 0.75 s, drawn once per piece at the start of the emission.
        {"decay 0.5 s, 0.5 random", 0, 0, 0, 0.5, 0.5, {83, 67, 50}, {94, 89, 83}},
    };
    struct Steps {
        std::vector<MVectorArray> positions, velocities;
    };
    auto play = [&](const Row& row) {
        ok("setAttr emit.minDistance " + std::to_string(row.minDistance));
        ok("setAttr emit.maxDistance " + std::to_string(row.maxDistance));
        ok("setAttr dustShape.inheritFactor " + std::to_string(row.inherit));
        ok("setAttr emit.DynamicDecayRate " + std::to_string(row.decayRate));
        ok("setAttr emit.DynamicDecayRandom " + std::to_string(row.decayRandom));
        Steps steps;
        for (int t = 1; t <= 4; ++t) {
            ok("currentTime " + std::to_string(t));
            ok("getAttr dustShape.count");
            if (t == 1)
                continue; // the start emits nothing
            MFnArrayAttrsData d(value("emit.output[0]"));
            steps.positions.push_back(d.getVectorData("position"));
            steps.velocities.push_back(d.getVectorData("velocity"));
        }
        return steps;
    };
    auto sameBits = [](const MVectorArray& a, const MVectorArray& b) {
        if (a.length() != b.length())
            return false;
        for (unsigned i = 0; i < a.length(); ++i)
            if (!(a[i] == b[i]))
                return false;
        return true;
    };

    Steps plain;
    std::vector<Steps> firstRun;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const Steps first = play(row);
        const Steps again = play(row); // rewound to the start and played once more
        firstRun.push_back(first);
        ASSERT_EQ(first.positions.size(), 3u);
        for (std::size_t k = 0; k < 3; ++k) {
            const unsigned n = first.positions[k].length();
            EXPECT_GE(n, row.low[k]) << "step " << k + 1;
            EXPECT_LE(n, row.high[k]) << "step " << k + 1;
            EXPECT_TRUE(sameBits(first.positions[k], again.positions[k])) << "rewound, step " << k + 1;
            EXPECT_TRUE(sameBits(first.velocities[k], again.velocities[k])) << "rewound, step " << k + 1;
        }
        if (&row == rows) {
            plain = first;
            continue;
        }
        if (row.low != rows[0].low || row.high != rows[0].high)
            continue;
        for (std::size_t k = 0; k < 3; ++k) {
            ASSERT_EQ(first.positions[k].length(), plain.positions[k].length());
            for (unsigned i = 0; i < first.positions[k].length(); ++i) {
                const MVector moved = first.positions[k][i] - plain.positions[k][i];
                const MVector faster = first.velocities[k][i] - plain.velocities[k][i];
                if (row.minDistance > 0) {
                    EXPECT_NEAR(moved.length(), row.minDistance, 1e-9) << "step " << k + 1 << " particle " << i;
                    EXPECT_NEAR(faster.length(), 0.0, 1e-9) << "step " << k + 1 << " particle " << i;
                } else {
                    // Launched with the piece's velocity and set back by one frame of it.
                    EXPECT_NEAR((faster - MVector(0, 24, 0)).length(), 0.0, 1e-9) << "step " << k + 1 << " particle " << i;
                    EXPECT_NEAR((moved - MVector(0, -1, 0)).length(), 0.0, 1e-9) << "step " << k + 1 << " particle " << i;
                }
            }
        }
    }

    // A second run in a new scene, after something else drew from the process's random numbers,
    // emits what the first did.
    ok("file -f -new");
    bake().clear();
    recordRisingCube("settings_again");
    ok("particle -n dust");
    ok("connectDynamic -em emit dust");
    ok("setAttr emit.DebrisEmitFlag 1");
    ok("setAttr emit.DebrisEmitRate 400");
    drand48();
    for (std::size_t r = 0; r < std::size(rows); ++r) {
        SCOPED_TRACE(rows[r].what);
        const Steps second = play(rows[r]);
        for (std::size_t k = 0; k < 3; ++k) {
            EXPECT_TRUE(sameBits(firstRun[r].positions[k], second.positions[k])) << "second run, step " << k + 1;
            EXPECT_TRUE(sameBits(firstRun[r].velocities[k], second.velocities[k])) << "second run, step " << k + 1;
        }
    }
}

// A PlayBackStart or TimeStretch that puts the time beyond counting frames from the start
// cannot weigh a blend: the nearest frame is shown unblended, and the node says so once.
TEST_F(DebrisEmitNode, ATimeTooFarFromPlayBackStartShowsTheNearestFrameUnblended)
{
    recordRisingCube("far");
    bake().clear();
    ok("setAttr emit.MotionBlurFlag 1");

    struct Case {
        const char* what;
        const char* start;
        const char* stretch;
    };
    // Frame f holds the piece at height f + 1: far past the start is the last frame, 9.
    const Case cases[] = {{"start far before", "-1e308", "1"}, {"stretch beyond counting", "1", "1e300"}};
    for (const Case& c : cases) {
        ok(std::string("setAttr emit.PlayBackStart ") + c.start);
        ok(std::string("setAttr emit.TimeStretch ") + c.stretch);
        std::vector<double> heights;
        ::testing::internal::CaptureStdout();
        for (double t : {20.5, 21.5, 22.5}) {
            ok("currentTime " + std::to_string(t));
            heights.push_back(centre("emit.OutMesh[0]").y);
        }
        const std::string out = ::testing::internal::GetCapturedStdout();
        EXPECT_EQ(points("emit.OutMesh[0]").length(), 8u) << c.what;
        for (double y : heights)
            EXPECT_NEAR(y, 10.0, 1e-4) << c.what;
        const std::string said = "ERROR: emit - the time lies too far from PlayBackStart to blend frames";
        if (&c == cases) {
            const std::size_t first = out.find(said);
            EXPECT_NE(first, std::string::npos) << out;
            EXPECT_EQ(out.find(said, first + 1), std::string::npos) << "said once: " << out;
        }
    }
}

TEST(PlaybackTimeReach, TimesBeyondCountingFramesAreNotBlended)
{
    struct Case {
        double time, stretch, start;
        int frame;
    };
    const Case cases[] = {{9.5, 1.0, -1e308, 19}, {9.5, 1e300, 1.0, 19}, {9.5, 1.0, 1e308, 0},
                          {9.5, 1.0, NAN, 0},     {9.5, 1.0, 1.0, 9}};
    for (const Case& c : cases) {
        const PlaybackTime p = PlaybackTime::map(c.time, 1.0, c.stretch, c.start, 0, true);
        const PlaybackTime::Blend b = p.blendFrames(c.start, 20);
        const bool far = c.start != 1.0 || c.stretch != 1.0;
        EXPECT_EQ(b.outOfReach, far) << c.start << " " << c.stretch;
        EXPECT_TRUE(std::isfinite(b.weight)) << c.start << " " << c.stretch;
        EXPECT_EQ(b.frame, c.frame) << c.start << " " << c.stretch;
        if (far) {
            EXPECT_EQ(b.neighbour, b.frame);
            EXPECT_EQ(b.weight, 0.0);
        }
    }
}

} // namespace
