// Piece outlines on the grid vertices: the walk, corner cutting, straight runs and seams.
#include "SlabRig.h"

#include <algorithm>

using namespace slabtest;

namespace {

using Outline = std::vector<std::pair<int, int>>;

int uses(const Outline& o, int x, int y)
{
    return static_cast<int>(std::count(o.begin(), o.end(), std::make_pair(x, y)));
}

} // namespace

TEST(SlabOutline, WalksCounterClockwiseFromTheLowestCell)
{
    Rig rig;
    // Piece 1 is an L of three cells; -1 around it.
    rig.layLabels(3, 3, {-1, 1, -1, -1, 1, 1, -1, -1, -1}, true);
    rig.rock->buildPieces();
    const Outline expected = {{1, 0}, {2, 0}, {2, 1}, {3, 1}, {3, 2}, {2, 2}, {1, 2}, {1, 1}, {1, 0}};
    // Straight runs along the margin stay (no outer optimising): the outline is the staircase.
    EXPECT_EQ(rig.outline(1), expected);
    EXPECT_EQ(rig.piece(1).outlineNeighbours.length(), expected.size());
    // Below the grid there is no cell at all (-2); the margin cells are -1.
    EXPECT_EQ(rig.piece(1).outlineNeighbours[0], -2);
    EXPECT_EQ(rig.piece(1).outlineNeighbours[2], -1);
}

TEST(SlabOutline, DiagonalContactSharesOneVertex)
{
    Rig rig;
    rig.layLabels(4, 4, {1, 1, -1, -1, 1, 1, -1, -1, -1, -1, 2, 2, -1, -1, 2, 2}, true);
    rig.rock->optimizeOuterEdges = true;
    rig.rock->buildPieces();
    const Outline a = rig.outline(1), b = rig.outline(2);
    // Piece 2 starts there, so its outline also ends there.
    EXPECT_EQ(uses(a, 2, 2), 1);
    EXPECT_EQ(uses(b, 2, 2), 2);
    for (const auto& v : a) {
        if (v != std::make_pair(2, 2)) {
            EXPECT_EQ(uses(b, v.first, v.second), 0);
        }
    }
    EXPECT_EQ(rig.rock->vertexUseCounts[2 * 5 + 2], 3);
}

TEST(SlabOutline, PieceTouchingItselfAtACornerIsOneOutline)
{
    Rig rig;
    rig.layLabels(2, 2, {1, -1, -1, 1}, true);
    rig.rock->buildPieces();
    const Outline o = rig.outline(1);
    ASSERT_FALSE(o.empty());
    EXPECT_EQ(o.front(), o.back());
    EXPECT_EQ(uses(o, 1, 1), 2);
    EXPECT_EQ(o.size(), 9u);
}

TEST(SlabOutline, LCornerBecomesADiagonalOnlyBetweenLargePieces)
{
    // Piece 2, a block in the lower right, meets piece 1 (the rest) at an L-shaped corner at
    // vertex (3, 3) where three cells of piece 1 meet one of piece 2.
    struct Case {
        const char* name;
        int block;
        bool preset;
        bool cut;
    };
    const Case cases[] = {
        {"both large", 3, false, true},
        {"small block", 2, false, false}, // four cells: too small to cut
        {"box pattern", 3, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        const int n = 6, corner = 6 - c.block;
        std::vector<int> labels;
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x)
                labels.push_back(x >= corner && y < c.block ? 2 : 1);
        rig.layLabels(n, n, labels, c.preset);
        rig.rock->buildPieces();
        const int id = c.block * 7 + corner;
        EXPECT_EQ(rig.rock->cornerVertices[static_cast<unsigned>(id)], c.block == 3 ? 1 : 0);
        EXPECT_EQ(uses(rig.outline(1), corner, c.block), c.cut ? 0 : 1);
        EXPECT_EQ(uses(rig.outline(2), corner, c.block), c.cut ? 0 : 1);
    }
}

TEST(SlabOutline, StraightRunsDropMiddleVertices)
{
    // Two pieces side by side on a 4 x 2 grid: the shared edge loses its middle vertex whatever
    // the option says; the border runs lose theirs only with outer edges optimised.
    for (bool optimise : {false, true}) {
        SCOPED_TRACE(optimise ? "optimised" : "plain");
        Rig rig;
        rig.layLabels(4, 2, {1, 1, 2, 2, 1, 1, 2, 2}, true);
        rig.rock->optimizeOuterEdges = optimise;
        rig.rock->buildPieces();
        EXPECT_EQ(rig.rock->droppedVertices[1 * 5 + 2], 1); // (2, 1) between the pieces
        EXPECT_EQ(rig.rock->droppedVertices[0 * 5 + 1], optimise ? 1 : 0); // (1, 0) on the border
        rig.rock->meshPieces();
        EXPECT_EQ(rig.piece(1).outlineGridIds.length(), optimise ? 5u : 8u);
    }
}

TEST(SlabOutline, PeriodicSeamIsNoBorder)
{
    Rig rig;
    rig.layLabels(4, 2, {1, 1, 2, 2, 1, 1, 2, 2}, true);
    rig.rock->periodicU = true;
    rig.rock->buildPieces();
    // Piece 2's right edge runs up column 4; across the seam lies column 0, piece 1.
    const Outline o = rig.outline(2);
    const MIntArray& nb = rig.piece(2).outlineNeighbours;
    bool sawSeam = false;
    for (size_t k = 0; k + 1 < o.size(); ++k)
        if (o[k].first == 4 && o[k + 1].first == 4) {
            EXPECT_EQ(nb[static_cast<unsigned>(k)], 1);
            sawSeam = true;
        }
    EXPECT_TRUE(sawSeam);
    // The seam vertices are never dropped, so the seam column keeps its middle vertex.
    EXPECT_EQ(rig.rock->droppedVertices[1 * 5 + 4], 0);
}
