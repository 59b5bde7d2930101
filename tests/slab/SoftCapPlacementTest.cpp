// Soft Quads caps placed on the deform target: without relaxation every cap point stands where
// the target's point and normal at its own UV put it, to the bit, whether or not the lower cap
// still mirrors the upper one.
#include "SlabRig.h"

#include "foundation/SameBits.h"

#include <cmath>

using namespace slabtest;

namespace {

// A 5 by 5 cubic surface 10 units wide whose height mixes i, j and i * j (corner i = j = 4 stands
// at 1.6 + 4 + 1.6 = 7.2). Position and normal vary along both u and v, so a point evaluated at
// its twin's UV shows up as a mismatch.
MObject bentSurface()
{
    return surfaceData(5, 5, 3, 3, openKnots(5, 3), openKnots(5, 3), [](int i, int j) {
        return MPoint(2.5 * i, 2.5 * j, 0.4 * (i - 2) * (i - 2) + 0.25 * j * j + 0.1 * i * j);
    });
}

} // namespace

TEST(SlabSoftCaps, EveryCapPointStandsOnTheTargetAtItsOwnUV)
{
    Rig rig([] { return bentSurface(); });
    Rock& r = *rig.rock;
    r.cellCountU = r.cellCountV = 6;
    r.boxSizeU = r.boxSizeV = 2;
    r.meshType = 2;
    r.normalOffset = 0.1;
    r.thickness = 0.5;
    r.previousTime = MTime(1.0, MTime::uiUnit());
    r.reset();
    rig.moveDeform([](const MPoint& q) { return MVector(0.03 * q.x, 0.0, 0.02 * q.y * q.x); });
    // Lower points pulled off their upper twins' UVs, in u only, in v only and in both, as
    // cracks opened by different amounts on the two caps leave them; the last lower point too.
    RockPiece& p = rig.piece(1);
    // The lower cap's points follow the upper ones in the arrays, so upper + k is the twin of
    // point k. With nine per cap, index 9 is the first lower point and 17 the last.
    const unsigned upper = static_cast<unsigned>(p.upperCount);
    const unsigned last = static_cast<unsigned>(p.capPointCount) - 1;
    ASSERT_EQ(last, 2 * upper - 1);
    // These edits come after reset, which lays out the piece, and before step, which must place
    // the points from the changed UVs.
    p.uArray[upper] += 0.01f;
    p.vArray[upper + 1] += 0.01f;
    p.uArray[upper + 2] -= 0.02f;
    p.vArray[upper + 2] -= 0.02f;
    p.vArray[last] += 0.015f;
    r.currentTime = MTime(2.0, MTime::uiUnit());
    r.step();
    int checked = 0;
    for (int i = 1; i <= rig.mesh->pieceCount; ++i) {
        const RockPiece& q = rig.piece(i);
        if (!q.live())
            continue;
        for (unsigned k = 0; k < static_cast<unsigned>(q.capPointCount); ++k) {
            const MPoint P = rig.deform->pointAtParam(q.uArray[k], q.vArray[k], 0.0, MSpace::kObject);
            const MVector N = rig.deform->normalAt(q.uArray[k], q.vArray[k], MSpace::kObject);
            // The sum is written term by term on purpose: folding it into N * (normalOffset -
            // thickness) can round differently, and the comparison is to the bit.
            const MPoint expected =
                k < static_cast<unsigned>(q.upperCount) ? P + N * r.normalOffset : P - N * r.thickness + N * r.normalOffset;
            const MPoint& placed = q.currentPoints[k];
            EXPECT_TRUE(bitsOf(placed.x) == bitsOf(expected.x) && bitsOf(placed.y) == bitsOf(expected.y) &&
                        bitsOf(placed.z) == bitsOf(expected.z))
                << "piece " << i << " point " << k << ": (" << placed.x << ", " << placed.y << ", " << placed.z
                << ") against (" << expected.x << ", " << expected.y << ", " << expected.z << ")";
            EXPECT_EQ(bitsOf(q.currentNormals[k].z), bitsOf(N.z)) << "piece " << i << " normal " << k;
            ++checked;
        }
    }
    // Guards against a loop that skipped pieces. Six cells in boxes of two give 3 x 3 pieces, and
    // a box of two cells has 3 x 3 points per cap: 162 in all.
    EXPECT_EQ(checked, 9 * 2 * 9) << "nine pieces of nine upper and nine lower points";
}

TEST(SlabSoftCaps, RelaxationTakesTheSpringsInOrderUpperCapFirst)
{
    // The relaxation as written out: the upper springs (the first half) upperPasses times, then
    // the lower springs lowerPasses times, each spring in order within a pass.
    auto relaxed = [](const RockPiece& p, MPointArray points, unsigned upperPasses, unsigned lowerPasses) {
        // Integer division gives an odd spring to the lower half: 81 springs split into 40 upper
        // and 41 lower.
        const unsigned total = p.springStarts.length(), half = total / 2;
        for (int cap = 0; cap < 2; ++cap)
            for (unsigned pass = 0; pass < (cap == 0 ? upperPasses : lowerPasses); ++pass)
                for (unsigned s = cap == 0 ? 0 : half; s < (cap == 0 ? half : total); ++s) {
                    // References into the by-value copy: each spring sees what the earlier ones
                    // moved, so order changes the result, while the piece's own points stay
                    // untouched.
                    MPoint& a = points[static_cast<unsigned>(p.springStarts[s])];
                    MPoint& b = points[static_cast<unsigned>(p.springEnds[s])];
                    const double L = p.springLengths[s];
                    // A zero rest length would give k = -0.5 and pull both ends onto their
                    // midpoint, or 0 / 0 if they already coincide.
                    if (L == 0.0)
                        continue;
                    const MVector d = b - a;
                    // No square root: k is 0 at rest length, negative when stretched, positive
                    // when squeezed. For L = 1 and a distance of 2, k = 1/5 - 0.5 = -0.3, each end
                    // moves 0.6 inward and the new distance is 0.8.
                    const double k = L * L / (d * d + L * L) - 0.5;
                    a -= d * k;
                    b += d * k;
                }
        return points;
    };
    struct Case {
        const char* what;
        unsigned upperPasses, lowerPasses;
        std::function<void(RockPiece&)> change;
    };
    // The rerouted springs tie the caps together, so the lower passes depend on what the upper
    // ones left and running the caps in another order would show.
    const Case cases[] = {
        {"as built, same passes", 4, 4, [](RockPiece&) {}},
        {"as built, more lower passes", 2, 5, [](RockPiece&) {}},
        {"as built, more upper passes", 5, 1, [](RockPiece&) {}},
        {"an upper spring reaching a lower point", 3, 3,
         [](RockPiece& p) { p.springEnds[1] = p.springStarts[1] + p.upperCount; }},
        {"a lower spring reaching an upper point", 3, 2,
         [](RockPiece& p) { p.springStarts[p.springStarts.length() - 1] -= p.upperCount; }},
        {"one more lower spring than upper ones", 3, 4,
         [](RockPiece& p) {
             const int lower = p.upperCount;
             p.springStarts.append(lower);
             p.springEnds.append(lower + 4);
             p.springLengths.append(0.7);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Rig rig([] { return bentSurface(); });
        Rock& r = *rig.rock;
        r.cellCountU = r.cellCountV = 4;
        r.boxSizeU = r.boxSizeV = 4;
        r.meshType = 2;
        r.thickness = 0.5;
        r.reset();
        rig.moveDeform([](const MPoint& q) { return MVector(0.05 * q.x * q.y, 0.0, 0.03 * q.x); });
        RockPiece& p = rig.piece(1);
        // Done once the springs exist and before both deform calls, so the reference and the mesh
        // work from the same springs.
        c.change(p);
        // Zero passes leave the bare placement, which the reference relaxes from; it has to be
        // read before the next call overwrites currentPoints.
        rig.mesh->deformSoftPiece(1, *rig.deform, r.normalOffset, r.thickness, 0, 0, false, false);
        const MPointArray expected = relaxed(p, p.currentPoints, c.upperPasses, c.lowerPasses);
        rig.mesh->deformSoftPiece(1, *rig.deform, r.normalOffset, r.thickness, c.upperPasses, c.lowerPasses, false,
                                  false);
        ASSERT_GT(p.springStarts.length(), 60u);
        for (unsigned k = 0; k < static_cast<unsigned>(p.capPointCount); ++k)
            EXPECT_TRUE(bitsOf(p.currentPoints[k].x) == bitsOf(expected[k].x) &&
                        bitsOf(p.currentPoints[k].y) == bitsOf(expected[k].y) &&
                        bitsOf(p.currentPoints[k].z) == bitsOf(expected[k].z))
                << "point " << k;
    }
}
