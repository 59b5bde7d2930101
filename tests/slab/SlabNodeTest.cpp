// The Slab node in a scene: its attributes, what dirties its outputs, and how it drives the engine
// from the start frame on.
#include "support/PluginSceneTest.h"

#include "foundation/BakeData.h"
#include "foundation/DebrisData.h"
#include "foundation/PluginBusy.h"
#include "slab/Rock.h"
#include "slab/RockNode.h"

#include <maya/MFnDependencyNode.h>
#include <maya/MFnMesh.h>
#include <maya/MFnPluginData.h>
#include <maya/MPlug.h>
#include <maya/MSelectionList.h>

#include <gtest/gtest.h>

#include <string>

namespace {

// Drives one Slab node through the dependency graph and judges it from two sides: the values on
// its plugs and the engine object inside the node. A typical test builds the scene, moves time,
// pulls an output plug and only then looks at the engine, because setting an attribute or the time
// just marks outputs dirty and the pull does the computing. Frame 1 is the start frame, where a
// pull rebuilds the pieces; later frames step what was built. The busy flag is global to the
// plugin, so it is put back after each test.
class SlabNode : public PluginSceneTest {
protected:
    void SetUp() override
    {
        PluginSceneTest::SetUp();
        // Lengths reach the engine in centimetres, so under this unit an attribute of 1 arrives as
        // 1. Setting it here keeps a test independent of one that ended in metres.
        ok("currentUnit -l cm");
        ok("playbackOptions -min 1 -max 48 -ast 1 -aet 48");
    }
    void TearDown() override
    {
        // Cleared whatever the test did, since a flag left set would keep the nodes of later tests
        // from evaluating.
        pluginBusy = false;
        PluginSceneTest::TearDown();
    }

    // Looks at the flag without asking for the value, so the check does not itself clean the
    // output and several outputs can be checked in a row.
    static bool dirty(const std::string& path) { return kx::dg::Graph::instance().cellOf(plug(path), false)->dirty; }
    static RockNode& node(const std::string& name = "slab1")
    {
        // The cast at the end is unchecked: the name must belong to an existing Slab node.
        MSelectionList list;
        list.add(MString(name.c_str()));
        MObject object;
        list.getDependNode(0, object);
        return *static_cast<RockNode*>(MFnDependencyNode(object).userNode());
    }
    // The live engine, not a snapshot, and reading it evaluates nothing. Pull an output first, or
    // it still shows the state of the previous evaluation.
    static const Rock& rock(const std::string& name = "slab1") { return node(name).rock(); }
    // Frames are film frames at 24 per second: frame 2 is 2/24 s, which reads back as 2.0 in
    // MTime::kFilm.
    static void at(double frame) { kx::dg::Graph::instance().setTimeSeconds(frame / 24.0); }
    static int meshFaces(const std::string& path)
    {
        MObject mesh = value(path);
        // Reading the value evaluates the plug. A null mesh gives -1, which keeps "nothing was
        // written" apart from a mesh with 0 faces.
        return mesh.isNull() ? -1 : MFnMesh(mesh).numPolygons();
    }
    static const DebrisData& newDebris(const std::string& name = "slab1")
    {
        // One buffer serves every call, whatever the node name, so the next call overwrites what
        // an earlier reference shows. Callers that compare two evaluations must copy the fields
        // out first.
        static DebrisData copy;
        MFnPluginData fn(value(name + ".NewDebris"));
        copy.copyFrom(*static_cast<const DebrisData*>(fn.data()));
        return copy;
    }

    // A 10 x 10 control plane cut into a 12 x 9 grid of 4 x 3 boxes without wrap (3 x 3 pieces),
    // its own deform target.
    void buildSlab(bool withTarget = true)
    {
        ok("nurbsPlane -n ctl -w 10 -u 4 -v 4 -ax 0 1 0 -ch 0");
        ok("createNode Slab -n slab1");
        ok("connectAttr time1.outTime slab1.Time");
        ok("connectAttr ctlShape.worldSpace[0] slab1.SourceCG");
        // Left out by tests that need a build without a target, or that connect a surface of their
        // own to index 0.
        if (withTarget)
            ok("connectAttr ctlShape.worldSpace[0] slab1.TargetCG[0]");
        // Only the grid is set here. The 4 x 3 box comes from the node's default box sizes, so the
        // piece counts the tests expect change if those defaults do.
        ok("setAttr slab1.FractureSizeU 12");
        ok("setAttr slab1.FractureSizeV 9");
        ok("setAttr slab1.FractureBoxWrapOption 0");
    }
};

TEST_F(SlabNode, AttributesHaveTheirDefaultsRangesAndNoCentre)
{
    ok("createNode Slab -n slab1");
    EXPECT_TRUE(plug("slab1.Center").isNull()) << "Center is made but never added";
    EXPECT_EQ(ok("getAttr slab1.FractureBoxWrapOption"), "1");
    EXPECT_EQ(ok("getAttr slab1.CracksOption"), "1");
    EXPECT_EQ(ok("getAttr slab1.RigidOption"), "1");
    for (const char* zeroEnum : {"MeshType", "FractureOption", "StickyOption", "ReleaseOption", "RBStandinOption",
                                 "TopoUpperBlendMode", "DebrisSnapOption", "TopoRampPointsOption"})
        EXPECT_EQ(ok(std::string("getAttr slab1.") + zeroEnum), "0") << zeroEnum;
    for (const char* trueFlag : {"DebrisFlag", "OptimizeOuterEdgesFlag", "UseSharedVertices"})
        EXPECT_EQ(ok(std::string("getAttr slab1.") + trueFlag), "1") << trueFlag;
    for (const char* falseFlag : {"EdgeDeltaFlag", "SecondaryFlag", "CracksFlag", "UseMinDebrisSize"})
        EXPECT_EQ(ok(std::string("getAttr slab1.") + falseFlag), "0") << falseFlag;
    EXPECT_EQ(ok("getAttr slab1.Seed"), "7");

    struct Clamp {
        const char* attribute;
        const char* set;
        double expected;
    };
    // Each row sets a value beyond one limit and expects that limit back: 31 becomes 30, and -1
    // becomes 0. MinDebrisPercentage appears twice to cover both ends.
    const Clamp clamps[] = {
        {"FractureBoxSizeU", "1", 2},     {"FractureBoxSizeV", "31", 30}, {"MinDebrisPercentage", "101", 100},
        {"MinDebrisPercentage", "-1", 0}, {"BevelOffset", "0", 0.0001},   {"BevelOffset", "0.9", 0.5},
        {"TopoUpperBeforeGamma", "0", 0.00001}, {"TopoOuterAfterGamma", "-2", 0.00001},
    };
    for (const Clamp& c : clamps) {
        host().run(std::string("setAttr slab1.") + c.attribute + " " + c.set, false);
        // The tolerance lies far below the smallest limit, 0.00001, so a stored 0 would not pass
        // for it.
        EXPECT_NEAR(plug(std::string("slab1.") + c.attribute).asDouble(), c.expected, 1e-9) << c.attribute;
    }
}

TEST_F(SlabNode, OnlyTheDeclaredInputsDirtyTheOutputs)
{
    buildSlab();
    struct Row {
        const char* input;
        const char* set;
        bool mesh, bake, debris, translation;
    };
    // Three groups: inputs that change only the mesh, inputs that also change the bake record, and
    // inputs that dirty nothing by themselves. None of them dirties NewDebris or OutTranslation.
    const Row rows[] = {
        {"Thickness", "2", true, false, false, false},
        {"RelaxUpper", "1", true, false, false, false},
        {"NormalOffset", "0.5", true, false, false, false},
        {"MeshType", "1", true, true, false, false},
        {"FractureSizeU", "10", true, true, false, false},
        {"TrimEndU", "1", true, true, false, false},
        {"TexULength", "2", true, true, false, false},
        {"MinDebrisPercentage", "20", true, true, false, false},
        {"Tensile", "3", false, false, false, false},
        {"Seed", "3", false, false, false, false},
        {"DamageMatrix", "-type \"matrix\" 1 0 0 0 0 1 0 0 0 0 1 0 5 0 0 1", false, false, false, false},
    };
    for (const Row& r : rows) {
        at(2);
        // All four outputs must be clean before the change. Otherwise the OutMesh flag left by the
        // Thickness row, for one, would still be up in a row that expects false.
        for (const char* output : {"OutMesh", "BakeInfo", "NewDebris", "OutTranslation"})
            plug(std::string("slab1.") + output).asMObject();
        ok(std::string("setAttr slab1.") + r.input + " " + r.set);
        EXPECT_EQ(dirty("slab1.OutMesh"), r.mesh) << r.input;
        EXPECT_EQ(dirty("slab1.BakeInfo"), r.bake) << r.input;
        EXPECT_EQ(dirty("slab1.NewDebris"), r.debris) << r.input;
        EXPECT_EQ(dirty("slab1.OutTranslation"), r.translation) << r.input;
    }
    // Time is the one input here that dirties all four, including the two that no row above
    // touches.
    at(3);
    for (const char* output : {"OutMesh", "BakeInfo", "NewDebris", "OutTranslation"})
        EXPECT_TRUE(dirty(std::string("slab1.") + output)) << "time dirties " << output;
}

TEST_F(SlabNode, BuildsAtTheStartAndStepsLater)
{
    buildSlab();
    at(1);
    // This pull runs the build; the engine checks below depend on it having happened.
    const int faces = meshFaces("slab1.OutMesh");
    EXPECT_GT(faces, 0);
    EXPECT_FALSE(rock().notBuilt);
    const int pieces = rock().pieceCount;
    EXPECT_GE(pieces, 9) << "a 12 x 9 grid in 4 x 3 boxes";
    EXPECT_EQ(plug("slab1.RBID").asInt(), node().rock().rbSettings.id);

    MFnPluginData bakeFn(value("slab1.BakeInfo"));
    const BakeData& bake = *static_cast<const BakeData*>(bakeFn.data());
    EXPECT_TRUE(bake.hasSlabMesh);
    // The bake record holds one id per mesh face, so the two counts must agree.
    EXPECT_EQ(static_cast<int>(bake.slabFaceIds.length()), faces);
    EXPECT_EQ(bake.pieceCount, 0) << "the debris section stays empty";

    at(2);
    EXPECT_EQ(meshFaces("slab1.OutMesh"), faces) << "an undeformed plate keeps its pieces";
    EXPECT_EQ(newDebris().pieceCount, 0);
    EXPECT_DOUBLE_EQ(rock().currentTime.as(MTime::kFilm), 2.0);
}

TEST_F(SlabNode, TheStartFrameRebuildsEachTimeItIsEvaluated)
{
    buildSlab();
    at(1);
    plug("slab1.OutMesh").asMObject();
    const int nine = rock().pieceCount;
    // Changed while at frame 1 but not pulled there. Time moves on first, so the next evaluation
    // is a step and keeps the old pieces.
    ok("setAttr slab1.FractureBoxSizeU 6");
    at(2);
    plug("slab1.OutMesh").asMObject();
    EXPECT_EQ(rock().pieceCount, nine) << "build-time settings wait for the next rebuild";
    at(1);
    plug("slab1.OutMesh").asMObject();
    // The grid now gives 12/6 x 9/3 = 6 boxes instead of 9, hence three fewer. Comparing with the
    // first count avoids relying on its exact value.
    EXPECT_EQ(rock().pieceCount, nine - 3) << "a 12 x 9 grid in 6 x 3 boxes";
    // Time stays at 1. The setting alone dirties OutMesh, and the pull at the start frame rebuilds
    // with 12/6 x 9/9 = 2 boxes, seven fewer than 9.
    ok("setAttr slab1.FractureBoxSizeV 9");
    plug("slab1.OutMesh").asMObject();
    EXPECT_EQ(rock().pieceCount, nine - 7) << "evaluating the start again builds again";
}

TEST_F(SlabNode, BeforeTheStartOnlyTheFirstEvaluationBuilds)
{
    buildSlab();
    at(-5);
    EXPECT_GT(meshFaces("slab1.OutMesh"), 0) << "the first evaluation builds whatever the time";
    // Makes sure there is a pending change, so a clean output below cannot simply mean that
    // nothing was dirty.
    ok("setAttr slab1.Thickness 3");
    at(-4);
    plug("slab1.OutMesh").asMObject();
    EXPECT_DOUBLE_EQ(rock().currentTime.as(MTime::kFilm), -5.0) << "later ones only mark the outputs clean";
    EXPECT_FALSE(dirty("slab1.OutMesh"));
}

TEST_F(SlabNode, MissingTargetsMapOptionsOntoTheDeformTarget)
{
    buildSlab();
    ok("setAttr slab1.DebrisTensileOption 1");
    ok("setAttr slab1.DebrisTrajectoryOption 3");
    ok("setAttr slab1.SecondaryFlag 1");
    ok("setAttr slab1.CracksFlag 1");
    at(1);
    plug("slab1.OutMesh").asMObject();
    // With only TargetCG[0] connected, the engine gets a replacement for each choice: tensile 1
    // becomes 0, trajectory 3 becomes 1, and both flags are off.
    EXPECT_EQ(rock().debrisTensileOption, 0);
    EXPECT_EQ(rock().debrisTrajectoryOption, 1);
    EXPECT_FALSE(rock().secondaryFlag);
    EXPECT_FALSE(rock().cracksFlag);
    EXPECT_EQ(ok("getAttr slab1.DebrisTrajectoryOption"), "3") << "the attribute keeps the user's choice";

    // Checked at frame 2, so the mapping is applied on a step as well as on a rebuild: trajectory
    // 2 becomes 0.
    ok("setAttr slab1.DebrisTrajectoryOption 2");
    at(2);
    plug("slab1.OutMesh").asMObject();
    EXPECT_EQ(rock().debrisTrajectoryOption, 0);

    ok("nurbsPlane -n pressured -w 10 -u 4 -v 4 -ax 0 1 0 -ch 0");
    ok("connectAttr pressuredShape.worldSpace[0] slab1.TargetCG[1]");
    // Back to the start so that a rebuild sees the new target. The attributes still hold 1 and 2,
    // and now pass through unchanged.
    at(1);
    plug("slab1.OutMesh").asMObject();
    EXPECT_EQ(rock().debrisTensileOption, 1) << "a pressure target connected at the rebuild";
    EXPECT_EQ(rock().debrisTrajectoryOption, 2);
}

TEST_F(SlabNode, PerFrameSettingsReachTheEngineInItsUnits)
{
    buildSlab();
    ok("setAttr slab1.CrackUpperAmount 1");
    ok("setAttr slab1.SecDebrisRigidBodyFlag 1");
    at(1);
    plug("slab1.OutMesh").asMObject();
    // The crack amount is scaled by a thousandth on its way to the engine.
    EXPECT_DOUBLE_EQ(rock().crackUpperAmount, 0.001);
    EXPECT_EQ(rock().secDebrisRigidBody, 1);
    EXPECT_DOUBLE_EQ(rock().thickness, 1.0);

    // The numbers on the node stay as they are; only their meaning changes. A thickness of 1 is
    // now 1 m and reaches the engine as 100, already at the next step and without a rebuild.
    ok("currentUnit -l m");
    at(2);
    plug("slab1.OutMesh").asMObject();
    const Rock& e = rock();
    EXPECT_DOUBLE_EQ(e.thickness, 100.0);
    EXPECT_DOUBLE_EQ(e.tensile, 100.0);
    EXPECT_DOUBLE_EQ(e.secDebrisTensile, 10.0);
    EXPECT_DOUBLE_EQ(e.secDebrisLength, 200.0);
    EXPECT_DOUBLE_EQ(e.secDebrisWidth, 40.0);
    EXPECT_DOUBLE_EQ(e.normalOffset, 0.0);
    EXPECT_DOUBLE_EQ(e.texThickness, 0.1) << "plain numbers are not converted";
    EXPECT_DOUBLE_EQ(e.sharedTensile, 0.1);
}

TEST_F(SlabNode, SoftQuadsZeroTheBevelsAndEmptyRampsGetDefaultKeys)
{
    buildSlab();
    ok("setAttr slab1.BevelSegments 3");
    ok("setAttr slab1.EdgeSegments 2");
    ok("setAttr slab1.TopoRampPointsOption 2");
    at(1);
    plug("slab1.OutMesh").asMObject();
    EXPECT_EQ(rock().bevelSegments, 3);
    EXPECT_EQ(rock().topoInner.borderFlags, 255);
    for (const char* ramp : {"TopoInnerRamp", "TopoOuterRamp"}) {
        MPlug r = plug(std::string("slab1.") + ramp);
        ASSERT_EQ(r.numElements(), 4u) << ramp;
        // The default keys skip logical index 2, so the third element by physical index is logical
        // 3. Code that walks these ramps must not treat the two as equal.
        const unsigned indices[] = {0, 1, 3, 4};
        for (unsigned i = 0; i < 4; ++i)
            EXPECT_EQ(r.elementByPhysicalIndex(i).logicalIndex(), indices[i]) << ramp;
    }
    ASSERT_EQ(rock().topoOuter.rampPositions.length(), 4u);
    // The engine's arrays are packed: entry 2 is the third key, not the key with logical index 2.
    EXPECT_FLOAT_EQ(rock().topoOuter.rampPositions[2], 0.75f);
    EXPECT_EQ(rock().topoOuter.rampInterpolations[0], 3);

    ok("setAttr slab1.MeshType 2");
    at(2);
    plug("slab1.OutMesh").asMObject();
    EXPECT_EQ(rock().bevelSegments, 3) << "the mesh type takes effect at the next rebuild";
    at(1);
    plug("slab1.OutMesh").asMObject();
    EXPECT_EQ(rock().bevelSegments, 0);
    EXPECT_EQ(rock().edgeSegments, 0);
    EXPECT_EQ(rock().topoRampPointsOption, 0);
    EXPECT_DOUBLE_EQ(rock().bevelOffset, 0.0);
}

TEST_F(SlabNode, AFailedBuildLeavesTheMeshAndPublishesEmptyRecords)
{
    // Without a target the engine cannot build, yet the pull must still leave valid records for
    // readers downstream.
    buildSlab(false);
    at(1);
    MObject mesh = value("slab1.OutMesh");
    EXPECT_TRUE(rock().notBuilt);
    EXPECT_EQ(newDebris().pieceCount, 0);
    MFnPluginData bakeFn(value("slab1.BakeInfo"));
    const BakeData& bake = *static_cast<const BakeData*>(bakeFn.data());
    // The flag is set even though no face was made, so a reader has to go by the length of the id
    // list.
    EXPECT_TRUE(bake.hasSlabMesh);
    EXPECT_EQ(bake.slabFaceIds.length(), 0u);
    at(2);
    EXPECT_EQ(value("slab1.OutMesh").isNull(), mesh.isNull()) << "the mesh output is not written";
}

TEST_F(SlabNode, ABusyPluginLeavesTheNodeAlone)
{
    buildSlab();
    pluginBusy = true;
    at(1);
    plug("slab1.OutMesh").asMObject();
    EXPECT_TRUE(rock().notBuilt) << "nothing is read or built";
    pluginBusy = false;
    // Nothing changed since: the busy pass left OutMesh dirty, so the next read builds it.
    plug("slab1.OutMesh").asMObject();
    EXPECT_FALSE(rock().notBuilt);
    EXPECT_GT(meshFaces("slab1.OutMesh"), 0);
}

TEST_F(SlabNode, InstanceNumbersAreSharedAcrossNodesAndStampReleasedPieces)
{
    buildSlab();
    ok("createNode Slab -n slab2");
    at(1);
    plug("slab1.OutMesh").asMObject();
    // Taken as a base instead of a fixed number, since the count is shared and other nodes may
    // already have drawn from it.
    const int first = plug("slab1.RBID").asInt();
    ok("connectAttr time1.outTime slab2.Time");
    plug("slab2.OutMesh").asMObject();
    EXPECT_EQ(plug("slab2.RBID").asInt(), first + 1);
}

} // namespace

namespace {

// The example's plate under its explosive: every piece the Slab releases reaches NewDebris
// once, in the evaluation that released it, carrying the node's instance number.
TEST_F(SlabNode, NewDebrisHoldsOnlyThePiecesOfItsOwnStep)
{
    host().interp().addScriptPath(std::string(KX_SOURCE_DIR) + "/examples");
    // The scene has to name its node slab1, which is what the helpers look up by default.
    ok("source \"slab_scene.mel\"");
    int published = 0;
    int framesWithPieces = 0;
    // Frames are played in order without gaps, because each record holds only the pieces released
    // in its own evaluation and a skipped frame would go uncounted.
    for (int frame = 1; frame <= 48; ++frame) {
        at(frame);
        const DebrisData& d = newDebris();
        published += d.pieceCount;
        if (d.pieceCount > 0) {
            ++framesWithPieces;
            EXPECT_EQ(d.sourceId, plug("slab1.RBID").asInt()) << "frame " << frame;
        }
    }
    // Release must spread over several frames, or the sum below could not reveal a piece that is
    // published again later.
    EXPECT_GT(framesWithPieces, 1);
    EXPECT_GT(published, 0);
    // An upper bound, as some pieces may never be released. Republishing would break it: 9 pieces
    // sent on two frames would add up to 18.
    EXPECT_LE(published, rock().pieceCount) << "no piece is published twice";
}

} // namespace

namespace {

// The deform target is wider than the control surface, so pieces off the centre are released at
// the start frame, and its transform stands 5 along X. Played, rewound and played again, the start frame launches the same debris, and
// the target's transform gives it no inherited motion, since no time has passed.
TEST_F(SlabNode, ARewoundPlayLaunchesTheDebrisOfTheFirst)
{
    // Index 0 is left free for the wider, shifted target made below.
    buildSlab(false);
    ok("nurbsPlane -n moved -w 14 -u 4 -v 4 -ax 0 1 0 -ch 0");
    ok("setAttr moved.tx 5");
    ok("setAttr slab1.Tensile 0.5");
    ok("connectAttr movedShape.worldSpace[0] slab1.TargetCG[0]");
    ok("setAttr slab1.DebrisInheritedMot 1");
    auto startFrame = [&] {
        at(1);
        const DebrisData& d = newDebris();
        // Copied out because newDebris() reuses one buffer; holding its reference would make the
        // three runs compare equal to themselves.
        std::vector<MVector> v;
        for (unsigned k = 0; k < d.velocities.length(); ++k)
            v.push_back(d.velocities[k]);
        return v;
    };
    const std::vector<MVector> first = startFrame();
    ASSERT_FALSE(first.empty());
    // Two played frames move the engine and its stored time past the start, so the next call is a
    // real rewind.
    at(2);
    newDebris();
    at(3);
    newDebris();
    const std::vector<MVector> again = startFrame();
    ok("setAttr slab1.DebrisInheritedMot 0");
    const std::vector<MVector> still = startFrame();
    // Sizes are asserted before the loop indexes all three lists by the length of the first.
    ASSERT_EQ(again.size(), first.size());
    ASSERT_EQ(still.size(), first.size());
    for (size_t k = 0; k < first.size(); ++k) {
        // Compared exactly, with no tolerance: a rebuild has to repeat the random choices as well
        // as the geometry.
        EXPECT_TRUE(again[k] == first[k]) << "record " << k;
        EXPECT_TRUE(still[k] == first[k]) << "record " << k;
    }
}

} // namespace
