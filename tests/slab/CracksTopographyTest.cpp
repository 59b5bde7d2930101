// Crack opening along the outlines, and the topography layers.
#include "SlabRig.h"

#include "dg/Graph.h"

#include <cmath>

using namespace slabtest;

namespace {

// Four 2 x 2 box pieces with every outline vertex a crack candidate, and a cracks target that
// the test moves away from the source.
struct CrackRig : Rig {
    MObject cracksData = flatPlane();
    std::unique_ptr<Surface> cracks = model(cracksData);
    explicit CrackRig(short meshType)
    {
        Rock& r = *rock;
        r.cellCountU = r.cellCountV = 4;
        r.boxSizeU = r.boxSizeV = 2;
        r.optimizeOuterEdges = true;
        r.meshType = meshType;
        r.thickness = 1.0;
        r.cracksFlag = true;
        r.cracksMap.option = 1;
        r.crackThreshold = 1.0;
        r.crackUpperAmount = 0.02;
        r.crackLowerAmount = 0.01;
        r.secDebrisCrackAmt = 1;
        r.targetSurfaces[3] = cracks.get();
        r.previousTime = MTime(1.0, MTime::uiUnit());
        r.reset();
    }
    void gap(double z) { moveSurface(cracksData, [z](const MPoint& p) { return MVector(0, 0, z - p.z); }); }
    void frame(double t)
    {
        rock->currentTime = MTime(t, MTime::uiUnit());
        rock->step();
        rock->shiftFrame(rock->currentTime);
    }
};

} // namespace

TEST(SlabCracks, GapAtTheThresholdDoesNotOpen)
{
    CrackRig rig(0);
    rig.gap(1.0);
    rig.frame(1.0);
    EXPECT_FALSE(rig.piece(1).crackOpenBits->test(0));
    EXPECT_EQ(rig.rock->debris.pieceCount, 0);
    // A vertex without its crack bit never opens.
    rig.piece(1).crackBits->set(1, false);
    rig.gap(1.5);
    rig.rock->currentTime = MTime(2.0, MTime::uiUnit());
    rig.rock->step();
    EXPECT_TRUE(rig.piece(1).crackOpenBits->test(0));
    EXPECT_FALSE(rig.piece(1).crackOpenBits->test(1));
}

TEST(SlabCracks, SimpleCornerMovesAlongTheDiagonalAndReleasesOnce)
{
    CrackRig rig(0);
    rig.gap(30.0); // upper amount min(30 x 0.02, 1) = 0.6, lower 0.3
    rig.rock->currentTime = MTime(2.0, MTime::uiUnit());
    rig.rock->step();
    const RockPiece& p = rig.piece(1);
    // Vertex 0 is the corner (0, 0): a right angle, so the pull is 1.41421 times the amount
    // along the inward diagonal.
    EXPECT_NEAR(p.uArray[0], 0.6, 1e-6);
    EXPECT_NEAR(p.vArray[0], 0.6, 1e-6);
    EXPECT_NEAR(p.uArray[4], 0.3, 1e-6);
    // Both wall columns beside it show; its points and its neighbours' are no longer shared.
    EXPECT_EQ(p.faceCapFlags[static_cast<unsigned>(p.capFaceCount)], 1);
    EXPECT_EQ(p.faceCapFlags[static_cast<unsigned>(p.capFaceCount + 3)], 1);
    EXPECT_EQ(p.sharedKeys[0], -1);
    EXPECT_EQ(p.sharedKeys[5], -1);
    // Every vertex of the four pieces opened for the first time: one fragment per piece.
    EXPECT_EQ(rig.rock->debris.pieceCount, 4);
    rig.rock->shiftFrame(rig.rock->currentTime);
    rig.rock->currentTime = MTime(3.0, MTime::uiUnit());
    rig.rock->step();
    EXPECT_EQ(rig.rock->debris.pieceCount, 0);
    // With the gap gone the Simple mesh keeps the opened position.
    rig.gap(0.0);
    rig.rock->currentTime = MTime(4.0, MTime::uiUnit());
    rig.rock->step();
    EXPECT_NEAR(p.uArray[0], 0.6, 1e-6);
}

TEST(SlabCracks, SharpCornerPullsFartherAlongItsBisector)
{
    // Piece 1's corner (0, 0) narrowed to 60 degrees: its previous outline vertex moved from the
    // v axis onto the line at 60 degrees to the u axis, the next one left on the u axis. The
    // inward bisector then points at 30 degrees, and its length 1 / cos(60 degrees) = 2 keeps the
    // offset edges parallel: an amount of 0.6 moves the corner to (0.6 sqrt 3, 0.6).
    CrackRig rig(0);
    RockPiece& p = rig.piece(1);
    const unsigned r = static_cast<unsigned>(p.upperCount);
    ASSERT_EQ(p.surfaceCoords[0].x, 0.0);
    ASSERT_EQ(p.surfaceCoords[0].y, 0.0);
    ASSERT_GT(p.surfaceCoords[1].x, 0.0);
    ASSERT_EQ(p.surfaceCoords[1].y, 0.0);
    ASSERT_EQ(p.surfaceCoords[r - 1].x, 0.0);
    const double d = p.surfaceCoords[r - 1].y;
    ASSERT_GT(d, 0.0);
    p.surfaceCoords[r - 1].x = d / 2.0;
    p.surfaceCoords[r - 1].y = d * std::sqrt(3.0) / 2.0;
    rig.gap(30.0); // upper amount 0.6, lower 0.3
    rig.rock->currentTime = MTime(2.0, MTime::uiUnit());
    rig.rock->step();
    EXPECT_NEAR(p.uArray[0], 0.6 * std::sqrt(3.0), 1e-6);
    EXPECT_NEAR(p.vArray[0], 0.6, 1e-6);
    EXPECT_NEAR(p.uArray[r], 0.3 * std::sqrt(3.0), 1e-6);
    EXPECT_NEAR(p.vArray[r], 0.3, 1e-6);
}

TEST(SlabCracks, AmountIsCappedAtOne)
{
    for (double gap : {40.0, 100.0}) {
        CrackRig rig(0);
        rig.rock->crackUpperAmount = 0.5;
        rig.rock->crackNormalize = true;
        // Amounts act in fractions of the domain, each direction in its own.
        rig.rock->uRange = 0.1;
        rig.rock->vRange = 0.2;
        rig.gap(gap);
        rig.rock->currentTime = MTime(2.0, MTime::uiUnit());
        rig.rock->step();
        EXPECT_NEAR(rig.piece(1).uArray[0], 0.1, 1e-6) << gap;
        EXPECT_NEAR(rig.piece(1).vArray[0], 0.2, 1e-6) << gap;
    }
}

TEST(SlabCracks, QuadCapFollowsItsOutline)
{
    CrackRig rig(1);
    const RockPiece& p = rig.piece(1);
    rig.gap(5.0); // upper amount 0.1
    rig.rock->currentTime = MTime(2.0, MTime::uiUnit());
    rig.rock->step();
    EXPECT_EQ(rig.rock->debris.pieceCount, 4);
    // Every cap point moves into the piece or stays; none leaves the piece's UV box.
    for (unsigned k = 0; k < static_cast<unsigned>(p.upperCount); ++k) {
        EXPECT_GE(p.uArray[k], -1e-6f);
        EXPECT_LE(p.uArray[k], 0.5f + 1e-6f);
    }
    // The corner sample (0, 0) moved inward along the diagonal.
    const unsigned corner = static_cast<unsigned>(p.outlineVertexPoints[0]);
    EXPECT_NEAR(p.uArray[corner], 0.1, 1e-6);
    EXPECT_NEAR(p.vArray[corner], 0.1, 1e-6);
}

namespace {

TopoLayer& layerOf(Rock& r, int index)
{
    TopoLayer* layers[4] = {&r.topoUpper, &r.topoLower, &r.topoInner, &r.topoOuter};
    return *layers[index];
}

} // namespace

TEST(SlabTopography, GammaAndThresholdShapeTheStoredValue)
{
    struct Case {
        int grey;
        double gamma, threshold, expected;
    };
    const Case cases[] = {
        {64, 1.0, 0.0, 64.0 / 255}, {64, 2.0, 0.0, std::sqrt(64.0 / 255)}, {0, 2.0, 0.5, -0.5}, {255, 3.0, 0.25, 0.75}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "grey " << c.grey << " gamma " << c.gamma);
        const std::string path = writeGreyImage("topo", 8, 8, [&](unsigned, unsigned) { return c.grey; });
        Rig rig;
        Rock& r = *rig.rock;
        r.cellCountU = r.cellCountV = 4;
        r.boxSizeU = r.boxSizeV = 2;
        r.topoUpper.beforeOption = 3;
        r.topoUpper.beforeFile = MString(path.c_str());
        r.topoUpper.beforeGamma = c.gamma;
        r.topoUpper.beforeThreshold = c.threshold;
        r.reset();
        EXPECT_NEAR(rig.piece(1).topoBefore[0], c.expected, 1e-6);
        EXPECT_EQ(rig.piece(1).topoBefore[static_cast<unsigned>(rig.piece(1).upperCount)], 0.0f); // lower untouched
    }
}

TEST(SlabTopography, BlendModesAndTheirFallbacks)
{
    struct Case {
        short mode;
        double l;
        double expected; // with B = 2 and A = 3
    };
    const Case cases[] = {{4, 0.0, 2.0}, {4, 0.5, 0.5 * 2 + 0.25 * 3}, {4, 2.0, 4.0 * 3}, {3, 0.0, 2.0},
                          {3, 2.0, 2.0 + 3 * 2.0}, {1, 5.0, 2.0}, {2, 5.0, 3.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " l " << c.l);
        Rig rig;
        Rock& r = *rig.rock;
        r.cellCountU = r.cellCountV = 4;
        r.boxSizeU = r.boxSizeV = 2;
        r.topoUpper.blendMode = c.mode;
        r.topoUpper.beforeOption = r.topoUpper.afterOption = 1;
        r.topoUpper.beforeMap = r.topoUpper.afterMap = "noMap";
        r.reset(); // the maps fail to sample: the options fall back, the values stay 0
        r.topoUpper.beforeOption = r.topoUpper.afterOption = 1;
        for (int i = 1; i < r.pieceCount; ++i) {
            RockPiece& p = rig.piece(i);
            for (unsigned k = 0; k < p.pointCount; ++k) {
                p.topoBefore[k] = 1.0f;
                p.topoAfter[k] = 1.0f;
            }
        }
        r.topoUpper.beforeScale = 2.0;
        r.topoUpper.afterScale = 1.0;
        r.topoUpper.afterOffset = 2.0;
        rig.moveDeform(MVector(0, 0, c.l));
        r.updateTopography();
        const RockPiece& p = rig.piece(1);
        EXPECT_NEAR(p.topoHeight[0], c.expected, 1e-9);
        EXPECT_EQ(p.topoHeight[static_cast<unsigned>(p.upperCount)], 0.0); // lower layer off
    }
    // Before Only without a Before source: the mode drops to 0 and the heights stay.
    Rig rig;
    rig.rock->cellCountU = rig.rock->cellCountV = 4;
    rig.rock->boxSizeU = rig.rock->boxSizeV = 2;
    rig.rock->topoUpper.blendMode = 1;
    rig.rock->reset();
    rig.piece(1).topoHeight[0] = 7.0;
    rig.rock->updateTopography();
    EXPECT_EQ(rig.rock->topoUpper.blendMode, 0);
    EXPECT_EQ(rig.piece(1).topoHeight[0], 7.0);
    // A controlled blend whose control surface is not connected is switched off with a message.
    rig.rock->topoLower.blendMode = 4;
    rig.rock->topoLower.blendControl = 1; // the pressure target, not connected
    const std::string out = captured([&] { rig.rock->updateTopography(); });
    EXPECT_NE(out.find("not connected"), std::string::npos);
    EXPECT_EQ(rig.rock->topoLower.blendMode, 0);
}

TEST(SlabTopography, SideMasksAndRampProfiles)
{
    // Domain [0.25, 0.75] in both directions: border walls are recognised against the domain's
    // own bounds, not against 0 and 1.
    Rig wide([] {
        return surfaceData(2, 2, 1, 1, knots({0.25, 0.75}), knots({0.25, 0.75}),
                           [](int i, int j) { return MPoint(10 * i, 10 * j, 0); });
    });
    Rock& w = *wide.rock;
    w.cellCountU = w.cellCountV = 4;
    w.boxSizeU = w.boxSizeV = 2;
    w.optimizeOuterEdges = true;
    w.thickness = 1.0;
    w.edgeSegments = 1;
    for (int index : {2, 3}) {
        TopoLayer& layer = layerOf(w, index);
        layer.rampSampleFlag = true;
        layer.borderFlags = 255;
        for (float pos : {0.0f, 1.0f}) {
            layer.rampPositions.append(pos);
            layer.rampValues.append(index == 2 ? 1.0f : 2.0f);
            layer.rampInterpolations.append(1);
        }
        layer.ramp.setFromRamp(layer.rampPositions, layer.rampValues, layer.rampInterpolations, 0.0f, 1.0);
    }
    w.reset();
    const RockPiece& p = wide.piece(1);
    // Piece 1 at the lower-left corner: outline (0,0) (2,0) (2,2) (0,2) in cells. Its side points
    // are those of columns 0 to 3.
    const unsigned first = static_cast<unsigned>(p.capPointCount);
    ASSERT_EQ(p.pointCount, first + 4);
    for (unsigned k = 0; k < static_cast<unsigned>(p.capPointCount); ++k)
        EXPECT_EQ(p.topoMask[k] & 12, 0) << "cap point " << k;
    // Column 0 (0,0) sits between two border walls; columns 1 and 3 touch one border and one
    // fracture wall: Outer only; column 2 (1,1) is between fracture walls: Inner.
    const int masks[4] = {8, 8, 4, 8};
    for (unsigned c = 0; c < 4; ++c)
        EXPECT_EQ(p.topoMask[first + c], masks[c]) << "column " << c;
    // Outer ramp values reach columns whose vertex lies on the domain's edge; cells (2,0) and
    // (0,2) are on it, (2,2) is not and takes the Inner ramp.
    EXPECT_FLOAT_EQ(p.topoBefore[first + 0], 2.0f);
    EXPECT_FLOAT_EQ(p.topoBefore[first + 1], 2.0f);
    EXPECT_FLOAT_EQ(p.topoBefore[first + 2], 1.0f);
    EXPECT_FLOAT_EQ(p.topoAfter[first + 3], 2.0f);
}
