// The DamageEmit node in a scene: a hand-made damaged mesh with its BakeData, passed through,
// recorded into a handler's file and played back, finished into groups, components and
// sub-meshes, and emitting particles into particle shapes.
#include "damage/DamageFixture.h"
#include "damage/DamageScene.h"

#include "damage/DamageCache.h"
#include "damage/DamageEmit.h"
#include "damage/FaceMeasure.h"
#include "foundation/RandomStream.h"

#include <maya/MFnArrayAttrsData.h>
#include <maya/MFnAttribute.h>
#include <maya/MFnComponentListData.h>
#include <maya/MFnNumericAttribute.h>
#include <maya/MFnSingleIndexedComponent.h>
#include <maya/MItMeshPolygon.h>
#include <maya/MSelectionList.h>

#include <array>
#include <cmath>
#include <functional>
#include <set>

namespace {

using damagetest::MeshSpec;

// A source frame from a mesh: face f has id 100 + f and type f % 4, and is shown unless `shown`
// says otherwise.
DamageSourceFrame frameOf(const MeshSpec& mesh, const std::vector<int>& shown = {}, const MVector& moved = MVector())
{
    DamageSourceFrame f;
    f.points = mesh.points;
    f.counts = mesh.counts;
    f.connects = mesh.indices;
    f.u = mesh.u;
    f.v = mesh.v;
    f.uvCounts = mesh.uvCounts;
    f.uvIds = mesh.uvIds;
    for (unsigned i = 0; i < mesh.counts.length(); ++i) {
        f.faceIds.append(static_cast<int>(100 + i));
        f.faceFlags.append(shown.empty() ? 1 : shown[i]);
        f.faceTypes.append(static_cast<int>(i % 4));
    }
    f.translation = moved;
    return f;
}

class DamageEmitNode : public DamageScene {
protected:
    // The playback options outlive a new scene: later tests expect the defaults back.
    void TearDown() override
    {
        ok("playbackOptions -by 1");
        DamageScene::TearDown();
    }
    // The source shows this frame at every time.
    static void live(const DamageSourceFrame& frame)
    {
        KxDamageSource::shape = [frame](double) { return frame; };
    }

    // Source and emitter wired as behind a Slab, the output mesh shown by a mesh shape.
    void buildScene()
    {
        ok("playbackOptions -ast 1 -min 1");
        ok("createNode kxDamageSource -n src");
        ok("connectAttr time1.outTime src.time");
        ok("createNode DamageEmit -n emit");
        ok("connectAttr time1.outTime emit.currentTime");
        ok("connectAttr src.bake emit.BakeInfo");
        ok("connectAttr src.mesh emit.InMesh");
        ok("connectAttr src.translation emit.InTranslation");
        ok("createNode mesh -n damageShape");
        ok("connectAttr emit.OutMesh damageShape.inMesh");
    }
    void recordInto(const std::string& file)
    {
        handler("qdh", file);
        ok("connectAttr qdh.RecordInfo emit.RecordInfo");
        ok("connectAttr qdh.RecordIndex[0] emit.RecordIndex");
    }
    static MFnMesh mesh(const std::string& meshPlug) { return MFnMesh(value(meshPlug)); }
    static double meanY(const std::string& meshPlug)
    {
        MPointArray p;
        mesh(meshPlug).getPoints(p);
        double y = 0.0;
        for (unsigned i = 0; i < p.length(); ++i)
            y += p[i].y / p.length();
        return y;
    }
    static const DamageEmit* node(const std::string& name)
    {
        MSelectionList list;
        list.add(name.c_str());
        MObject object;
        list.getDependNode(0, object);
        return dynamic_cast<const DamageEmit*>(MFnDependencyNode(object).userNode());
    }
};

TEST_F(DamageEmitNode, AttributesCarryTheirDefaultsLimitsAndFlags)
{
    ok("createNode DamageEmit -n emit");
    const std::pair<const char*, const char*> defaults[] = {
        {"ActiveFlag", "1"},       {"BorderFlag", "1"},     {"MotionBlurFlag", "1"},   {"SmoothEdgeFlag", "1"},
        {"SubMeshFlag", "1"},      {"OverrideKeyFlag", "1"}, {"DamageEmitFlag", "0"},  {"UseRotationFlag", "0"},
        {"ReverseNormalFlag", "0"}, {"OutputComponentsFlag", "0"}, {"CompLowerBorderEdgeFlag", "0"},
        {"CrackEmitRate", "0"},    {"FrontEmitRate", "0"},  {"BackEmitRate", "0"},     {"SmoothAngle", "30"},
        {"TimeStretch", "1"},      {"PlayBackStart", "1"},  {"ShutterTiming", "0"}};
    for (const auto& [name, value] : defaults)
        EXPECT_EQ(ok(std::string("getAttr emit.") + name), value) << name;

    const std::set<std::string> keyable = {
        "BorderFlag", "UseRotationFlag", "ReverseNormalFlag", "OverrideKeyFlag", "PlayBackStart", "TimeStretch",
        "SmoothEdgeFlag", "SmoothAngle", "OutputComponentsFlag", "CompUpperFaceFlag", "CompLowerFaceFlag",
        "CompInnerSideFaceFlag", "CompOuterSideFaceFlag", "CompUpperBorderFaceFlag", "CompLowerBorderFaceFlag",
        "CompUpperBorderEdgeFlag", "CompLowerBorderEdgeFlag", "DamageEmitFlag", "CrackEmitRate", "FrontEmitRate",
        "BackEmitRate", "MotionBlurFlag"};
    const char* const own[] = {"ActiveFlag", "ShutterTiming", "SubMeshFlag", "PolyGrpId", "RecordInfo",
                               "RecordIndex", "BakeInfo", "InMesh", "InTranslation", "DamageMatrix", "OutMesh",
                               "RefMesh", "OutSubMesh", "RefSubMesh", "OutTranslation", "OutFaceComponent",
                               "OutEdgeComponent"};
    std::set<std::string> all(keyable);
    all.insert(std::begin(own), std::end(own));
    EXPECT_EQ(all.size(), 39u);
    for (const std::string& name : all) {
        MFnAttribute fn(plug("emit." + name).attribute());
        EXPECT_EQ(fn.isKeyable(), keyable.count(name) == 1) << name;
    }
    for (const char* name : {"RecordInfo", "RecordIndex", "BakeInfo"}) {
        MFnAttribute fn(plug(std::string("emit.") + name).attribute());
        EXPECT_TRUE(fn.isHidden() && !fn.isReadable() && !fn.isStorable()) << name;
    }
    for (const char* name : {"OutMesh", "RefMesh", "OutSubMesh", "OutTranslation", "OutEdgeComponent"}) {
        MFnAttribute fn(plug(std::string("emit.") + name).attribute());
        EXPECT_TRUE(!fn.isWritable() && !fn.isStorable()) << name;
    }
    ok("setAttr emit.CrackEmitRate -3");
    EXPECT_EQ(ok("getAttr emit.CrackEmitRate"), "0") << "hard minimum";
    ok("setAttr emit.FrontEmitRate 50");
    EXPECT_EQ(ok("getAttr emit.FrontEmitRate"), "50") << "only a soft maximum";
}

TEST_F(DamageEmitNode, AnInactiveNodeOnlyMarksPlugsClean)
{
    buildScene();
    live(frameOf(damagetest::strip(4)));
    ok("setAttr emit.ActiveFlag 0");
    ok("currentTime 2");
    EXPECT_TRUE(value("emit.OutMesh").isNull());
    EXPECT_EQ(node("emit")->frameCache(), nullptr);
    ok("setAttr emit.ActiveFlag 1");
    ok("currentTime 3");
    ASSERT_NE(node("emit")->frameCache(), nullptr);
    EXPECT_EQ(mesh("emit.OutMesh").numPolygons(), 4);
}

TEST_F(DamageEmitNode, PassThroughShowsTheShownFacesOnTheLiveAndReferencePoints)
{
    buildScene();
    ok("createNode transform -n follower");
    ok("connectAttr emit.OutTranslation follower.translate");
    ok("createNode mesh -n refShape");
    ok("connectAttr emit.RefMesh refShape.inMesh");
    struct Case {
        int border;
        std::vector<int> shown;
        int faces;
    };
    // Faces are of types 0, 1, 2, 3, 0, 1: the two of type 3 go when BorderFlag is off.
    const Case cases[] = {{1, {}, 8}, {0, {}, 6}, {1, {1, 0, 1, 1, 1, 1, 0, 1}, 6}, {0, {1, 0, 1, 1, 1, 1, 1, 1}, 5}};
    int t = 1;
    for (const Case& c : cases) {
        live(frameOf(damagetest::strip(8), c.shown, MVector(t, 0, 0)));
        ok("setAttr emit.BorderFlag " + std::to_string(c.border));
        ok("currentTime " + std::to_string(++t));
        MFnMesh out = mesh("emit.OutMesh");
        EXPECT_EQ(out.numPolygons(), c.faces) << "case " << t;
        EXPECT_EQ(out.numVertices(), 18) << "hidden faces leave their points";
        EXPECT_NEAR(meanY("emit.RefMesh"), -10.0, 1e-6) << "on the reference points";
        EXPECT_EQ(mesh("emit.RefMesh").numUVs(), 0) << "the reference mesh gets no UVs";
        EXPECT_GT(out.numUVs(), 0);
        EXPECT_EQ(ok("getAttr follower.tx"), std::to_string(t - 1));
    }
    // The smoothing pass softens what it would otherwise harden: border edges stay smooth.
    MFnMesh out = mesh("emit.OutMesh");
    for (int e = 0; e < out.numEdges(); ++e)
        EXPECT_TRUE(out.isEdgeSmooth(e)) << e;

    ok("disconnectAttr src.bake emit.BakeInfo"); // no BakeData: nothing is built
    live(frameOf(damagetest::strip(2)));
    ok("currentTime 20");
    EXPECT_EQ(mesh("emit.OutMesh").numPolygons(), 5);
}

TEST_F(DamageEmitNode, APassThroughWithoutUVsLeavesNoStaleComponents)
{
    buildScene();
    ok("setAttr emit.OutputComponentsFlag 1");
    ok("setAttr emit.CompUpperFaceFlag 1");
    auto selected = [&]() {
        MFnComponentListData list(value("emit.OutFaceComponent"));
        if (list.length() == 0)
            return -1;
        return MFnSingleIndexedComponent(list[0]).elementCount();
    };
    live(frameOf(damagetest::strip(8)));
    ok("currentTime 2");
    EXPECT_EQ(selected(), 2) << "the two upper faces";
    live(frameOf(damagetest::strip(8, 0.0f, false)));
    ok("currentTime 3");
    EXPECT_EQ(selected(), 0);
}

TEST_F(DamageEmitNode, RecordsAndPlaysTheUndividedTimeWithBlur)
{
    buildScene();
    recordInto("emit");
    ok("setAttr qdh.RecordFlag 1");
    KxDamageSource::shape = [](double t) { return frameOf(damagetest::strip(4, static_cast<float>(t))); };
    for (int t = 1; t <= 8; ++t) // frame k holds the strip at height k + 1
        ok("currentTime " + std::to_string(t));
    ok("setAttr qdh.RecordFlag 2"); // the finish: the block is written
    ok("currentTime 9");
    ok("currentTime 10"); // opens the file for playback
    const std::vector<char> data = bytes(scratch / "emit.qrb");
    const std::int64_t block = at<std::int64_t>(data, 528);
    ASSERT_GT(block, 540);
    EXPECT_EQ(at<std::int32_t>(data, static_cast<std::size_t>(block) + 4), DamageCache::kDamageObjectTypeId);
    EXPECT_EQ(at<std::int32_t>(data, static_cast<std::size_t>(block) + 8), 8);

    live(frameOf(damagetest::strip(4, 50.0f))); // playback never looks at it
    ok("playbackOptions -by 2");
    ok("createNode mesh -n refShape");
    ok("connectAttr emit.RefMesh refShape.inMesh");
    struct Case {
        double time;
        int blur;
        double stretch;
        int shutter;
        double y;
        double refY; // the shown frame's reference points, unblended
    };
    const Case cases[] = {
        {4, 0, 1.0, 0, 4.0, -6.0},   // the step of 2 does not halve the time
        {3.5, 1, 1.0, 0, 3.5, -6.0}, // the shutter's frame 3 halfway back to frame 2
        {4.4, 0, 1.0, 0, 4.0, -6.0}, // the frame the blend left loaded, shown unblended
        {3.5, 0, 1.0, 0, 4.0, -6.0}, // without blur 2.5 rounds up
        {8, 1, 0.5, 0, 4.0, -6.0},   // stretched to 4
        {0.2, 1, 1.0, 0, 1.0, -9.0}, {30, 1, 1.0, 0, 8.0, -2.0},
        // 3.4 closes on frame 4 (frame 3, 0.6 of the way back to frame 2) and opens on frame 3
        // (frame 2, 0.4 of the way on to frame 3): the same points, the shutter's frame shown.
        {3.4, 1, 1.0, 2, 3.4, -6.0}, {3.4, 1, 1.0, 1, 3.4, -7.0}};
    for (const Case& c : cases) {
        ok("setAttr emit.MotionBlurFlag " + std::to_string(c.blur));
        ok("setAttr emit.TimeStretch " + std::to_string(c.stretch));
        ok("setAttr emit.ShutterTiming " + std::to_string(c.shutter));
        ok("currentTime " + std::to_string(c.time));
        EXPECT_NEAR(meanY("emit.OutMesh"), c.y, 1e-5) << "time " << c.time << " shutter " << c.shutter;
        EXPECT_NEAR(meanY("emit.RefMesh"), c.refY, 1e-5) << "time " << c.time << " shutter " << c.shutter;
    }
    EXPECT_GT(mesh("emit.OutMesh").numUVs(), 0);
    EXPECT_EQ(mesh("emit.RefMesh").numUVs(), 0);
}

TEST_F(DamageEmitNode, SwitchingOffAndOnWhileRecordingLeavesTheFileWhole)
{
    buildScene();
    recordInto("toggle");
    ok("setAttr qdh.RecordFlag 1");
    std::int32_t id = 0;
    KxDamageSource::shape = [](double t) { return frameOf(damagetest::strip(4, static_cast<float>(t))); };
    for (int t = 1; t <= 6; ++t) {
        ok("setAttr emit.ActiveFlag " + std::string(t == 4 ? "0" : "1"));
        ok("currentTime " + std::to_string(t));
        if (t == 1)
            id = record("qdh").fileId;
        EXPECT_EQ(node("emit")->frameCache() != nullptr, t != 4) << t;
    }
    ok("setAttr qdh.RecordFlag 2");
    ok("currentTime 7");
    ok("currentTime 8");
    const std::vector<char> data = bytes(scratch / "toggle.qrb");
    EXPECT_EQ(at<std::int32_t>(data, 0), id) << "the header keeps its stamp";
    const std::int64_t block = at<std::int64_t>(data, 528);
    ASSERT_GT(block, 540);
    EXPECT_EQ(at<std::int32_t>(data, static_cast<std::size_t>(block)), id);
    EXPECT_EQ(at<std::int32_t>(data, static_cast<std::size_t>(block) + 8), 2) << "recorded again from frame 5";
    ok("setAttr emit.MotionBlurFlag 0");
    ok("currentTime 2");
    EXPECT_NEAR(meanY("emit.OutMesh"), 6.0, 1e-6);
}

TEST_F(DamageEmitNode, SubMeshesSplitByTypeAndKeepTheWholeUVList)
{
    buildScene();
    for (int x : {0, 2, 5}) {
        const std::string i = std::to_string(x);
        ok("createNode mesh -n sub" + i + "Shape");
        ok("connectAttr emit.OutSubMesh[" + i + "] sub" + i + "Shape.inMesh");
    }
    live(frameOf(damagetest::strip(8))); // types 0 1 2 3 0 1 2 3
    ok("currentTime 2");
    const std::pair<int, int> faces[] = {{0, 2}, {2, 2}, {5, 4}};
    for (const auto& [x, count] : faces) {
        const std::string element = "emit.OutSubMesh[" + std::to_string(x) + "]";
        EXPECT_EQ(mesh(element).numPolygons(), count) << x;
        EXPECT_EQ(mesh(element).numUVs(), 18) << x;
        EXPECT_EQ(mesh("emit.RefSubMesh[" + std::to_string(x) + "]").numVertices(), mesh(element).numVertices());
    }
    EXPECT_EQ(mesh("emit.OutSubMesh[0]").numVertices(), 8) << "two faces apart: their own eight points";
}

TEST(DamageEmitMeasure, WeighsFacesByAngleAndCountsParticlesPerFrame)
{
    EXPECT_NEAR(triangleMeasure(MPoint(0, 0, 0), MPoint(1, 0, 0), MPoint(0, 1, 0)), M_PI / 4, 1e-6);
    EXPECT_EQ(triangleMeasure(MPoint(0, 0, 0), MPoint(0, 0, 0), MPoint(0, 1, 0)), 0.0f);
    struct Case {
        double rate, fps, total;
        int count;
    };
    const Case cases[] = {{12, 24, 1.0, 1}, {12, 24, 0.9, 0}, {0, 24, 5.0, 0}, {24, 24, 2.6, 3},
                          {1e300, 24, 1.0, 1000000}, {NAN, 24, 1.0, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(emissionCount(c.rate, c.fps, c.total), c.count) << c.rate << " x " << c.total;
}

class DamageEmitParticles : public DamageEmitNode {
protected:
    // Particle shapes first, as the set-up makes them: they evaluate before the meshes.
    void buildEmitter(int shapes = 1)
    {
        for (int k = 0; k < shapes; ++k) {
            const std::string name = std::string(k ? "dustB" : "dustA");
            ok("particle -n " + name);
            ok("setAttr " + name + "Shape.inheritFactor 1");
        }
        buildScene();
        for (int k = 0; k < shapes; ++k)
            ok("connectDynamic -em emit " + std::string(k ? "dustB" : "dustA"));
        live(frameOf(damagetest::strip(4)));
        ok("setAttr emit.DamageEmitFlag 1");
        ok("setAttr emit.speed 0");
        ok("setAttr emit.normalSpeed 0");
    }
    static MFnArrayAttrsData emitted(int k) { return MFnArrayAttrsData(value("emit.output[" + std::to_string(k) + "]")); }
};

TEST_F(DamageEmitParticles, EveryShapeGetsItsOwnBatchFromOneEvaluation)
{
    buildEmitter(2);
    ok("setAttr emit.FrontEmitRate 48");
    auto play = [&]() {
        std::vector<MVectorArray> batches;
        for (int t = 1; t <= 3; ++t) {
            ok("currentTime " + std::to_string(t));
            batches.push_back(emitted(0).getVectorData("position"));
            batches.push_back(emitted(1).getVectorData("position"));
        }
        return batches;
    };
    const std::vector<MVectorArray> first = play();
    // The one upper face, as triangulated: 48 / 24 x its measure + 0.5 particles per frame.
    MPointArray corners;
    MIntArray ids;
    MItMeshPolygon(value("emit.OutMesh")).getTriangles(corners, ids);
    ASSERT_EQ(corners.length(), 6u);
    const int expected = emissionCount(48, 24, triangleMeasure(corners[0], corners[1], corners[2]) +
                                                   triangleMeasure(corners[3], corners[4], corners[5]));
    ASSERT_GT(expected, 1);
    EXPECT_EQ(first[0].length(), 0u) << "nothing at the start time";
    ASSERT_EQ(first[2].length(), static_cast<unsigned>(expected));
    // The host hands an emitter each shape's step as that shape pulls, so the second shape's
    // first step is known to the evaluation of the frame after.
    ASSERT_EQ(first[4].length(), static_cast<unsigned>(expected));
    ASSERT_EQ(first[5].length(), static_cast<unsigned>(expected));
    EXPECT_NE(first[4][0], first[5][0]) << "the second shape's batch is drawn after the first's";
    for (unsigned i = 0; i < first[2].length(); ++i) {
        const MVector& p = first[2][i];
        EXPECT_TRUE(p.y == 0.0 && p.z >= 0.0 && p.z <= 1.0 && p.x >= 0.0 && p.x <= 1.0) << p.x << " " << p.z;
    }
    const std::vector<MVectorArray> again = play();
    EXPECT_EQ(again[2][0], first[2][0]) << "the start time reseeds the stream";
    EXPECT_EQ(again[5][1], first[5][1]);
}

TEST_F(DamageEmitParticles, EmissionSettingsShapeWhatIsBorn)
{
    struct Case {
        const char* what;
        std::string setup;
        std::function<void(MFnArrayAttrsData&)> check;
    };
    auto velocity = [](const MVector& expected) {
        return [expected](MFnArrayAttrsData& d) {
            const MVectorArray v = d.getVectorData("velocity");
            ASSERT_GT(v.length(), 0u);
            for (unsigned i = 0; i < v.length(); ++i)
                EXPECT_TRUE((v[i] - expected).length() < 1e-6) << v[i].x << " " << v[i].y << " " << v[i].z;
        };
    };
    auto height = [](double y) {
        return [y](MFnArrayAttrsData& d) {
            const MVectorArray p = d.getVectorData("position");
            ASSERT_GT(p.length(), 0u);
            for (unsigned i = 0; i < p.length(); ++i)
                EXPECT_NEAR(p[i].y, y, 1e-6);
        };
    };
    const Case cases[] = {
        {"no rate", "setAttr emit.FrontEmitRate 0",
         [](MFnArrayAttrsData& d) {
             EXPECT_EQ(d.list().length(), 6u);
             EXPECT_EQ(d.getVectorData("position").length(), 0u);
         }},
        {"min above max", "setAttr emit.minDistance 2; setAttr emit.maxDistance 1",
         [](MFnArrayAttrsData& d) { EXPECT_EQ(d.list().length(), 0u); }},
        {"rotated direction", "setAttr emit.speed 1; setAttr emit.UseRotationFlag 1; "
                              "setAttr emit.DamageMatrix -type \"matrix\" 0 0 -1 0 0 1 0 0 1 0 0 0 0 0 0 1",
         velocity(MVector(0, 0, -1))},
        {"moving object", "$move = 1", velocity(MVector(24, 0, 0))},
        {"offset along the normal", "setAttr emit.minDistance 1; setAttr emit.maxDistance 1", height(-1.0)},
        {"offset against the normal",
         "setAttr emit.minDistance 1; setAttr emit.maxDistance 1; setAttr emit.ReverseNormalFlag 1", height(1.0)},
        {"colour and opacity not inherited", "",
         [](MFnArrayAttrsData& d) {
             const MVectorArray c = d.getVectorData("rgbPP");
             const MDoubleArray o = d.getDoubleData("opacityPP");
             ASSERT_GT(c.length(), 0u);
             EXPECT_EQ(c[0], MVector(0.7, 0.7, 0.7));
             EXPECT_EQ(o[0], 1.0);
         }},
        {"colour and opacity from the particle colour without a source",
         "setAttr emit.inheritColor 1; setAttr emit.inheritOpacity 1; setAttr emit.particleColor 0.25 0.5 1",
         [](MFnArrayAttrsData& d) {
             const MVectorArray c = d.getVectorData("rgbPP");
             const MDoubleArray o = d.getDoubleData("opacityPP");
             ASSERT_GT(c.length(), 0u);
             EXPECT_EQ(c[0], MVector(0.25, 0.5, 1.0));
             EXPECT_DOUBLE_EQ(o[0], (0.25 + 0.5 + 1.0) / 3.0);
         }},
        // A shading network on the particle colour: opacity is 1 - its transparency's first
        // component, or with luminance the mean of its colour.
        {"colour and opacity from a connected shader",
         "createNode lambert -n shade; setAttr shade.color 0.25 0.5 1; setAttr shade.transparency 0.25 0.5 0.75; "
         "connectAttr shade.outColor emit.particleColor; setAttr emit.inheritColor 1; setAttr emit.inheritOpacity 1",
         [](MFnArrayAttrsData& d) {
             const MVectorArray c = d.getVectorData("rgbPP");
             const MDoubleArray o = d.getDoubleData("opacityPP");
             ASSERT_GT(c.length(), 0u);
             EXPECT_EQ(c[0], MVector(0.25, 0.5, 1.0));
             EXPECT_DOUBLE_EQ(o[0], 0.75);
         }},
        {"opacity from a connected shader's luminance",
         "createNode lambert -n shade; setAttr shade.color 0.25 0.5 1; setAttr shade.transparency 0.25 0.5 0.75; "
         "connectAttr shade.outColor emit.particleColor; setAttr emit.inheritOpacity 1; setAttr emit.useLuminance 1",
         [](MFnArrayAttrsData& d) {
             const MDoubleArray o = d.getDoubleData("opacityPP");
             ASSERT_GT(o.length(), 0u);
             EXPECT_DOUBLE_EQ(o[0], (0.25 + 0.5 + 1.0) / 3.0);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ok("file -f -new");
        buildEmitter();
        ok("setAttr emit.FrontEmitRate 24");
        const bool moving = c.setup == "$move = 1";
        if (!moving && !c.setup.empty())
            ok(c.setup);
        for (int t = 1; t <= 3; ++t) {
            if (moving) // the object moves one unit along x per frame
                ok("setAttr emit.DamageMatrix -type \"matrix\" 1 0 0 0 0 1 0 0 0 0 1 0 " + std::to_string(t) +
                   " 0 0 1");
            ok("currentTime " + std::to_string(t));
        }
        MFnArrayAttrsData d = emitted(0);
        c.check(d);
    }
}

// A damaged recording can put a point anywhere: a face may measure the size of a continent, or
// more than a measure can hold. The first is held to the per-evaluation limit, the second emits
// nothing; each is said once.
TEST_F(DamageEmitParticles, AbsurdFacesCannotFloodTheParticleShapes)
{
    struct Case {
        const char* what;
        std::vector<std::pair<unsigned, MFloatPoint>> moved; // points of strip(4)
        double front, back, crack;
        int perEvaluation; // -1: what face 2 (crack) alone gives at its rate
        const char* said;
    };
    const Case cases[] = {
        // Face 0 (front) stretched to thirty-two million kilometres: a million particles wanted.
        {"one point far out", {{0, MFloatPoint(-3.2e10f, 0, 0)}}, 24, 0, 0, kMostParticlesPerEvaluation,
         ": FrontEmitRate 24 asks for more particles than a DamageEmit emits: each evaluation emits at most "
         "100000 into a particle shape"},
        // Faces 0 and 1 (front, back) hold a triangle too large for a measure; face 2 (crack)
        // emits as it always would.
        {"faces too large to measure",
         {{2, MFloatPoint(1e20f, 0, 0)}, {3, MFloatPoint(1e20f, 0, 1e20f)}},
         24, 24, 24, -1, ": faces too large to measure emit no particles\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ok("file -f -new");
        buildEmitter();
        MeshSpec m = damagetest::strip(4);
        for (const auto& [index, point] : c.moved)
            m.points[index] = point;
        live(frameOf(m));
        ok("setAttr emit.FrontEmitRate " + std::to_string(c.front));
        ok("setAttr emit.BackEmitRate " + std::to_string(c.back));
        ok("setAttr emit.CrackEmitRate " + std::to_string(c.crack));
        ok("currentTime 1");
        std::vector<unsigned> born;
        warnings.clear();
        for (int t = 2; t <= 4; ++t) {
            ok("currentTime " + std::to_string(t));
            born.push_back(emitted(0).getVectorData("position").length());
        }
        const std::string out = warnings;
        int expected = c.perEvaluation;
        if (expected < 0) {
            MItMeshPolygon face(value("emit.OutMesh"));
            int previous = 0;
            face.setIndex(2, previous);
            MPointArray corners;
            MIntArray ids;
            face.getTriangles(corners, ids);
            float measure = 0.0f;
            for (unsigned k = 0; k + 2 < corners.length(); k += 3)
                measure += triangleMeasure(corners[k], corners[k + 1], corners[k + 2]);
            expected = emissionCount(c.crack, 24, measure);
            EXPECT_GT(expected, 0);
        }
        EXPECT_EQ(born, std::vector<unsigned>(3, static_cast<unsigned>(expected)));
        const std::string line = std::string("DamageEmit emit") + c.said;
        const std::size_t first = out.find(line);
        EXPECT_NE(first, std::string::npos) << out;
        EXPECT_EQ(out.find(line, first + 1), std::string::npos) << "said once: " << out;
    }
}

TEST(DamageEmitMeasure, TheLimitCutsEveryFaceTypeAlike)
{
    struct Case {
        std::array<int, 3> counts, limited;
        bool cut;
    };
    const Case cases[] = {{{10, 20, 30}, {10, 20, 30}, false},
                          {{kMostParticlesPerEvaluation, 0, 0}, {kMostParticlesPerEvaluation, 0, 0}, false},
                          {{1000000, 0, 0}, {100000, 0, 0}, true},
                          {{1000000, 1000000, 0}, {50000, 50000, 0}, true},
                          {{600000, 300000, 100000}, {60000, 30000, 10000}, true}};
    for (const Case& c : cases) {
        int counts[3] = {c.counts[0], c.counts[1], c.counts[2]};
        EXPECT_EQ(limitEmission(counts), c.cut);
        EXPECT_EQ((std::array<int, 3>{counts[0], counts[1], counts[2]}), c.limited);
    }
}

// An evaluation that writes the blocks (RecordFlag 4 on a finished take) emits nothing.
TEST_F(DamageEmitParticles, AnEvaluationThatWritesTheBlocksEmitsNothing)
{
    buildEmitter();
    recordInto("finish");
    ok("setAttr emit.FrontEmitRate 24");
    ok("setAttr qdh.RecordFlag 1");
    for (int t = 1; t <= 3; ++t)
        ok("currentTime " + std::to_string(t));
    EXPECT_GT(std::stoi(ok("getAttr dustAShape.count")), 0);
    ok("setAttr qdh.RecordFlag 4");
    ok("currentTime 4"); // finishes the take
    const int before = std::stoi(ok("getAttr dustAShape.count"));
    ok("currentTime 5"); // the write flag
    EXPECT_EQ(std::stoi(ok("getAttr dustAShape.count")), before);
    ok("setAttr qdh.RecordFlag 2");
    ok("currentTime 6");
    EXPECT_GT(std::stoi(ok("getAttr dustAShape.count")), before) << "playback emits from the played mesh";
}

// The particles of a time are made once: a setting that rebuilds the mesh at that time (here
// SmoothAngle) neither makes them again nor moves the draws of the times after.
TEST_F(DamageEmitParticles, ASettingChangedAtATimeLeavesItsParticlesAlone)
{
    auto run = [&](bool tweak) {
        ok("file -f -new");
        buildEmitter(1);
        ok("setAttr emit.FrontEmitRate 48");
        std::vector<MVectorArray> batches;
        for (int t = 1; t <= 5; ++t) {
            ok("currentTime " + std::to_string(t));
            ok("dgeval emit.OutMesh");
            if (tweak && t == 3) {
                ok("setAttr emit.SmoothAngle 40");
                ok("dgeval emit.OutMesh");
            }
            batches.push_back(emitted(0).getVectorData("position"));
        }
        return batches;
    };
    const std::vector<MVectorArray> untouched = run(false), tweaked = run(true);
    ASSERT_EQ(untouched.size(), tweaked.size());
    for (std::size_t t = 0; t < untouched.size(); ++t) {
        ASSERT_EQ(untouched[t].length(), tweaked[t].length()) << "time " << t + 1;
        for (unsigned i = 0; i < untouched[t].length(); ++i)
            EXPECT_EQ(untouched[t][i], tweaked[t][i]) << "time " << t + 1 << " particle " << i;
    }
}

// The draws of an emission, in the order the stream gives them: per sample point seven (face,
// triangle, two for the point, two for the second point, the offset), then per particle four (the
// speed, the normal and tangent speed, one unused, the place along the step). With speed 0 and
// speedRandom 2 the velocity along the direction is 2 (x1 - 0.5); with minDistance 0 and
// maxDistance 2 the offset along the face normal (0, -1, 0) is 2 r7, so the particle sits 2 r7
// below the strip. A crack face's particles take the UV of the face's vertex 0.
TEST_F(DamageEmitParticles, EmissionDrawsFollowTheirOrder)
{
    buildEmitter();
    ok("setAttr emit.FrontEmitRate 24");
    ok("setAttr emit.speedRandom 2");
    ok("setAttr emit.directionX 1");
    ok("setAttr emit.directionY 0");
    ok("setAttr emit.directionZ 0");
    ok("setAttr emit.minDistance 0");
    ok("setAttr emit.maxDistance 2");
    ok("currentTime 1"); // the start time: the stream is seeded
    ok("currentTime 2");
    MFnArrayAttrsData d = emitted(0);
    const MVectorArray positions = d.getVectorData("position");
    const MVectorArray velocities = d.getVectorData("velocity");
    // The front face, quad 0, weighed as its triangles come.
    MPointArray corners;
    MIntArray ids;
    MItMeshPolygon(value("emit.OutMesh")).getTriangles(corners, ids);
    ASSERT_EQ(corners.length(), 6u);
    const double measure =
        triangleMeasure(corners[0], corners[1], corners[2]) + triangleMeasure(corners[3], corners[4], corners[5]);
    const unsigned samples = static_cast<unsigned>(emissionCount(24, 24, measure));
    ASSERT_GT(samples, 0u);
    ASSERT_EQ(positions.length(), samples);
    ASSERT_EQ(velocities.length(), samples);

    RandomStream stream;
    stream.seed(std::stoi(ok("getAttr emit.seed[0]")));
    std::vector<double> draws;
    for (unsigned i = 0; i < 7 * samples + 4 * samples; ++i)
        draws.push_back(stream.next());
    for (unsigned j = 0; j < samples; ++j) {
        const double r7 = draws[7 * j + 6], x1 = draws[7 * samples + 4 * j];
        EXPECT_NEAR(positions[j].y, -2.0 * r7, 1e-6) << "particle " << j;
        EXPECT_NEAR(velocities[j].x, 2.0 * (x1 - 0.5), 1e-6) << "particle " << j;
        EXPECT_NEAR(velocities[j].y, 0.0, 1e-12);
    }

    ok("setAttr emit.FrontEmitRate 0");
    ok("setAttr emit.CrackEmitRate 24");
    ok("currentTime 3");
    MFnArrayAttrsData crack = emitted(0);
    const MDoubleArray u = crack.getDoubleData("parentU"), v = crack.getDoubleData("parentV");
    ASSERT_GT(u.length(), 0u);
    for (unsigned i = 0; i < u.length(); ++i) {
        // Face 2's vertex 0 is point 4, at x = 2 of the strip's 4: UV (0.5, 0).
        EXPECT_DOUBLE_EQ(u[i], 0.5) << i;
        EXPECT_DOUBLE_EQ(v[i], 0.0) << i;
    }
}

} // namespace
