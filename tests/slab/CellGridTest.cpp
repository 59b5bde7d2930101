// The cell grid: box patterns, fracture images, threshold labelling and bricks.
#include "SlabRig.h"

#include <set>
#include <unistd.h>

#include "foundation/RandomStream.h"

using namespace slabtest;

struct BoxCase {
    const char* name;
    short wrap;
    int w, h, bu, bv;
    std::vector<int> firstRow; // labels of row 0
    std::vector<int> lastRow;  // labels of the top row
    int pieceCount;
};

TEST(SlabBoxPattern, LabelsBoxesInBandOrder)
{
    const BoxCase cases[] = {
        // Widths 4, 4, 2 per band; the third band is one row high.
        {"no wrap", 0, 10, 7, 4, 3, {1, 1, 1, 1, 2, 2, 2, 2, 3, 3}, {7, 7, 7, 7, 8, 8, 8, 8, 9, 9}, 10},
        // Boxes carry on from band to band: the first band ends with a box of 2 whose overhang
        // of 2 opens the second band.
        {"wrap u", 1, 6, 4, 4, 2, {1, 1, 1, 1, 2, 2}, {3, 3, 4, 4, 4, 4}, 5},
        // A width that is a multiple of the box: every later band starts with an empty label.
        {"wrap u exact", 1, 4, 4, 2, 2, {1, 1, 2, 2}, {4, 4, 5, 5}, 6},
        // The same along V: bands of columns, boxes running up.
        {"wrap v", 2, 4, 6, 2, 4, {1, 1, 3, 3}, {2, 2, 4, 4}, 5},
    };
    for (const BoxCase& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        Rock& r = *rig.rock;
        r.cellCountU = c.w;
        r.cellCountV = c.h;
        r.boxSizeU = c.bu;
        r.boxSizeV = c.bv;
        r.boxWrapOption = c.wrap;
        r.reset();
        EXPECT_FALSE(r.notBuilt);
        EXPECT_TRUE(r.presetLabels);
        EXPECT_EQ(r.pieceCount, c.pieceCount);
        for (int x = 0; x < c.w; ++x) {
            EXPECT_EQ(rig.label(x, 0), c.firstRow[static_cast<size_t>(x)]) << "x " << x;
            EXPECT_EQ(rig.label(x, c.h - 1), c.lastRow[static_cast<size_t>(x)]) << "x " << x;
        }
    }
}

TEST(SlabBoxPattern, MarginsAndEmptyLabelsAreLeftOut)
{
    Rig rig;
    Rock& r = *rig.rock;
    r.cellCountU = 4;
    r.cellCountV = 4;
    r.boxSizeU = r.boxSizeV = 2;
    r.boxWrapOption = 1;
    r.trimStartU = 1;
    r.trimEndV = 1;
    r.reset();
    for (int y = 0; y < 4; ++y)
        EXPECT_EQ(rig.label(0, y), -1);
    // The last row is cut off at the far end of V; the one below it is not.
    for (int x = 0; x < 4; ++x) {
        EXPECT_EQ(rig.label(x, 3), -1) << "x " << x;
        if (x > 0) {
            EXPECT_GT(rig.label(x, 2), 0) << "x " << x;
        }
    }
    // Label 3 opens the second band with no cell: it is removed, never meshed.
    EXPECT_EQ(r.pieceCellCounts[3], 0);
    EXPECT_TRUE(rig.piece(3).removed);
    EXPECT_TRUE(rig.piece(1).live());
    EXPECT_EQ(r.pieceCellCounts[1], 2); // its first column is margin
}

TEST(SlabFractureFile, UnreadableFileFallsBackToTheBoxPattern)
{
    Rig rig;
    Rock& r = *rig.rock;
    r.fractureOption = 2;
    r.fractureFile = MString((std::string(KX_BINARY_DIR) + "/no_such_fracture.png").c_str());
    r.cellCountU = 6;
    r.cellCountV = 4;
    r.boxSizeU = r.boxSizeV = 2;
    const std::string out = captured([&] { r.reset(); });
    EXPECT_NE(out.find("ERROR: Can't open file \nUsing Default Data Map \n"), std::string::npos) << out;
    EXPECT_TRUE(r.presetLabels);
    EXPECT_EQ(r.pieceCount, 7);
    EXPECT_EQ(rig.label(5, 3), 6);
}

TEST(SlabFractureFile, TruncatedFileFallsBackToTheBoxPattern)
{
    const std::string good =
        writeGreyImage("truncated_src", 8, 8, [](unsigned x, unsigned) { return x < 4 ? 0 : 255; }, "tif");
    std::FILE* in = std::fopen(good.c_str(), "rb");
    ASSERT_NE(in, nullptr);
    std::vector<char> bytes(4096);
    const size_t n = std::fread(bytes.data(), 1, bytes.size(), in);
    std::fclose(in);
    const std::string cut = std::string(KX_BINARY_DIR) + "/slab_test_truncated.tif";
    std::FILE* out = std::fopen(cut.c_str(), "wb");
    ASSERT_NE(out, nullptr);
    std::fwrite(bytes.data(), 1, n / 2, out);
    std::fclose(out);

    Rig rig;
    rig.rock->fractureOption = 2;
    rig.rock->fractureFile = MString(cut.c_str());
    rig.rock->cellCountU = rig.rock->cellCountV = 4;
    const std::string text = captured([&] { rig.rock->reset(); });
    EXPECT_NE(text.find("Using Default Data Map"), std::string::npos);
    EXPECT_TRUE(rig.rock->presetLabels);
    EXPECT_EQ(rig.rock->cellCountU, 4);
}

TEST(SlabFractureFile, ImageLongerThanAGridSideFallsBackToTheBoxPattern)
{
    // Few cells, but one side longer than a slab grid may be: the message names the side limit,
    // and the file, which was read, is not called unopenable.
    const struct {
        const char* name;
        unsigned w, h;
        const char* size;
    } cases[] = {{"too_wide", 9000, 1, "9000 x 1 pixels"}, {"too_tall", 1, 100000, "1 x 100000 pixels"}};
    for (const auto& c : cases) {
        const std::string path = writeGreyImage(c.name, c.w, c.h, [](unsigned x, unsigned y) {
            return (x + y) % 2 ? 255 : 0;
        });
        Rig rig;
        Rock& r = *rig.rock;
        r.fractureOption = 2;
        r.fractureFile = MString(path.c_str());
        r.cellCountU = r.cellCountV = 4;
        const std::string out = captured([&] { r.reset(); });
        EXPECT_NE(out.find(c.size), std::string::npos) << out;
        EXPECT_NE(out.find("at most 8192 cells a side"), std::string::npos) << out;
        EXPECT_EQ(out.find("more cells than"), std::string::npos) << out;
        EXPECT_EQ(out.find("Can't open file"), std::string::npos) << out;
        EXPECT_NE(out.find("Using Default Data Map \n"), std::string::npos) << out;
        EXPECT_EQ(r.cellCountU, 4) << c.name;
        EXPECT_TRUE(r.presetLabels) << c.name;
    }
}

TEST(SlabFractureFile, ImageSizeReplacesTheGridSizeAndFillsPieces)
{
    // Two bright blocks on black: two seeds, the dark cells absorbed ring by ring.
    const std::string path = writeGreyImage("two_blocks", 12, 5, [](unsigned x, unsigned) {
        return (x < 4 || x >= 8) ? 255 : 0;
    });
    Rig rig;
    Rock& r = *rig.rock;
    r.fractureOption = 2;
    r.fractureFile = MString(path.c_str());
    r.fractureThreshold = 0.5f;
    r.cellCountU = r.cellCountV = 30;
    r.reset();
    EXPECT_EQ(r.cellCountU, 12);
    EXPECT_EQ(r.cellCountV, 5);
    EXPECT_EQ(r.imageWidth, 12u);
    EXPECT_FALSE(r.presetLabels);
    EXPECT_EQ(r.pieceCount, 3);
    // One ring per pass from both sides: the middle four columns split two and two.
    for (int y = 0; y < 5; ++y) {
        EXPECT_EQ(rig.label(5, y), 1);
        EXPECT_EQ(rig.label(6, y), 2);
    }
    EXPECT_EQ(r.brickIds.length(), 60u); // bricks cover the image-sized grid
}

TEST(SlabLabelling, ThresholdSidesAndFallbacks)
{
    struct Case {
        const char* name;
        bool hiLo;
        std::function<int(unsigned, unsigned)> grey;
        bool boxPattern;
    };
    const Case cases[] = {
        {"all outside", false, [](unsigned, unsigned) { return 0; }, true},
        {"one region", false, [](unsigned x, unsigned) { return x < 3 ? 255 : 0; }, true},
        {"two regions", false, [](unsigned x, unsigned) { return x < 2 || x > 5 ? 255 : 0; }, false},
        // With hiLo the dark cells are the inside: the same picture still gives two pieces.
        {"two dark regions", true, [](unsigned x, unsigned) { return x < 2 || x > 5 ? 0 : 255; }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = writeGreyImage("threshold", 8, 6, c.grey);
        Rig rig;
        Rock& r = *rig.rock;
        r.fractureOption = 2;
        r.fractureFile = MString(path.c_str());
        r.hiLoThreshold = c.hiLo;
        r.boxSizeU = r.boxSizeV = 4;
        r.reset();
        EXPECT_EQ(r.presetLabels, c.boxPattern);
        if (c.boxPattern)
            EXPECT_EQ(r.pieceCount, 5);
        else
            EXPECT_EQ(r.pieceCount, 3);
    }
}

TEST(SlabLabelling, DiagonalRegionsArePiecesOfTheirOwn)
{
    const std::string path = writeGreyImage("diagonal", 6, 6, [](unsigned x, unsigned y) {
        return (x < 3) == (y < 3) ? 255 : 0;
    });
    Rig rig;
    rig.rock->fractureOption = 2;
    rig.rock->fractureFile = MString(path.c_str());
    rig.rock->reset();
    EXPECT_EQ(rig.rock->pieceCount, 3);
    EXPECT_EQ(rig.label(2, 2), 1);
    EXPECT_EQ(rig.label(3, 3), 2);
}

TEST(SlabLabelling, CandidateJoinsThePieceThatMarkedItFirst)
{
    // Inside columns 0-1 (piece 1) and 3-4 (piece 2) around a dark column 2: piece 1 is seeded
    // first and marks the dark cells, so they all join it.
    const std::string path =
        writeGreyImage("first_mark", 5, 5, [](unsigned x, unsigned) { return x == 2 ? 0 : 255; });
    Rig rig;
    rig.rock->fractureOption = 2;
    rig.rock->fractureFile = MString(path.c_str());
    rig.rock->reset();
    for (int y = 0; y < 5; ++y)
        EXPECT_EQ(rig.label(2, y), 1);
}

TEST(SlabLabelling, TinyPiecesTakeTheMajorityNeighbour)
{
    Rig rig;
    // Piece 3 (one cell) sits between pieces 1 (left, 3 neighbours) and 2 (right, 5 neighbours).
    rig.layLabels(3, 3, {1, 2, 2, 1, 3, 2, 1, 2, 2}, false);
    EXPECT_EQ(rig.rock->majorityNeighbour(1, 1), 2);
    // Only neighbours inside the grid count.
    rig.layLabels(2, 2, {1, 2, 5, 2}, false);
    EXPECT_EQ(rig.rock->majorityNeighbour(0, 1), 2);
    // A tie goes to the smaller label.
    rig.layLabels(3, 1, {4, 0, 1}, false);
    EXPECT_EQ(rig.rock->majorityNeighbour(1, 0), 1);
    rig.layLabels(2, 1, {0, -1}, false);
    EXPECT_EQ(rig.rock->majorityNeighbour(0, 0), 0);
}

TEST(SlabLabelling, APieceOfFourCellsDissolves)
{
    // A bright ring (piece 1) around a dark ring around a bright 2 x 2 core (piece 2). Piece 1's
    // fill marks the whole dark ring first, so the core takes no dark cells: it keeps 4 cells,
    // and a piece of at most 4 cells dissolves into its majority neighbour, piece 1.
    const std::string path = writeGreyImage("four_cell_core", 6, 6, [](unsigned x, unsigned y) {
        const bool ring = x == 0 || x == 5 || y == 0 || y == 5;
        const bool core = x >= 2 && x <= 3 && y >= 2 && y <= 3;
        return ring || core ? 255 : 0;
    });
    Rig rig;
    rig.rock->fractureOption = 2;
    rig.rock->fractureFile = MString(path.c_str());
    rig.rock->reset();
    EXPECT_FALSE(rig.rock->presetLabels);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 6; ++x)
            EXPECT_EQ(rig.label(x, y), 1) << "cell " << x << ", " << y;
}

TEST(SlabBricks, EveryCellIsABrickWithoutMinimumSize)
{
    Rig rig;
    Rock& r = *rig.rock;
    r.cellCountU = 5;
    r.cellCountV = 4;
    r.minDebrisPercentage = 0;
    r.reset();
    std::set<int> ids;
    for (unsigned i = 0; i < r.brickIds.length(); ++i)
        ids.insert(r.brickIds[i]);
    EXPECT_EQ(ids.size(), 20u);
    // At 150% of the spacing each brick spans two cells each way.
    r.minDebrisPercentage = 150;
    r.reset();
    EXPECT_EQ(r.brickIds[0], r.brickIds[1]);
    EXPECT_EQ(r.brickIds[0], r.brickIds[5]);
    EXPECT_NE(r.brickIds[0], r.brickIds[2]);
}

TEST(SlabLabelling, JoiningFillTakesTheCellsOfItsBrick)
{
    // One bright column at x = 1 of a 2-wide brick grid: with the join rule the dark column
    // x = 0 of the same bricks goes to the bright column's piece during the seeding fill.
    const std::string path = writeGreyImage("bricks", 6, 4, [](unsigned x, unsigned) {
        return x == 1 || x == 4 ? 255 : 0;
    });
    Rig rig;
    Rock& r = *rig.rock;
    r.fractureOption = 2;
    r.fractureFile = MString(path.c_str());
    r.useMinDebrisSize = true;
    r.minDebrisPercentage = 150;
    r.reset();
    EXPECT_EQ(r.brickIds[0], r.brickIds[1]);
    EXPECT_EQ(rig.label(0, 0), 1);
    EXPECT_EQ(rig.label(1, 0), 1);
}

TEST(SlabLabelling, LargeImageBuildsWithoutDeepRecursion)
{
    // One bright disc on a 1024 x 1024 image: the fill takes about 400 000 cells in one piece.
    const std::string path = writeGreyImage("large", 1024, 1024, [](unsigned x, unsigned y) {
        const double dx = x - 300.0, dy = y - 300.0;
        return (dx * dx + dy * dy < 360.0 * 360.0 || (x > 900 && y > 900)) ? 255 : 0;
    });
    Rig rig;
    Rock& r = *rig.rock;
    r.fractureOption = 2;
    r.fractureFile = MString(path.c_str());
    r.reset();
    EXPECT_EQ(r.cellCountU, 1024);
    EXPECT_EQ(r.pieceCount, 3);
    EXPECT_TRUE(rig.piece(1).live());
    EXPECT_TRUE(rig.piece(2).live());
    // The outlines are far longer than a thousand grid vertices and still close.
    const MIntArray& ids = rig.piece(1).outlineGridIds;
    EXPECT_GT(ids.length(), 1000u);
}

namespace {

// The fill as a plain recursive walk, to check that the engine's stack visits cells in the
// same order (which decides what a joining fill takes).
struct ReferenceFill {
    int w, h;
    std::vector<float> values;
    std::vector<int> bricks, labels;
    float threshold = 0.5f;
    bool takes(int c, int brick, bool join) const { return values[c] >= threshold || (join && bricks[c] == brick); }
    void fill(int x, int y, int label, int brick, bool join)
    {
        for (;;) {
            const int n[3][2] = {{x, y - 1}, {x, y + 1}, {x - 1, y}};
            const bool ok[3] = {y > 0, y < h - 1, x > 0};
            for (int k = 0; k < 3; ++k) {
                if (!ok[k])
                    continue;
                const int c = n[k][0] + n[k][1] * w;
                if (labels[c] != 0)
                    continue;
                if (takes(c, brick, join)) {
                    labels[c] = label;
                    fill(n[k][0], n[k][1], label, bricks[c], join);
                } else {
                    labels[c] = -label;
                }
            }
            if (x >= w - 1 || labels[x + 1 + y * w] != 0)
                return;
            const int r = x + 1 + y * w;
            if (!takes(r, brick, join)) {
                labels[r] = -label;
                return;
            }
            labels[r] = label;
            ++x;
            brick = bricks[r];
        }
    }
};

} // namespace

TEST(SlabLabelling, FillsVisitCellsInTheRecursiveOrder)
{
    RandomStream random;
    random.seed(5);
    for (int round = 0; round < 20; ++round) {
        const bool join = round % 2 == 1;
        SCOPED_TRACE(testing::Message() << "round " << round << (join ? " join" : ""));
        ReferenceFill ref{14, 11, {}, {}, {}};
        Rig rig;
        rig.layLabels(ref.w, ref.h, std::vector<int>(static_cast<size_t>(ref.w * ref.h), 0), false);
        Rock& r = *rig.rock;
        r.fractureThreshold = 0.5f;
        r.cellValues.clear();
        r.brickIds.clear();
        for (int c = 0; c < ref.w * ref.h; ++c) {
            ref.values.push_back(random.next());
            ref.bricks.push_back(1 + static_cast<int>(random.next() * 6));
            r.cellValues.append(ref.values.back());
            r.brickIds.append(ref.bricks.back());
        }
        ref.labels.assign(static_cast<size_t>(ref.w * ref.h), 0);
        const int sx = round % ref.w, sy = (round * 3) % ref.h, start = sx + sy * ref.w;
        ref.labels[static_cast<size_t>(start)] = 1;
        r.cellLabels[static_cast<unsigned>(start)] = 1;
        ref.fill(sx, sy, 1, ref.bricks[static_cast<size_t>(start)], join);
        if (join)
            r.floodFillJoin(sx, sy, 1, ref.bricks[static_cast<size_t>(start)]);
        else
            r.floodFill(sx, sy, 1);
        for (int c = 0; c < ref.w * ref.h; ++c)
            ASSERT_EQ(r.cellLabels[static_cast<unsigned>(c)], ref.labels[static_cast<size_t>(c)]) << "cell " << c;
    }
}

TEST(SlabFractureFile, AutomaticAndNormalisedThresholds)
{
    // Stripes two columns wide, grey 0.4 and 0.6 in turn: two bright stripes make two pieces,
    // one threshold below every value makes one piece and so the box pattern.
    const std::string path = writeGreyImage("stripes_" + std::to_string(getpid()), 8, 4,
                                            [](unsigned x, unsigned) { return (x / 2) % 2 ? 153 : 102; });
    struct Case {
        const char* name;
        bool normalise, automatic;
        float threshold, expectedThreshold, darkValue;
        bool boxes;
    };
    const Case cases[] = {
        {"fixed below every value", false, false, 0.3f, 0.3f, 0.4f, true},
        {"automatic: the mean", false, true, 0.3f, 0.5f, 0.4f, false},
        {"fixed above every value", false, false, 0.9f, 0.9f, 0.4f, true},
        // Stretched between the smaller of 0 and the values and the larger of 1 and the values:
        // 0.4 and 0.6 become 0 and 1.
        {"normalised, fixed", true, false, 0.9f, 0.9f, 0.0f, false},
        {"normalised, automatic", true, true, 0.9f, 0.5f, 0.0f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        Rock& r = *rig.rock;
        r.fractureOption = 2;
        r.fractureFile = MString(path.c_str());
        r.fractureThreshold = c.threshold;
        r.normalizeValues = c.normalise;
        r.autoThreshold = c.automatic;
        r.reset();
        EXPECT_NEAR(r.fractureThreshold, c.expectedThreshold, 1e-6);
        EXPECT_EQ(r.presetLabels, c.boxes);
        ASSERT_EQ(r.cellValues.length(), 32u);
        EXPECT_NEAR(r.cellValues[0], c.darkValue, 1e-6);
        if (!c.boxes) {
            EXPECT_EQ(r.pieceCount, 3) << "two pieces";
            EXPECT_EQ(rig.label(2, 0), 1);
            EXPECT_EQ(rig.label(6, 3), 2);
        }
    }
}
