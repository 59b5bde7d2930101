// A Soft Quads frame sets each piece's cap points at rest before deforming them. Setting them
// at rest only for the pieces that end up not deformed must leave every point as setting them
// all first does, to the bit: the deformed pieces as they deform, the others at rest on the
// source (offset along its normal, the lower cap a thickness below).
#include "SlabRig.h"

#include "foundation/SameBits.h"

#include <algorithm>
#include <vector>

using namespace slabtest;

namespace {

MObject bentSurface()
{
    return surfaceData(5, 5, 3, 3, openKnots(5, 3), openKnots(5, 3), [](int i, int j) {
        return MPoint(2.5 * i, 2.5 * j, 0.4 * (i - 2) * (i - 2) + 0.25 * j * j + 0.1 * i * j);
    });
}

struct SoftRig : Rig {
    SoftRig() : Rig([] { return bentSurface(); })
    {
        Rock& r = *rock;
        r.cellCountU = r.cellCountV = 6;
        r.boxSizeU = r.boxSizeV = 2;
        r.meshType = 2;
        r.normalOffset = 0.1;
        r.thickness = 0.5;
        r.relaxUpper = 3;
        r.relaxLower = 2;
        r.previousTime = MTime(1.0, MTime::uiUnit());
        r.reset();
        moveDeform([](const MPoint& q) { return MVector(0.03 * q.x, 0.0, 0.02 * q.y * q.x); });
        r.currentTime = MTime(2.0, MTime::uiUnit());
        r.step();
        moveDeform([](const MPoint& q) { return MVector(0.01 * q.y, 0.02 * q.x, 0.01 * q.x * q.x); });
    }
    // One frame's motion by hand: every piece but the skipped ones deformed.
    void frame(bool restLater, const std::vector<int>& skipped)
    {
        Rock& r = *rock;
        mesh->buildSoftSprings(*source, r.normalOffset, r.thickness, restLater);
        for (int i = 1; i <= mesh->pieceCount; ++i)
            if (std::find(skipped.begin(), skipped.end(), i) == skipped.end())
                mesh->deformSoftPiece(i, *deform, r.normalOffset, r.thickness, 3, 2, false, false);
        if (restLater)
            mesh->placeDueRest();
    }
};

bool sameBits(const MPoint& a, const MPoint& b)
{
    return bitsOf(a.x) == bitsOf(b.x) && bitsOf(a.y) == bitsOf(b.y) && bitsOf(a.z) == bitsOf(b.z);
}

bool sameBits(const MVector& a, const MVector& b)
{
    return bitsOf(a.x) == bitsOf(b.x) && bitsOf(a.y) == bitsOf(b.y) && bitsOf(a.z) == bitsOf(b.z);
}

} // namespace

TEST(SlabSoftRest, PiecesLeftUndeformedStandAtRestAsWhenAllWereSetAtRestFirst)
{
    // Skipped pieces whose rest points hold as kept, and one (piece 5) whose UVs just changed,
    // so that its rest points are measured again.
    for (const std::vector<int>& skipped : {std::vector<int>{}, std::vector<int>{2, 9}, std::vector<int>{5, 6}}) {
        SCOPED_TRACE(testing::Message() << skipped.size() << " skipped");
        SoftRig later, first;
        for (SoftRig* rig : {&later, &first}) {
            RockPiece& p = rig->piece(5);
            p.uArray[0] += 0.01f;
            p.vArray[p.upperCount] -= 0.01f;
        }
        later.frame(true, skipped);
        first.frame(false, skipped);
        const Rock& r = *first.rock;
        ASSERT_EQ(later.mesh->pieceCount, first.mesh->pieceCount);
        int live = 0;
        for (int i = 1; i <= first.mesh->pieceCount; ++i) {
            const RockPiece& a = later.piece(i);
            const RockPiece& b = first.piece(i);
            if (!b.live())
                continue;
            ++live;
            ASSERT_EQ(a.currentPoints.length(), b.currentPoints.length()) << "piece " << i;
            for (unsigned k = 0; k < b.currentPoints.length(); ++k) {
                EXPECT_TRUE(sameBits(a.currentPoints[k], b.currentPoints[k])) << "piece " << i << " point " << k;
                EXPECT_TRUE(sameBits(a.currentNormals[k], b.currentNormals[k])) << "piece " << i << " normal " << k;
            }
            if (std::find(skipped.begin(), skipped.end(), i) == skipped.end())
                continue;
            // Left undeformed: every cap point at rest on the source at its own UV.
            for (unsigned k = 0; k < static_cast<unsigned>(a.capPointCount); ++k) {
                MPoint P;
                MVector N;
                later.source->pointAndNormalAt(a.uArray[k], a.vArray[k], MSpace::kObject, P, N);
                const MPoint rest = k < static_cast<unsigned>(a.upperCount)
                                        ? P + N * r.normalOffset
                                        : P - N * r.thickness + N * r.normalOffset;
                EXPECT_TRUE(sameBits(a.currentPoints[k], rest)) << "piece " << i << " rest point " << k;
                EXPECT_TRUE(sameBits(a.currentNormals[k], N)) << "piece " << i << " rest normal " << k;
            }
        }
        EXPECT_EQ(live, 9);
    }
}
