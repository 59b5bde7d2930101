// The outline samples each quad cap point takes its crack opening from: the sample standing on
// the point on all four sides; otherwise, among the samples on the point's row (same v, another u)
// and on its column (same u, another v), the first two in outline order, or from three on the
// nearest on either side. Checked over every cap point of random fracture images, against a walk
// over every sample of the outline.
#include "SlabRig.h"

#include <cmath>
#include <random>
#include <unistd.h>

using namespace slabtest;

namespace {

struct Pair {
    int a, b;
    bool operator==(const Pair& o) const { return a == o.a && b == o.b; }
};

// Nearest above and below `centre` within 10 units when three or more; else the first two.
Pair choose(const std::vector<int>& candidates, const MFloatArray& coords, float centre, int missing)
{
    if (candidates.size() < 3)
        return {candidates.size() > 0 ? candidates[0] : missing, candidates.size() > 1 ? candidates[1] : missing};
    Pair p{missing, missing};
    float above = 10.0f, below = 10.0f;
    for (int k : candidates) {
        const float d = coords[static_cast<unsigned>(k)] - centre;
        if (d > 0.0f && d < above) {
            above = d;
            p.a = k;
        } else if (d < 0.0f && -d < below) {
            below = -d;
            p.b = k;
        }
    }
    return p;
}

// Bright discs and bars of random sizes over a dark ground, with a sprinkle of lone cells that
// flip: pieces of every size with ragged outlines.
std::string randomImage(unsigned seed, int w, int h)
{
    std::mt19937 gen(seed);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::vector<int> grey(static_cast<size_t>(w * h), 0);
    const int shapes = 6 + static_cast<int>(seed % 7);
    for (int s = 0; s < shapes; ++s) {
        const double cx = unit(gen) * w, cy = unit(gen) * h, a = 2 + unit(gen) * w / 4, b = 2 + unit(gen) * h / 4;
        const bool disc = unit(gen) < 0.6;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const double dx = (x - cx) / a, dy = (y - cy) / b;
                if (disc ? dx * dx + dy * dy < 1.0 : std::fabs(dx) < 1.0 && std::fabs(dy) < 0.3)
                    grey[static_cast<size_t>(y * w + x)] = 255;
            }
    }
    const double flips = 0.02 + 0.08 * unit(gen);
    for (int& g : grey)
        if (unit(gen) < flips)
            g = 255 - g;
    return writeGreyImage("samples_" + std::to_string(getpid()), static_cast<unsigned>(w), static_cast<unsigned>(h),
                          [&](unsigned x, unsigned y) { return grey[y * static_cast<unsigned>(w) + x]; });
}

} // namespace

TEST(SlabSampleNeighbours, EveryCapPointTakesTheSamplesOnItsRowAndColumn)
{
    int checkedPoints = 0, pointsWithThree = 0;
    for (unsigned seed = 0; seed < 24; ++seed) {
        Rig rig;
        Rock& r = *rig.rock;
        r.fractureOption = 2;
        r.fractureFile = MString(randomImage(seed, 48 + 8 * static_cast<int>(seed % 4), 40).c_str());
        r.meshType = static_cast<short>(1 + seed % 2);
        r.optimizeOuterEdges = seed % 3 == 0;
        r.thickness = 0.5;
        captured([&] { r.reset(); });
        for (int i = 1; i <= rig.mesh->pieceCount; ++i) {
            const RockPiece& p = rig.piece(i);
            if (!p.live() || p.upperCount <= 0)
                continue;
            const int n = static_cast<int>(p.outlineU.length());
            ASSERT_EQ(static_cast<int>(p.rowSampleA.length()), p.upperCount) << "seed " << seed << " piece " << i;
            for (int j = 0; j < p.upperCount; ++j) {
                const float u = static_cast<float>(p.surfaceCoords[static_cast<unsigned>(j)].x);
                const float v = static_cast<float>(p.surfaceCoords[static_cast<unsigned>(j)].y);
                int on = -1;
                std::vector<int> row, column;
                for (int k = 0; k < n && on == -1; ++k) {
                    if (p.outlineVertexPoints[static_cast<unsigned>(k)] == j) {
                        on = k;
                        break;
                    }
                    const bool sameU = std::fabs(p.outlineU[static_cast<unsigned>(k)] - u) < 0.0001f;
                    const bool sameV = std::fabs(p.outlineV[static_cast<unsigned>(k)] - v) < 0.0001f;
                    if (sameU && !sameV)
                        column.push_back(k);
                    else if (sameV && !sameU)
                        row.push_back(k);
                }
                const Pair rows = on != -1 ? Pair{on, on} : choose(row, p.outlineU, u, n);
                const Pair columns = on != -1 ? Pair{on, on} : choose(column, p.outlineV, v, n);
                const unsigned uj = static_cast<unsigned>(j);
                EXPECT_TRUE((Pair{p.rowSampleA[uj], p.rowSampleB[uj]} == rows))
                    << "seed " << seed << " piece " << i << " point " << j << ": row " << p.rowSampleA[uj] << ", "
                    << p.rowSampleB[uj] << " against " << rows.a << ", " << rows.b;
                EXPECT_TRUE((Pair{p.columnSampleA[uj], p.columnSampleB[uj]} == columns))
                    << "seed " << seed << " piece " << i << " point " << j << ": column " << p.columnSampleA[uj]
                    << ", " << p.columnSampleB[uj] << " against " << columns.a << ", " << columns.b;
                ++checkedPoints;
                pointsWithThree += on == -1 && (row.size() >= 3 || column.size() >= 3);
            }
        }
    }
    // The images must reach both rules: points between two samples and points with more.
    EXPECT_GT(checkedPoints, 1000);
    EXPECT_GT(pointsWithThree, 0);
}
