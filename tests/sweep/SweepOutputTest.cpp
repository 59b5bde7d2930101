// What the Sweep node publishes once it cuts and breaks: the segmented mesh on OutMesh with its
// face bookkeeping in BakeInfo, and the released pieces on NewDebris for one evaluation only.
#include "SweepSceneFixture.h"

#include "foundation/BakeData.h"
#include "foundation/DebrisData.h"

#include <maya/MFnIntArrayData.h>
#include <maya/MFnMesh.h>

TEST_F(SweepScene, SegmentedMeshAndDebrisReachTheOutputs)
{
    buildScene();
    ok("setAttr sweep1.CutsOption 1");
    ok("setAttr sweep1.FirstCut 1");
    ok("setAttr sweep1.SecondCut 1");
    ok("setAttr sweep1.ThirdCut 1");
    ok("setAttr sweep1.SecDebrisSnapAmt 2");
    ok("setAttr sweep1.StickyBaseFlag 1"); // read at the start
    frame(1);
    MFnMesh mesh(value("sweep1.OutMesh"));
    ASSERT_GT(mesh.numPolygons(), 0);
    EXPECT_EQ(engine().segmentCount, 4);
    const BakeData* bake = published<BakeData>("sweep1.BakeInfo");
    ASSERT_NE(bake, nullptr);
    EXPECT_TRUE(bake->hasSlabMesh);
    EXPECT_EQ(static_cast<int>(bake->slabFaceIds.length()), mesh.numPolygons());
    EXPECT_EQ(static_cast<int>(bake->slabFaceTypes.length()), mesh.numPolygons());
    EXPECT_EQ(static_cast<int>(bake->slabPoints.length()), mesh.numVertices());
    EXPECT_EQ(published<DebrisData>("sweep1.NewDebris")->pieceCount, 0);
    // The cut list that the tri-cut made is written back for "Array Cuts".
    const MIntArray cuts = MFnIntArrayData(value("sweep1.ArrayCut")).array();
    ASSERT_EQ(cuts.length(), 3u);
    EXPECT_EQ(cuts[0], 3);
    EXPECT_EQ(cuts[1], 2);
    EXPECT_EQ(cuts[2], 1);

    // The deform target lies 0.3 above the control plane: a limit of 0.2 breaks every segment
    // but the sticky base.
    ok("setAttr sweep1.Tensile 0.2");
    frame(2);
    const DebrisData* debris = published<DebrisData>("sweep1.NewDebris");
    ASSERT_EQ(debris->pieceCount, 3 * 3);
    EXPECT_EQ(debris->debrisTypes[0], 0);
    EXPECT_EQ(debris->debrisTypes[1], 1);
    EXPECT_EQ(debris->sourceId, node().rigidBodyNumber());
    MFnMesh left(value("sweep1.OutMesh"));
    EXPECT_EQ(left.numPolygons(), engine().sweepMesh->record(1).faceCount);
    EXPECT_EQ(engine().brokenCount, 3);

    // The pieces go out once.
    frame(3);
    EXPECT_EQ(published<DebrisData>("sweep1.NewDebris")->pieceCount, 0);
    // The start rebuilds whole segments.
    ok("setAttr sweep1.Tensile 1");
    frame(1);
    EXPECT_EQ(engine().brokenCount, 0);
    EXPECT_EQ(MFnMesh(value("sweep1.OutMesh")).numPolygons(), mesh.numPolygons());
}

namespace {

// BakeInfo carries the mesh's per-face lists and rest points as they stand, with a zero normal
// per point.
void expectBakeFollowsMesh(const BakeData& bake, const SweepMesh& mesh, int meshVertices)
{
    const auto sameInts = [](const MIntArray& a, const MIntArray& b) {
        if (a.length() != b.length())
            return false;
        for (unsigned i = 0; i < a.length(); ++i)
            if (a[i] != b[i])
                return false;
        return true;
    };
    EXPECT_TRUE(sameInts(bake.slabFaceIds, mesh.faceIds));
    EXPECT_TRUE(sameInts(bake.slabFaceVisible, mesh.faceFlags));
    EXPECT_TRUE(sameInts(bake.slabFaceTypes, mesh.faceTypes));
    ASSERT_EQ(static_cast<int>(bake.slabPoints.length()), meshVertices);
    ASSERT_EQ(bake.slabPoints.length(), mesh.referencePoints.length());
    for (unsigned i = 0; i < bake.slabPoints.length(); ++i)
        EXPECT_TRUE(bake.slabPoints[i] == mesh.referencePoints[i]) << "rest point " << i;
    ASSERT_EQ(bake.slabNormals.length(), bake.slabPoints.length());
    for (unsigned i = 0; i < bake.slabNormals.length(); ++i)
        EXPECT_TRUE(bake.slabNormals[i] == MVector::zero) << "normal " << i;
}

} // namespace

TEST_F(SweepScene, BakeInfoFollowsTheMeshFrameByFrame)
{
    buildScene();
    ok("setAttr sweep1.CutsOption 1");
    ok("setAttr sweep1.FirstCut 1");
    ok("setAttr sweep1.SecondCut 1");
    ok("setAttr sweep1.ThirdCut 1");
    ok("setAttr sweep1.StickyBaseFlag 1");
    // Still frames, a frame that breaks all but the base, frames after it, a start that makes
    // the segments whole again, and a start with other cuts.
    const struct Step {
        double time;
        const char* mel;
    } steps[] = {{1, nullptr},
                 {2, nullptr},
                 {3, "setAttr sweep1.Tensile 0.2"},
                 {4, nullptr},
                 {1, "setAttr sweep1.Tensile 1"},
                 {2, nullptr},
                 {1, "setAttr sweep1.FirstCut 2"},
                 {2, nullptr}};
    for (const Step& step : steps) {
        SCOPED_TRACE("frame " + std::to_string(step.time) + (step.mel ? std::string(" after ") + step.mel : ""));
        if (step.mel)
            ok(step.mel);
        frame(step.time);
        const BakeData* bake = published<BakeData>("sweep1.BakeInfo");
        ASSERT_NE(bake, nullptr);
        expectBakeFollowsMesh(*bake, *engine().sweepMesh, MFnMesh(value("sweep1.OutMesh")).numVertices());
    }
}
