// Piece outlines on the grid vertices: the walk, corner cutting, straight runs and seams.
#include "SlabRig.h"

#include <maya/MFnMesh.h>

#include <algorithm>
#include <string>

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
        bool top = false;
    };
    const Case cases[] = {
        {"both large", 3, false, true},
        {"small block", 2, false, false}, // four cells: too small to cut
        {"box pattern", 3, true, false},
        // The block in the upper right starts its outline at the L corner, which it then uses
        // twice: three uses in all, one too many to cut.
        {"block starts there", 3, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        const int n = 6, corner = 6 - c.block;
        std::vector<int> labels;
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x)
                labels.push_back(x >= corner && (c.top ? y >= n - c.block : y < c.block) ? 2 : 1);
        rig.layLabels(n, n, labels, c.preset);
        rig.rock->buildPieces();
        const int row = c.top ? n - c.block : c.block, id = row * 7 + corner;
        EXPECT_EQ(rig.rock->cornerVertices[static_cast<unsigned>(id)], c.block == 3 ? 1 : 0);
        EXPECT_EQ(uses(rig.outline(1), corner, row), c.cut ? 0 : 1);
        EXPECT_EQ(uses(rig.outline(2), corner, row), c.cut ? 0 : c.top ? 2 : 1);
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

TEST(SlabOutline, AStraightRunEndsWhereTheMarginEnds)
{
    // Piece 1 is the left column; right of it the margin (-1) below and piece 2 above. Along
    // piece 1's right edge, (1, 1) lies between two margin edges, (1, 2) between a margin edge
    // and a piece edge, (1, 3) between two piece edges.
    struct Row {
        int x, y;
        bool plain, optimised;
    };
    const Row rows[] = {{1, 1, false, true}, {1, 2, false, false}, {1, 3, true, true}};
    for (bool optimise : {false, true}) {
        SCOPED_TRACE(optimise ? "optimised" : "plain");
        Rig rig;
        rig.layLabels(4, 4, {1, -1, -1, 2, 1, -1, -1, 2, 1, 2, 2, 2, 1, 2, 2, 2}, false);
        rig.rock->optimizeOuterEdges = optimise;
        rig.rock->buildPieces();
        for (const Row& r : rows)
            EXPECT_EQ(rig.rock->droppedVertices[static_cast<unsigned>(r.y * 5 + r.x)], optimise ? r.optimised : r.plain)
                << "(" << r.x << ", " << r.y << ")";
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

namespace {

// Labels drawn as text, top row first, one digit per cell.
void drawLabels(Rig& rig, const std::vector<std::string>& rows)
{
    const int h = static_cast<int>(rows.size()), w = static_cast<int>(rows[0].size());
    std::vector<int> labels;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            labels.push_back(rows[static_cast<size_t>(h - 1 - y)][static_cast<size_t>(x)] - '0');
    rig.layLabels(w, h, labels, false);
}

} // namespace

TEST(SlabOutline, EveryPieceIsMeshedWholeOrLeftOutOnItsOwn)
{
    struct Case {
        const char* name;
        std::vector<std::string> rows;
        int leftOut; // the piece that is too thin to mesh, 0 none
        std::pair<int, int> cut; // a grid vertex piece 2's outline no longer passes, (-1, -1) none
    };
    const Case cases[] = {
        // Piece 2 lies inside piece 1, whose outline never passes it: every corner of piece 2
        // is cut, down to two points.
        {"enclosed piece cut to a line",
         {"1111111", "1111111", "1112211", "1122211", "1112111", "1111111"}, 2, {-1, -1}},
        // Pieces 2, 3 and 4 lie inside piece 1. Piece 2's first entry, the lower left corner of
        // its lowest cell, is an L corner that no other outline uses: it is cut, and the outline
        // must still end where it starts.
        {"first corner cut",
         {"1111111111", "1114443331", "1111443331", "1111223331", "1112222311", "1111222111", "1111121111",
          "1111111111", "1111111111", "1111111111"},
         0, {5, 3}},
        // The first corner is cut, and the next entry is then dropped from the middle of piece
        // 3's straight run: the outline starts at its third entry.
        {"first corner cut, then dropped",
         {"111111111111111", "111111111166611", "111111111466111", "111111114444111", "111111114441111",
          "111111114441111", "111111123331551", "111111123331551", "111111123333551", "111111222111551",
          "111111121111111", "111111111111111", "111111111111111"},
         0, {7, 2}},
    };
    for (const Case& c : cases)
        for (short meshType : {short(0), short(1)}) {
            SCOPED_TRACE(std::string(c.name) + (meshType == 0 ? ", simple" : ", quads"));
            Rig rig;
            Rock& r = *rig.rock;
            drawLabels(rig, c.rows);
            r.meshType = meshType;
            r.optimizeOuterEdges = true;
            r.thickness = 0.5;
            const std::string printed = captured([&] {
                r.buildPieces();
                r.meshPieces();
                r.buildEdgeTables();
            });
            for (int i = 1; i < r.pieceCount; ++i) {
                SCOPED_TRACE("piece " + std::to_string(i));
                const RockPiece& p = rig.piece(i);
                if (i == c.leftOut) {
                    EXPECT_FALSE(p.live());
                    EXPECT_NE(printed.find("piece " + std::to_string(i) + " is too thin to mesh"), std::string::npos)
                        << printed;
                    continue;
                }
                ASSERT_TRUE(p.live()) << printed;
                const auto o = rig.outline(i);
                if (i == 2) {
                    EXPECT_EQ(uses(o, c.cut.first, c.cut.second), 0);
                }
                EXPECT_EQ(o.front(), o.back()) << "the outline ends where it starts";
                EXPECT_NEAR(capArea(r, p), outlineArea(r, p), 1e-9);
            }
            // The pieces that can be meshed make one mesh the host takes, and the per-face
            // records describe that mesh.
            r.notBuilt = false;
            r.step();
            MObject mesh = rig.mesh->createOutput();
            ASSERT_FALSE(mesh.isNull());
            EXPECT_GT(MFnMesh(mesh).numPolygons(), 0);
            EXPECT_EQ(MFnMesh(mesh).numPolygons(), rig.mesh->numPolygons);
            EXPECT_EQ(rig.mesh->faceIds().length(), static_cast<unsigned>(MFnMesh(mesh).numPolygons()));
        }
}
