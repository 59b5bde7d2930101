// The DamageObject node in a scene: its attributes, recording a damaged mesh into the handler's
// file, playing it back nearest and blended, passing the live mesh through, and what it does with
// record files that are not its own.
#include "DamageScene.h"
#include "support/EdgeFolds.h"

#include <maya/MFnAttribute.h>
#include <maya/MFnComponentListData.h>
#include <maya/MFnDoubleArrayData.h>
#include <maya/MFnGeometryData.h>
#include <maya/MFnIntArrayData.h>
#include <maya/MFnSingleIndexedComponent.h>

#include <cmath>
#include <fstream>
#include <set>

namespace {

class DamageObjectNode : public DamageScene {
protected:
    static int componentCount(const std::string& listPlug)
    {
        MFnComponentListData list(value(listPlug));
        int n = 0;
        for (unsigned i = 0; i < list.length(); ++i)
            n += MFnSingleIndexedComponent(list[i]).elementCount();
        return n;
    }
    static bool dirty(const std::string& path) { return kx::dg::Graph::instance().cellOf(plug(path), false)->dirty; }
    // Overwrites `bytes` at `offset` of the file.
    void patch(const std::string& file, std::int64_t offset, const void* data, std::size_t bytes)
    {
        std::fstream f(scratch / file, std::ios::binary | std::ios::in | std::ios::out);
        f.seekp(offset);
        f.write(static_cast<const char*>(data), static_cast<std::streamsize>(bytes));
    }
};

TEST_F(DamageObjectNode, NewNodeHasTheDocumentedDefaultsAndFlags)
{
    ok("createNode DamageObject -n dmg");
    const std::pair<const char*, double> defaults[] = {
        {"ActiveFlag", 1},        {"BorderFlag", 1},         {"MotionBlurFlag", 1},   {"SmoothEdgeFlag", 1},
        {"ControlNormalsFlag", 1}, {"SubMeshFlag", 1},       {"OutputComponentsFlag", 0},
        {"CompUpperBorderEdgeFlag", 0}, {"SmoothAngle", 30}, {"TimeStretch", 1},      {"PlayBackStart", 1},
        {"ShutterTiming", 0},     {"SubOutSideOffsetV", 0},
    };
    for (const auto& [name, expected] : defaults)
        EXPECT_EQ(std::stod(ok(std::string("getAttr dmg.") + name)), expected) << name;

    std::set<std::string> keyable, hidden;
    const MObject node = plug("dmg.ActiveFlag").node();
    MFnDependencyNode nodeFn(node);
    for (unsigned i = 0; i < nodeFn.attributeCount(); ++i) {
        MFnAttribute a(nodeFn.attribute(i));
        if (a.name() == "nodeState" || a.name() == "message") // every node's own
            continue;
        if (a.isKeyable())
            keyable.insert(a.name().asChar());
        if (a.isHidden())
            hidden.insert(a.name().asChar());
    }
    EXPECT_EQ(keyable.size(), 24u) << ::testing::PrintToString(keyable);
    for (const char* notKeyable : {"ActiveFlag", "ShutterTiming", "SubMeshFlag", "PolyGrpId"})
        EXPECT_EQ(keyable.count(notKeyable), 0u) << notKeyable;
    EXPECT_EQ(hidden, (std::set<std::string>{"BakeInfo", "RecordIndex", "RecordInfo"}));
    // A soft range only: values beyond it are taken; SmoothAngle has a hard minimum of 0.
    ok("setAttr dmg.SmoothAngle 200");
    ok("setAttr dmg.TimeStretch 5");
    EXPECT_EQ(ok("getAttr dmg.SmoothAngle"), "200");
    EXPECT_EQ(ok("getAttr dmg.TimeStretch"), "5");
}

// An input dirties the outputs it shapes, so that a change shows at once: the timing and
// BorderFlag every output, the smoothing and normals the two meshes, the sub-mesh settings the
// sub-meshes. DamageMatrix, which the node only keeps, dirties none.
TEST_F(DamageObjectNode, InputsDirtyTheOutputsTheyShape)
{
    buildScene();
    ok("createNode mesh -n subShape");
    ok("connectAttr dmg.OutSubMesh[0] subShape.inMesh");
    ok("currentTime 2");
    const std::string outputs = "dmg.OutMesh dmg.RefMesh dmg.OutSubMesh[0] dmg.OutTranslation dmg.OutFaceComponent "
                                "dmg.OutEdgeComponent";
    struct Case {
        const char* set;
        bool mesh, subMesh, translation;
    };
    const Case cases[] = {{"TimeStretch 2", true, true, true},     {"PlayBackStart 3", true, true, true},
                          {"MotionBlurFlag 0", true, true, true},  {"ShutterTiming 1", true, true, true},
                          {"BorderFlag 0", true, true, true},      {"SmoothAngle 10", true, false, false},
                          {"SmoothEdgeFlag 0", true, false, false}, {"ControlNormalsFlag 0", true, false, false},
                          {"SubFrontOffsetU 1", false, true, false}, {"SubMeshFlag 0", false, true, false},
                          {"DamageMatrix -type \"matrix\" 1 0 0 0 0 1 0 0 0 0 1 0 5 0 0 1", false, false, false}};
    for (const Case& c : cases) {
        ok("dgeval " + outputs);
        ok(std::string("setAttr dmg.") + c.set);
        EXPECT_EQ(dirty("dmg.OutMesh"), c.mesh) << c.set;
        EXPECT_EQ(dirty("dmg.RefMesh"), c.mesh) << c.set;
        EXPECT_EQ(dirty("dmg.OutSubMesh[0]"), c.subMesh) << c.set;
        EXPECT_EQ(dirty("dmg.OutTranslation"), c.translation) << c.set;
    }
    ok("dgeval " + outputs);
    ok("setAttr dmg.CompUpperFaceFlag 1");
    EXPECT_TRUE(dirty("dmg.OutMesh"));
    EXPECT_TRUE(dirty("dmg.OutFaceComponent"));
    EXPECT_FALSE(dirty("dmg.OutEdgeComponent"));
    ok("dgeval dmg.OutMesh");
    ok("setAttr dmg.PolyGrpId[0] 3");
    EXPECT_TRUE(dirty("dmg.OutMesh"));
    EXPECT_FALSE(dirty("dmg.RefMesh"));
}

TEST_F(DamageObjectNode, InactiveNodeLeavesItsOutputsUnset)
{
    buildScene();
    ok("setAttr dmg.ActiveFlag 0");
    ok("currentTime 3");
    ok("dgeval dmg.OutMesh dmg.RefMesh");
    EXPECT_TRUE(value("dmg.OutMesh").isNull());
    const ZqDamageBake* node = dynamic_cast<ZqDamageBake*>(MFnDependencyNode(plug("dmg.OutMesh").node()).userNode());
    ASSERT_NE(node, nullptr);
    EXPECT_FALSE(node->isActive());
    EXPECT_EQ(node->frameCache(), nullptr);
}

TEST_F(DamageObjectNode, RecordsOneFramePerEvaluationAndWritesItsBlock)
{
    buildScene();
    // Frames 4 and 5 repeat frame 3: only the translation and the header are written.
    KxDamageSource::shape = [](double t) { return damageBox(t < 3 ? t : 3); };
    recordFrames("block", 1, 5);
    const std::vector<char> data = bytes(scratch / "block.qrb");
    const std::int64_t block = at<std::int64_t>(data, 528);
    ASSERT_GT(block, 540);
    EXPECT_EQ(static_cast<std::int64_t>(data.size()), block + 22 + 8 * 5) << "nothing after the block";
    EXPECT_EQ(at<std::int32_t>(data, block + 4), 0x1073C3);
    EXPECT_EQ(at<std::int32_t>(data, block + 8), 5);
    EXPECT_EQ(at<double>(data, block + 12), 1.0);
    std::int64_t previous = 0;
    for (int k = 0; k < 5; ++k) {
        const std::int64_t header = at<std::int64_t>(data, block + 22 + 8 * k);
        EXPECT_GT(header, previous) << k;
        if (k >= 4) {
            EXPECT_EQ(header - previous, 98 + 1) << "an unchanged frame costs 98 + L bytes";
        }
        previous = header;
    }
}

TEST_F(DamageObjectNode, RecordingStartsOverAtTheAnimationStart)
{
    buildScene();
    recordInto("again");
    ok("setAttr qdh.RecordFlag 1");
    for (int t : {1, 2, 3, 1, 2})
        ok("currentTime " + std::to_string(t));
    ok("setAttr qdh.RecordFlag 2");
    ok("currentTime 3");
    ok("currentTime 4"); // the file is closed and opened for playback
    const std::vector<char> data = bytes(scratch / "again.qrb");
    const std::int64_t block = at<std::int64_t>(data, 528);
    EXPECT_EQ(at<std::int32_t>(data, block + 8), 2) << "the frames since the return to the start";
    ok("setAttr dmg.MotionBlurFlag 0");
    ok("currentTime 2");
    EXPECT_NEAR(height("dmg.OutMesh"), 2.5, 1e-5);
}

TEST_F(DamageObjectNode, PlaysTheNearestFrameOrBlendsTwo)
{
    buildScene();
    recordFrames("play", 1, 10); // frame k holds the box at height k + 1, translated by k + 1
    KxDamageSource::shape = [](double) { return damageBox(-50); }; // playback must not look at the live mesh
    struct Case {
        double time;
        int blur;
        double stretch;
        int shutter;
        double pointY;     // upper face point 0: the frame's height + 0.5, blended
        double translateX; // the first frame's translation
        double refY;       // reference points lie 10 below the first frame's points
    };
    const Case cases[] = {
        {7.49, 0, 1.0, 2, 7.5, 7, -2.5},   // stretched time 7.49 shows frame 6, whatever the shutter
        {7.5, 0, 1.0, 1, 8.5, 8, -1.5},    // 7.5 shows frame 7
        {0.2, 0, 1.0, 0, 1.5, 1, -8.5},    // before the recording: frame 0
        {40, 0, 1.0, 0, 10.5, 10, 0.5},    // after it: the last frame
        // Stretched time 5.5: the shutter frame 11 stretched to 5.5 gives first frame 5, which
        // goes half way towards frame 4.
        {11, 1, 0.5, 0, 6.0, 6, -3.5},
        {4.25, 1, 1.0, 0, 4.75, 4, -5.5}, // frame 3 a quarter of the way towards frame 4
        // t = 5.4 opens on frame 5 (first frame 4, towards 5 by 0.4) and closes on frame 6 (first
        // frame 5, towards 4 by 0.6): the same points, the translation of the shutter's frame.
        {5.4, 1, 1.0, 1, 5.9, 5, -4.5},
        {5.4, 1, 1.0, 2, 5.9, 6, -3.5},
        {5.4, 1, 1.0, 0, 5.9, 5, -4.5},
        {5.6, 1, 1.0, 0, 6.1, 6, -3.5},
        // TimeStretch 1.5 at t = 4.55: shutter frame 5 gives first frame 7, and the stretched
        // time 6.825 lies 1.175 below it: the points blend frames 5 and 6 by 0.825, not past frame 5.
        {4.55, 1, 1.5, 0, 7.325, 8, -1.5},
        {10.55, 1, 1.5, 0, 10.5, 10, 0.5}, // stretched time 15.825 lies past the recording: the last frame
        // Closing on frame at the whole time 5 keeps shutter frame 5 (stretched 7.5, first frame 7),
        // half way towards frame 6.
        {5, 1, 1.5, 2, 8.0, 8, -1.5},
    };
    for (const Case& c : cases) {
        ok("setAttr dmg.MotionBlurFlag " + std::to_string(c.blur));
        ok("setAttr dmg.TimeStretch " + std::to_string(c.stretch));
        ok("setAttr dmg.ShutterTiming " + std::to_string(c.shutter));
        ok("currentTime " + std::to_string(c.time));
        const std::string at = "time " + std::to_string(c.time) + " shutter " + std::to_string(c.shutter);
        EXPECT_NEAR(height("dmg.OutMesh"), c.pointY, 1e-4) << at;
        EXPECT_NEAR(std::stod(ok("getAttr damaged.tx")), c.translateX, 1e-9) << at;
        EXPECT_NEAR(height("dmg.RefMesh"), c.refY, 1e-4) << at;
    }
}

TEST_F(DamageObjectNode, HolesAndDebrisSwitchFramesTogetherUnderEveryShutter)
{
    buildScene();
    // Beside the damage, its debris: one piece from the start and a second from time 6 on, when
    // the damaged mesh loses its upper face. Both play under one MasterControl.
    ok("createNode kxDebrisSource -n debrisSource");
    ok("connectAttr time1.outTime debrisSource.time");
    ok("createNode DebrisEmit -n debrisEmit");
    ok("connectAttr time1.outTime debrisEmit.currentTime");
    ok("connectAttr debrisSource.bake debrisEmit.BakeInfo");
    ok("createNode mesh -n debrisShape");
    ok("connectAttr debrisEmit.OutMesh[0] debrisShape.inMesh");
    KxDamageSource::shape = [](double t) {
        DamageSourceFrame f = damageBox(t);
        if (t >= 6)
            f.faceFlags[0] = 0;
        return f;
    };
    recordInto("together");
    ok("connectAttr qdh.RecordIndex[1] debrisEmit.RecordIndex");
    ok("connectAttr qdh.RecordInfo debrisEmit.RecordInfo");
    appendCube(bake(), 0, 0, MFloatVector());
    ok("setAttr qdh.RecordFlag 1");
    for (int t = 1; t <= 10; ++t) {
        if (t == 6) // recorded frame 5, which the debris playback compares the birth with
            appendCube(bake(), 1, 0, MFloatVector(3, 0, 0), 5.0);
        ok("currentTime " + std::to_string(t));
    }
    ok("setAttr qdh.RecordFlag 2");
    ok("currentTime 11");
    ok("currentTime 12"); // opens the file for playback
    ok("mchook");
    ok("setAttr MasterControl.RenderUsing 2"); // the shutter as set here
    ok("setAttr MasterControl.MotionBlurFlag 1");

    for (int shutter = 0; shutter < 3; ++shutter) {
        ok("setAttr MasterControl.ShutterTiming " + std::to_string(shutter));
        int holedTimes = 0, times = 0;
        for (double t = 4.05; t < 8.0; t += 0.1, ++times) {
            ok("currentTime " + std::to_string(t));
            const bool holed = faceCount("dmg.OutMesh") == 5;
            const bool twoPieces = MFnMesh(value("debrisEmit.OutMesh[0]")).numVertices() == 16;
            EXPECT_EQ(holed, twoPieces) << "shutter " << shutter << " time " << t;
            holedTimes += holed ? 1 : 0;
        }
        EXPECT_GT(holedTimes, 0);
        EXPECT_LT(holedTimes, times);
    }
}

TEST_F(DamageObjectNode, SwitchingMotionBlurOffNeverLeavesABlendShown)
{
    buildScene();
    recordFrames("stale", 1, 10);
    ok("setAttr dmg.MotionBlurFlag 1");
    ok("currentTime 5.6"); // blends frames 4 and 5; the cache is left on frame 5
    EXPECT_NEAR(height("dmg.OutMesh"), 5.5 + 0.6, 1e-4);
    ok("setAttr dmg.MotionBlurFlag 0");
    ok("currentTime 5.7"); // nearest frame 5, the one the cache holds
    EXPECT_NEAR(height("dmg.OutMesh"), 6.5, 1e-4);
}

TEST_F(DamageObjectNode, BlendKeepsFacesTheSecondFrameLacks)
{
    buildScene();
    // From frame 2 on the upper face (id 100) is gone and the lower face carries another id.
    KxDamageSource::shape = [](double t) {
        DamageSourceFrame f = damageBox(t);
        if (t >= 3) {
            f.faceIds[0] = 900;
            f.faceIds[1] = 901;
        }
        return f;
    };
    recordFrames("missing", 1, 4);
    ok("setAttr dmg.MotionBlurFlag 1");
    ok("currentTime 2.5"); // the shutter's frame 2 half way back to frame 1
    const MFloatPointArray p = meshPoints("dmg.OutMesh");
    ASSERT_EQ(p.length(), 8u);
    // Every point belongs to a side face as well, and the sides match: they all move half way.
    for (unsigned i = 0; i < 8; ++i)
        EXPECT_NEAR(p[i].y, (i < 4 ? 0.5 : -0.5) + 2.5, 1e-4) << i;

    // With every id changed from frame 2 on, nothing matches and frame 2 stays.
    KxDamageSource::shape = [](double t) {
        DamageSourceFrame f = damageBox(t);
        if (t >= 3)
            for (unsigned i = 0; i < 6; ++i)
                f.faceIds[i] = 500 + static_cast<int>(i);
        return f;
    };
    ok("file -f -new");
    buildScene();
    recordFrames("unmatched", 1, 4);
    ok("setAttr dmg.MotionBlurFlag 1");
    ok("currentTime 2.5");
    EXPECT_NEAR(height("dmg.OutMesh"), 3.5, 1e-4);
}

TEST_F(DamageObjectNode, FrameWithoutShownFacesPlaysThePlaceholder)
{
    buildScene();
    KxDamageSource::shape = [](double t) {
        DamageSourceFrame f = damageBox(t);
        if (t == 2)
            for (unsigned i = 0; i < 6; ++i)
                f.faceFlags[i] = 0;
        return f;
    };
    recordFrames("hidden", 1, 3);
    ok("setAttr dmg.MotionBlurFlag 0");
    ok("currentTime 2");
    EXPECT_EQ(meshPoints("dmg.OutMesh").length(), 4u);
    EXPECT_EQ(meshPoints("dmg.RefMesh").length(), 4u);
    ok("currentTime 3");
    EXPECT_EQ(faceCount("dmg.OutMesh"), 6);
    // BorderFlag off drops the outer side faces (types 3); their points stay in the mesh.
    ok("setAttr dmg.BorderFlag 0");
    ok("currentTime 1");
    EXPECT_EQ(faceCount("dmg.OutMesh"), 4);
    EXPECT_EQ(meshPoints("dmg.OutMesh").length(), 8u);
}

TEST_F(DamageObjectNode, PassThroughShowsTheLiveMeshWithItsPasses)
{
    buildScene();
    ok("setAttr dmg.OutputComponentsFlag 1");
    ok("setAttr dmg.CompUpperBorderEdgeFlag 1");
    ok("createNode transform -n groups");
    ok("addAttr -ln lower -at long -dv 4 groups");
    ok("connectAttr groups.lower dmg.PolyGrpId[1]"); // element 1, value 4: the lower faces
    ok("currentTime 4");
    EXPECT_EQ(faceCount("dmg.OutMesh"), 6);
    EXPECT_NEAR(height("dmg.OutMesh"), 4.5, 1e-5);
    EXPECT_NEAR(height("dmg.RefMesh"), -5.5, 1e-5) << "reference points from the bake";
    EXPECT_EQ(componentCount("dmg.OutEdgeComponent"), 4) << "the four edges between sides and the upper face";
    MFnGeometryData groups(value("dmg.OutMesh"));
    ASSERT_TRUE(groups.hasObjectGroup(4));
    EXPECT_EQ(MFnSingleIndexedComponent(groups.objectGroupComponent(4)).elementCount(), 1);
    EXPECT_EQ(MFnDoubleArrayData(value("dmg.OutFaceType")).array().length(), 6u);

    // The live mesh loses its UVs: no passes run on it, and no component describes the old mesh.
    KxDamageSource::shape = [](double t) {
        DamageSourceFrame f = damageBox(t);
        f.u.clear();
        f.v.clear();
        return f;
    };
    ok("currentTime 5");
    EXPECT_EQ(faceCount("dmg.OutMesh"), 6);
    EXPECT_EQ(componentCount("dmg.OutEdgeComponent"), 0);
    EXPECT_EQ(MFnIntArrayData(value("dmg.OutFaceArray")).array().length(), 0u);
}

// A strip of three quads folded by 45 and then 20 more degrees; the last quad's far corner
// (point 6) carries a vector, every other point none.
DamageSourceFrame foldedStrip(int lastType)
{
    DamageSourceFrame f;
    const double a1 = 45.0 * M_PI / 180.0, a2 = 65.0 * M_PI / 180.0;
    const double x[4] = {0, 1, 1 + std::cos(a1), 1 + std::cos(a1) + std::cos(a2)};
    const double y[4] = {0, 0, std::sin(a1), std::sin(a1) + std::sin(a2)};
    for (int i = 0; i < 4; ++i) {
        f.points.append(MFloatPoint(float(x[i]), float(y[i]), 0));
        f.points.append(MFloatPoint(float(x[i]), float(y[i]), 1));
    }
    const int quads[3][4] = {{0, 1, 3, 2}, {2, 3, 5, 4}, {4, 5, 7, 6}};
    const int types[3] = {0, 2, lastType};
    for (int q = 0; q < 3; ++q) {
        f.counts.append(4);
        f.uvCounts.append(4);
        for (int k = 0; k < 4; ++k) {
            f.connects.append(quads[q][k]);
            f.uvIds.append(k);
        }
        f.faceIds.append(q);
        f.faceFlags.append(1);
        f.faceTypes.append(types[q]);
    }
    for (int k = 0; k < 4; ++k) {
        f.u.append(k == 1 || k == 2 ? 1.0f : 0.0f);
        f.v.append(k >= 2 ? 1.0f : 0.0f);
    }
    for (int i = 0; i < 8; ++i)
        f.vectors.append(i == 6 ? MVector(1, 0, 0) : MVector());
    return f;
}

TEST_F(DamageObjectNode, EdgesHardenAboveTheSmoothAngleAndCapsTakeTheirNormals)
{
    buildScene();
    struct Case {
        int lastType;
        int controlNormals;
        bool normalAtSix; // point 6 takes the vector (1, 0, 0) as its normal
    };
    const Case cases[] = {{1, 1, true}, {2, 1, false}, {0, 0, false}};
    double t = 1;
    for (const Case& c : cases) {
        KxDamageSource::shape = [&c](double) { return foldedStrip(c.lastType); };
        ok("setAttr dmg.ControlNormalsFlag " + std::to_string(c.controlNormals));
        ok("currentTime " + std::to_string(t++));
        MObject mesh = value("dmg.OutMesh");
        const EdgeFolds folds = EdgeFolds::of(mesh);
        EXPECT_EQ(folds.hardFolds, 1) << "45 degrees";
        EXPECT_EQ(folds.smoothFolds, 1) << "20 degrees";
        EXPECT_EQ(folds.hardBorders, 8);
        MFnMesh fnMesh(mesh);
        MVector n;
        fnMesh.getVertexNormal(6, n);
        EXPECT_EQ(n.isEquivalent(MVector(1, 0, 0), 1e-6), c.normalAtSix) << c.lastType << " " << c.controlNormals;
        fnMesh.getVertexNormal(0, n);
        EXPECT_NEAR(n.y, 1.0, 1e-6) << "no vector, no normal of its own";
    }
}

TEST_F(DamageObjectNode, SubMeshesSplitTheOutputByFaceType)
{
    buildScene();
    for (int i : {0, 2, 5}) {
        const std::string k = std::to_string(i);
        ok("createNode mesh -n sub" + k + "Shape");
        ok("connectAttr dmg.OutSubMesh[" + k + "] sub" + k + "Shape.inMesh");
        ok("createNode mesh -n ref" + k + "Shape");
        ok("connectAttr dmg.RefSubMesh[" + k + "] ref" + k + "Shape.inMesh");
    }
    ok("setAttr dmg.SubFrontOffsetU 2");
    ok("setAttr dmg.SubInSideOffsetU 3");
    ok("currentTime 2");
    struct Expect {
        int index, faces, points;
        float firstU;
    };
    // Index 0: the upper face (front offsets); 2: the lower face (back); 5: all four sides (inside).
    for (const Expect& e : {Expect{0, 1, 4, 2.0f}, Expect{2, 1, 4, 0.0f}, Expect{5, 4, 8, 3.0f}}) {
        const std::string k = std::to_string(e.index);
        MFnMesh sub(value("dmg.OutSubMesh[" + k + "]"));
        EXPECT_EQ(sub.numPolygons(), e.faces) << k;
        EXPECT_EQ(sub.numVertices(), e.points) << k;
        MFloatArray u, v;
        sub.getUVs(u, v);
        ASSERT_EQ(u.length(), 4u) << k;
        EXPECT_FLOAT_EQ(u[0], e.firstU) << k;
        EXPECT_EQ(MFnMesh(value("dmg.RefSubMesh[" + k + "]")).numVertices(), e.points) << k;
    }
}

TEST_F(DamageObjectNode, ActivationNeverReadsWhileRecording)
{
    buildScene();
    recordInto("toggle");
    ok("setAttr qdh.RecordFlag 1");
    ::testing::internal::CaptureStdout();
    ok("currentTime 1");
    const std::int32_t id = record("qdh").fileId;
    ok("currentTime 2");
    ok("setAttr dmg.ActiveFlag 0");
    ok("currentTime 3");
    ok("setAttr dmg.ActiveFlag 1");
    ok("currentTime 4"); // active again at once: its first frame starts the recording over
    ok("currentTime 5");
    ok("setAttr qdh.RecordFlag 2");
    ok("currentTime 6");
    const std::string said = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(said.find("Bad File ID"), std::string::npos) << said;
    const std::vector<char> data = bytes(scratch / "toggle.qrb");
    EXPECT_EQ(at<std::int32_t>(data, 0), id) << "the header keeps its stamp";
    const std::int64_t block = at<std::int64_t>(data, 528);
    EXPECT_EQ(at<std::int32_t>(data, block), id);
    EXPECT_EQ(at<std::int32_t>(data, block + 8), 2) << "the frames before the switch are not in the block";

    // Switched on while playing: the same evaluation shows the played frame.
    ok("setAttr dmg.ActiveFlag 0");
    ok("currentTime 7");
    ok("setAttr dmg.ActiveFlag 1");
    ok("setAttr dmg.MotionBlurFlag 0");
    ok("currentTime 1");
    EXPECT_NEAR(height("dmg.OutMesh"), 4.5, 1e-5) << "frame 0 was recorded at time 4";
}

TEST_F(DamageObjectNode, FilesThatAreNotItsOwnLeaveTheNodeAsItWas)
{
    struct Case {
        const char* name;
        std::int64_t offset; // from the block's start; negative: from the file's start
        std::int64_t value;
        int bytes;
        const char* message;
        double height; // upper face point 0 after times 1, 2, 1
    };
    const Case cases[] = {
        {"good", 8, 3, 4, nullptr, 1.5},
        {"fileid", 0, 77, 4, "dmg - Bad File ID\n", 3.5},
        {"type", 4, 0x1073B0, 4, "dmg - Bad Node Type 1078211 --- File: 1078192\n", 3.5},
        {"emitter", 4, 0x1073B1, 4, nullptr, 1.5},
        {"count", 8, 0x7fffffff, 4, "cut short", 3.5},
        {"noframes", 8, 0, 4, nullptr, 3.5},
        {"header", 22, 0, 8, "cannot be read", 3.5},
        {"points", -540, 0x7fffffff, 4, "cannot be read", 2.5}, // frame 1 still plays; frame 0 keeps it
    };
    for (const Case& c : cases) {
        ok("file -f -new");
        buildScene();
        recordInto(c.name);
        ok("setAttr dmg.MotionBlurFlag 0");
        ok("setAttr qdh.RecordFlag 1");
        for (int t = 1; t <= 3; ++t)
            ok("currentTime " + std::to_string(t));
        ok("setAttr qdh.RecordFlag 2");
        ok("currentTime 4");
        ok("setAttr dmg.ActiveFlag 0");
        ok("currentTime 5"); // the file opens for playback; the node lets its frames go
        const std::vector<char> data = bytes(scratch / (std::string(c.name) + ".qrb"));
        const std::int64_t block = at<std::int64_t>(data, 528);
        // Negative offsets name the first frame's header: its point count.
        const std::int64_t where = c.offset >= 0 ? block + c.offset : at<std::int64_t>(data, block + 22);
        patch(std::string(c.name) + ".qrb", where, &c.value, static_cast<std::size_t>(c.bytes));
        ok("setAttr dmg.ActiveFlag 1");
        ::testing::internal::CaptureStdout();
        ok("currentTime 1");
        ok("currentTime 2");
        ok("currentTime 1");
        const std::string said = ::testing::internal::GetCapturedStdout();
        if (c.message)
            EXPECT_NE(said.find(c.message), std::string::npos) << c.name << ": " << said;
        else
            EXPECT_EQ(said.find("Bad"), std::string::npos) << c.name << ": " << said;
        EXPECT_NEAR(height("dmg.OutMesh"), c.height, 1e-5) << c.name;
        EXPECT_EQ(faceCount("dmg.OutMesh"), 6) << c.name;
    }
}

} // namespace
