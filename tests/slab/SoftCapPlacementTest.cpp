// Soft Quads caps placed on the deform target: without relaxation every cap point stands where
// the target's point and normal at its own UV put it, to the bit, whether or not the lower cap
// still mirrors the upper one.
#include "SlabRig.h"

#include "foundation/SameBits.h"

#include <cmath>

using namespace slabtest;

namespace {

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
    const unsigned upper = static_cast<unsigned>(p.upperCount);
    const unsigned last = static_cast<unsigned>(p.capPointCount) - 1;
    ASSERT_EQ(last, 2 * upper - 1);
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
    EXPECT_EQ(checked, 9 * 2 * 9) << "nine pieces of nine upper and nine lower points";
}
