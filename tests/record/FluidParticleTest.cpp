// The FluidParticle node: finding its fluid, where particles land in the fluid's voxels (the
// transform undone rotation first), the setFluidAttr lines it runs, and the particles it skips.
#include "RecordFixture.h"

#include "record/FluidParticle.h"
#include "record/FluidVoxel.h"

#include "ParticleSourceNode.h"

#include <maya/MEulerRotation.h>
#include <maya/MFnArrayAttrsData.h>
#include <maya/MFnFluid.h>
#include <maya/MVectorArray.h>

#include <cmath>
#include <limits>

namespace {

TEST(FluidVoxelMap, IndicesFromPositions)
{
    FluidVoxel grid;
    // Ten voxels over ten units make each voxel one unit wide, with the box centred on the origin:
    // the index is the whole part of x + 5. So 4.99 gives 9, -4.99 gives 0 and 0.5 gives 5.
    grid.dimensions[0] = grid.dimensions[1] = grid.dimensions[2] = 10.0;
    grid.resolution[0] = grid.resolution[1] = grid.resolution[2] = 10;
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        MPoint p;
        bool inside;
        unsigned i, j, k;
    } cases[] = {
        {{0, 0, 0}, true, 5, 5, 5},       // the centre: the middle voxel
        {{-5, 0, 0}, true, 0, 5, 5},      // on the lower face
        {{5, 5, 5}, true, 9, 9, 9},       // on the upper faces: the last voxel, not one past it
        {{4.99, -4.99, 0.5}, true, 9, 0, 5},
        {{5.01, 0, 0}, false, 0, 0, 0},   // beyond half the width
        {{0, -5.01, 0}, false, 0, 0, 0},
        {{0, 0, 6}, false, 0, 0, 0},
        {{NAN, 0, 0}, false, 0, 0, 0},
        {{0, inf, 0}, false, 0, 0, 0},
    };
    for (const Case& c : cases) {
        unsigned index[3] = {99, 99, 99};
        ASSERT_EQ(grid.voxelOf(c.p, index), c.inside) << c.p.x << " " << c.p.y << " " << c.p.z;
        if (c.inside) {
            // Packs the three indices into one number, as in 905 for (9, 0, 5), so that a failure
            // shows them together. With ten voxels a side each index has one digit.
            EXPECT_EQ(index[0] * 100 + index[1] * 10 + index[2], c.i * 100 + c.j * 10 + c.k)
                << c.p.x << " " << c.p.y << " " << c.p.z;
        }
    }
    unsigned index[3];
    FluidVoxel flat = grid;
    // Without height there is no voxel size to divide by, so even the centre has to be refused.
    flat.dimensions[1] = 0.0;
    EXPECT_FALSE(flat.voxelOf(MPoint(0, 0, 0), index)) << "a box without height holds nothing";
    EXPECT_FALSE(FluidVoxel().voxelOf(MPoint(0, 0, 0), index)) << "no fluid known";
}

TEST(FluidVoxelMap, RotationIsUndoneBeforeTheTranslation)
{
    // Maya multiplies points as rows from the left, so this quarter turn takes x to y and its
    // inverse takes (1, 0, 0) to (0, -1, 0).
    const MMatrix rotation = MEulerRotation(0, 0, M_PI / 2).asMatrix();
    const MVector translation(3, 0, 0);
    const MPoint p(1, 0, 0);
    const MPoint local = FluidVoxel::toFluidFrame(p, rotation.inverse(), translation);
    // p R^-1 = (0, -1, 0), then - T.
    EXPECT_NEAR(local.distanceTo(MPoint(-3, -1, 0)), 0.0, 1e-12);
    // Subtracting first gives (-2, 0, 0), which the inverse turns into (0, 2, 0), about 4.2 away
    // from (-3, -1, 0). The test would notice swapped steps.
    const MPoint otherOrder = MPoint(MPoint(p - translation) * rotation.inverse());
    EXPECT_GT(local.distanceTo(otherOrder), 1.0) << "(p - T) R^-1 lands elsewhere";
}

// Builds a small scene in which a source node feeds particles to the FluidParticle node, which
// injects them into a fluid of ten voxels a side. A test sets the positions, changes the time and
// then reads the grids.
class FluidParticleNode : public RecordScene {
protected:
    void SetUp() override
    {
        RecordScene::SetUp();
        kx::dg::Registry& r = kx::dg::Registry::instance();
        // The registry is a single instance shared by the tests, so the type is registered only
        // when an earlier test has not done so.
        if (!r.findType("kxParticleSource"))
            r.registerNodeType("kxParticleSource", 0x7f0b03, &KxParticleSource::creator,
                               &KxParticleSource::initialize, MPxNode::kDependNode, "kxTests");
        MFnArrayAttrsData fn;
        // The source keeps its particle data in a static member; it is filled before any node is
        // created, so it exists by the first evaluation.
        KxParticleSource::data = fn.create();
        ok("createNode transform -n smoke");
        ok("createNode fluidShape -n smokeShape -p smoke");
        ok("setAttr smokeShape.resolutionW 10; setAttr smokeShape.resolutionH 10; setAttr smokeShape.resolutionD 10");
        ok("setAttr smokeShape.dimensionsW 10; setAttr smokeShape.dimensionsH 10; setAttr smokeShape.dimensionsD 10");
        ok("createNode FluidParticle -n fp");
        ok("createNode kxParticleSource -n src");
        ok("connectAttr time1.outTime src.time");
        ok("connectAttr time1.outTime fp.Time");
        // The time reaches the fluid by way of fp, not from time1 directly, which ties the fluid's
        // time to the node that injects into it.
        ok("connectAttr -f fp.Time smokeShape.currentTime");
        ok("connectAttr smokeShape.message fp.FluidShape");
        ok("connectAttr src.output fp.ParticleData[0]");
    }
    void TearDown() override
    {
        // A static member would outlive the scene, so it is let go here. The time unit goes back
        // to film because one test switches it to ntsc.
        KxParticleSource::data = MObject();
        ok("currentUnit -t film");
        RecordScene::TearDown();
    }
    // Replaces the positions in the shared data in place. It marks nothing as changed, so the
    // tests follow it with a currentTime to have the new positions used.
    void particles(std::initializer_list<MVector> positions)
    {
        MFnArrayAttrsData fn(KxParticleSource::data);
        MVectorArray& p = fn.vectorArray("position");
        p.clear();
        for (const MVector& v : positions)
            p.append(v);
    }
    float voxel(const char* grid, unsigned i, unsigned j, unsigned k)
    {
        MFnFluid fn(kx::dg::Graph::instance().findNode("smokeShape"));
        // The grids are flat arrays; the fluid itself turns the three indices into a position in
        // them.
        const int at = fn.index(static_cast<int>(i), static_cast<int>(j), static_cast<int>(k));
        if (std::string(grid) == "density")
            return fn.density()[at];
        if (std::string(grid) == "temperature")
            return fn.temperature()[at];
        if (std::string(grid) == "fuel")
            return fn.fuel()[at];
        float *r, *g, *b;
        fn.getColors(r, g, b);
        // Any name not handled above, other than red and green, reads blue, so a misspelt grid
        // name does not fail by itself.
        return std::string(grid) == "red" ? r[at] : std::string(grid) == "green" ? g[at] : b[at];
    }
    FluidParticle& node()
    {
        MFnDependencyNode fn(kx::dg::Graph::instance().findNode("fp"));
        return *static_cast<FluidParticle*>(fn.userNode());
    }
};

TEST_F(FluidParticleNode, InjectsIntoTheVoxelOfEachParticle)
{
    ok("setAttr fp.Density 0.5; setAttr fp.Heat 2; setAttr fp.Fuel 0.25");
    // Two particles share the middle voxel, one sits at the edges in voxel (0, 9, 9), and the last
    // is outside, as 6 is beyond half the width of 5.
    particles({MVector(0, 0, 0), MVector(0, 0, 0), MVector(-5, 4.9, 5), MVector(6, 0, 0)});
    ::testing::internal::CaptureStdout();
    ok("currentTime 1");
    EXPECT_NE(::testing::internal::GetCapturedStdout().find("10 10 10\n"), std::string::npos)
        << "the look-up prints the resolution";
    EXPECT_FLOAT_EQ(voxel("density", 5, 5, 5), 1.0f) << "two particles add twice";
    EXPECT_FLOAT_EQ(voxel("temperature", 5, 5, 5), 4.0f);
    EXPECT_FLOAT_EQ(voxel("fuel", 5, 5, 5), 0.5f);
    EXPECT_FLOAT_EQ(voxel("density", 0, 9, 9), 0.5f) << "lower face and upper face";
    EXPECT_FLOAT_EQ(voxel("red", 5, 5, 5), 0.0f) << "no colour without FluidColorFlag";

    ok("setAttr fp.FluidColorFlag 1; setAttr fp.FluidColor 0.1 0.2 0.3");
    particles({MVector(0, 0, 0)});
    ok("currentTime 2");
    // What was injected stays in the grid: 1.0 from the first time plus 0.5 for the single
    // particle now.
    EXPECT_FLOAT_EQ(voxel("density", 5, 5, 5), 1.5f);
    EXPECT_FLOAT_EQ(voxel("green", 5, 5, 5), 0.2f);
    EXPECT_TRUE(errors.empty()) << errors;
}

TEST_F(FluidParticleNode, FollowsTheFluidTransformRotationFirst)
{
    ok("setAttr smoke.rotateZ 90; setAttr smoke.translate 3 0 0");
    particles({MVector(1, 0, 0)});
    ok("currentTime 1");
    // The transform reports its translation in object space as T = (0, -3, 0). The rotation is
    // undone first: (1, 0, 0) R^-1 - T = (0, -1, 0) - T = (0, 2, 0), voxel (5, 7, 5); subtracting
    // first, (p - T) R^-1 = (3, -1, 0), would be voxel (8, 4, 5).
    EXPECT_FLOAT_EQ(voxel("density", 5, 7, 5), 1.0f);
    EXPECT_FLOAT_EQ(voxel("density", 8, 4, 5), 0.0f);
}

TEST_F(FluidParticleNode, FindsItsFluidAtAnyTimeAndRate)
{
    // At 30 frames a second, frame 7 is 7/30 s. The look-up may therefore not wait for one
    // particular time.
    ok("currentUnit -t ntsc");
    particles({MVector(0, 0, 0)});
    ok("currentTime 7");
    EXPECT_EQ(node().fluidName(), MString("smokeShape"));
    EXPECT_FLOAT_EQ(voxel("density", 5, 5, 5), 1.0f) << "looked up though no time is 1/24 s";

    // Resizing is seen at the next look-up only; another fluid on FluidShape is one.
    ok("setAttr smokeShape.dimensionsW 20");
    ok("currentTime 8");
    // The size is kept from the look-up at frame 7, so the new width of 20 is not seen yet.
    EXPECT_EQ(node().grid().dimensions[0], 10.0);
    ok("createNode transform -n fog");
    ok("createNode fluidShape -n fogShape -p fog");
    ok("setAttr fogShape.resolutionW 4; setAttr fogShape.resolutionH 4; setAttr fogShape.resolutionD 4");
    // The -f flag replaces the existing connection, so the node changes from smokeShape to
    // fogShape in one step.
    ok("connectAttr -f fogShape.message fp.FluidShape");
    ok("currentTime 9");
    EXPECT_EQ(node().fluidName(), MString("fogShape"));
    EXPECT_TRUE(errors.empty()) << errors;
}

TEST_F(FluidParticleNode, NoFluidNoWork)
{
    ok("disconnectAttr smokeShape.message fp.FluidShape");
    particles({MVector(0, 0, 0)});
    ::testing::internal::CaptureStdout();
    ok("currentTime 1");
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "") << "no look-up without a fluid";
    EXPECT_FLOAT_EQ(voxel("density", 5, 5, 5), 0.0f);

    ok("connectAttr smokeShape.message fp.FluidShape");
    // Set before the time changes, so the look-up that follows the new connection already finds
    // the depth of 0.
    ok("setAttr smokeShape.dimensionsD 0");
    ok("currentTime 2");
    EXPECT_FLOAT_EQ(voxel("density", 5, 5, 5), 0.0f) << "a box without depth takes nothing";
    EXPECT_TRUE(errors.empty()) << errors;
}

TEST_F(FluidParticleNode, SkipsElementsThatLostTheirConnection)
{
    ok("createNode kxParticleSource -n src2");
    ok("connectAttr time1.outTime src2.time");
    // Index 3 leaves 1 and 2 unused, so the node cannot take the elements to be numbered without
    // gaps.
    ok("connectAttr src2.output fp.ParticleData[3]");
    particles({MVector(0, 0, 0)});
    ok("currentTime 1");
    EXPECT_FLOAT_EQ(voxel("density", 5, 5, 5), 2.0f) << "both elements";
    ok("disconnectAttr src2.output fp.ParticleData[3]");
    ok("currentTime 2");
    // The 2.0 from the first time plus 1.0 from the source still connected; data left in element 3
    // would have made it 4.0.
    EXPECT_FLOAT_EQ(voxel("density", 5, 5, 5), 3.0f) << "only the connected one";
}

} // namespace
