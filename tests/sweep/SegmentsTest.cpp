// Cuts into segments, the segment builders and the assembled mesh.
#include "SweepFixtures.h"

#include "foundation/RandomStream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

using namespace sweeptest;

namespace {

std::vector<int> ringCounts(const Rig& rig)
{
    std::vector<int> counts;
    for (int i = 1; i <= rig.engine.segmentCount; ++i)
        counts.push_back(static_cast<int>(rig.mesh.record(i).rings.length()));
    return counts;
}

std::vector<int> toVector(const MIntArray& a)
{
    std::vector<int> v;
    for (unsigned i = 0; i < a.length(); ++i)
        v.push_back(a[i]);
    return v;
}

MIntArray fromVector(const std::vector<int>& v)
{
    MIntArray a;
    for (int x : v)
        a.append(x);
    return a;
}

// A rig with n rings (one per edit point of a straight path), started.
void startWithRings(Rig& rig, int rings)
{
    rig.path = straightPath(rings - 1);
    rig.start();
    rig.engine.countCracks();
    rig.engine.buildCap();
    ASSERT_EQ(rig.engine.sampleCount, rings);
}

} // namespace

TEST(Cuts, TriCutFromTheTopAndArrayCutsFromItsList)
{
    Rig rig;
    startWithRings(rig, 20);
    rig.engine.FirstCut = rig.engine.SecondCut = rig.engine.ThirdCut = 2;
    rig.engine.triCut();
    EXPECT_EQ(ringCounts(rig), (std::vector<int>{14, 2, 2, 2}));
    EXPECT_EQ(toVector(rig.engine.ArrayCut), (std::vector<int>{17, 15, 13}));
    const std::vector<int> triFaces = toVector(rig.mesh.record(2).polygonCounts);

    // The list written back, given to "Array Cuts", makes the same segments and faces.
    rig.engine.arrayCuts();
    EXPECT_EQ(ringCounts(rig), (std::vector<int>{14, 2, 2, 2}));
    EXPECT_EQ(toVector(rig.mesh.record(2).polygonCounts), triFaces);
}

TEST(Cuts, TriCutClipping)
{
    struct Case {
        int first, second, third;
        std::vector<int> segments;
        std::vector<int> list;
    };
    const Case cases[] = {
        {25, 2, 2, {10}, {-1}},          // FirstCut past the top: one segment
        {5, 3, 2, {2, 3, 5}, {4, 1, -1}}, // three lengths that use up the rings: no rest
        {4, 9, 2, {6, 4}, {5, -1}},       // SecondCut clipped to what is left
    };
    for (const Case& c : cases) {
        Rig rig;
        startWithRings(rig, 10);
        rig.engine.FirstCut = static_cast<std::int16_t>(c.first);
        rig.engine.SecondCut = static_cast<std::int16_t>(c.second);
        rig.engine.ThirdCut = static_cast<std::int16_t>(c.third);
        rig.engine.triCut();
        EXPECT_EQ(ringCounts(rig), c.segments) << c.first << " " << c.second << " " << c.third;
        EXPECT_EQ(toVector(rig.engine.ArrayCut), c.list);
        rig.engine.arrayCuts();
        EXPECT_EQ(ringCounts(rig), c.segments) << "as array cuts";
    }
}

TEST(Cuts, ArrayCutLists)
{
    const int n = 12;
    struct Case {
        std::vector<int> list;
        std::vector<int> segments;
    };
    const Case cases[] = {
        {{}, {n}},
        {{-1, -7}, {n}},
        {{5, 2, 5, -3}, {3, 3, n - 6}},
        {{0}, {1, n - 1}},
        {{3, 11, 40}, {4, 8}},  // n - 1 ends the cutting at the top
        {{3, 30, 40}, {4, 8}},
        {{3, 2147483647}, {4, 8}}, // the int maximum is past the top like any other
        {{2147483647}, {n}},
    };
    for (const Case& c : cases) {
        Rig rig;
        startWithRings(rig, n);
        rig.engine.ArrayCut = fromVector(c.list);
        rig.engine.arrayCuts();
        EXPECT_EQ(ringCounts(rig), c.segments) << ::testing::PrintToString(c.list);
        // Rings run consecutively from the bottom, and each segment's centre is its mid-parameter.
        int ring = 0;
        for (int i = 1; i <= rig.engine.segmentCount; ++i) {
            const SweepSegment& s = rig.mesh.record(i);
            EXPECT_EQ(s.rings[0], ring);
            ring += static_cast<int>(s.rings.length());
            const MPoint a = rig.engine.sampleParams[s.rings[0]];
            const MPoint b = rig.engine.sampleParams[s.rings[s.rings.length() - 1]];
            EXPECT_NEAR(s.centreParam.x, (a.x + b.x) / 2, 1e-12);
        }
    }
}

TEST(Cuts, RandomLengthsWithinTheLimits)
{
    struct Case {
        int min, max;
        std::vector<int> expected; // empty: only the bounds are checked
    };
    const Case cases[] = {
        {3, 3, {3, 3, 3, 2}},
        {1, 5, {}},
        {0, 0, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}}, // below 1: clamped, and the loop ends
        {-4, -6, {}},
    };
    for (const Case& c : cases) {
        Rig rig;
        startWithRings(rig, 11);
        rig.engine.MinRandomCut = static_cast<std::int16_t>(c.min);
        rig.engine.MaxRandomCut = static_cast<std::int16_t>(c.max);
        rig.engine.random.seed(3);
        rig.engine.randomCuts();
        const std::vector<int> counts = ringCounts(rig);
        int sum = 0;
        for (size_t i = 0; i < counts.size(); ++i) {
            sum += counts[i];
            EXPECT_GE(counts[i], 1);
            if (c.min >= 1 && c.max >= c.min && i + 1 < counts.size()) {
                EXPECT_GE(counts[i], c.min);
                EXPECT_LE(counts[i], c.max);
            }
        }
        EXPECT_EQ(sum, 11);
        if (!c.expected.empty()) {
            EXPECT_EQ(counts, c.expected);
        }
    }
}

TEST(Cuts, RandomLengthsSpanTheLimitsBothIncluded)
{
    // k = MaxRandomCut - MinRandomCut + 1 = 5 values: length = int(r x 5) + 1, the last one
    // clipped to the rings left. Seed 3's first draw lies in [0.6, 0.8): 4 rings.
    Rig rig;
    startWithRings(rig, 11);
    rig.engine.MinRandomCut = 1;
    rig.engine.MaxRandomCut = 5;
    rig.engine.random.seed(3);
    rig.engine.randomCuts();
    RandomStream stream;
    stream.seed(3);
    std::vector<int> expected;
    for (int sum = 0; sum < 11;) {
        const int length = std::min(static_cast<int>(static_cast<double>(stream.next()) * 5) + 1, 11 - sum);
        expected.push_back(length);
        sum += length;
    }
    ASSERT_EQ(expected.front(), 4);
    EXPECT_EQ(ringCounts(rig), expected);
}

namespace {

// Three segments of 3, 2 and 3 rings on 8 rings.
void threeSegments(Rig& rig, bool quad, bool closed = true)
{
    if (!closed)
        rig.profile = polyline({MPoint(-1, 0, 0), MPoint(0, 1, 0), MPoint(1, 0, 0)});
    rig.engine.QuadFlag = quad;
    rig.engine.CapOption = 0;
    rig.engine.CapTopFlag = rig.engine.CapBottomFlag = rig.engine.CapInteriorFlag = true;
    startWithRings(rig, 8);
    rig.engine.ArrayCut = fromVector({2, 4});
    rig.engine.arrayCuts();
    ASSERT_EQ(ringCounts(rig), (std::vector<int>{3, 2, 3}));
}

void assemble(Rig& rig)
{
    rig.mesh.compactVertices();
    if (rig.engine.profileClosed)
        rig.mesh.markBorderFaces();
    rig.mesh.assemble();
}

} // namespace

TEST(SegmentMesh, SharedCrackPointsOnceAndMeanPointsNever)
{
    for (bool quad : {false, true}) {
        SCOPED_TRACE(quad ? "quad" : "plain");
        Rig rig;
        threeSegments(rig, quad);
        assemble(rig);
        std::set<int> used;
        int faces = 0;
        for (int i = 1; i <= 3; ++i) {
            const SweepSegment& s = rig.mesh.record(i);
            for (unsigned k = 0; k < s.vertexList.length(); ++k)
                used.insert(s.vertexList[k]);
            faces += s.faceCount;
        }
        EXPECT_EQ(rig.mesh.vertexCount, static_cast<int>(used.size()));
        EXPECT_EQ(rig.mesh.polygonCount, faces);
        EXPECT_EQ(static_cast<int>(rig.mesh.faceIds.length()), faces);
        // The plain mode's extra mean point after each crack line is used by no segment.
        const int points = static_cast<int>(rig.mesh.record(0).points.length());
        EXPECT_EQ(points - rig.mesh.vertexCount, quad ? 0 : 2);
        // Every face's corners are distinct vertices of the mesh, and the ids run 0, 1, 2, ...
        unsigned k = 0;
        for (unsigned f = 0; f < rig.mesh.polygonCounts.length(); ++f) {
            std::set<int> corners;
            for (int c = 0; c < rig.mesh.polygonCounts[f]; ++c, ++k) {
                EXPECT_GE(rig.mesh.polygonConnects[k], 0);
                EXPECT_LT(rig.mesh.polygonConnects[k], rig.mesh.vertexCount);
                corners.insert(rig.mesh.polygonConnects[k]);
            }
            EXPECT_EQ(static_cast<int>(corners.size()), rig.mesh.polygonCounts[f]) << "face " << f;
            EXPECT_EQ(rig.mesh.faceIds[f], static_cast<int>(f));
            EXPECT_EQ(rig.mesh.uvCounts[f], rig.mesh.polygonCounts[f]);
        }
        EXPECT_EQ(rig.mesh.uvIds.length(), k);
        // Each segment is wound consistently: no directed edge is used by two of its faces
        // (neighbouring segments meet along a crack line, so the check is per segment).
        for (int i = 1; i <= 3; ++i) {
            const SweepSegment& s = rig.mesh.record(i);
            std::set<std::pair<int, int>> edges;
            unsigned at = 0;
            for (unsigned f = 0; f < s.polygonCounts.length(); ++f) {
                const int count = s.polygonCounts[f];
                for (int c = 0; c < count; ++c) {
                    const int a = s.vertexList[s.polygonConnects[at + static_cast<unsigned>(c)]];
                    const int b = s.vertexList[s.polygonConnects[at + static_cast<unsigned>((c + 1) % count)]];
                    EXPECT_TRUE(edges.insert({a, b}).second) << "segment " << i << " face " << f;
                }
                at += static_cast<unsigned>(count);
            }
        }
        for (unsigned u = 0; u < rig.mesh.uvIds.length(); ++u)
            EXPECT_LT(rig.mesh.uvIds[u], static_cast<int>(rig.mesh.uValues.length()));
        // The mesh is one Maya accepts.
        EXPECT_FALSE(rig.mesh.create().isNull());
    }
}

TEST(SegmentMesh, BreakingExposesTheCutCapsOfClosedProfilesOnly)
{
    for (bool closed : {true, false}) {
        SCOPED_TRACE(closed ? "closed" : "open");
        Rig rig;
        threeSegments(rig, false, closed);
        rig.mesh.record(2).broken = true;
        assemble(rig);
        for (int i : {1, 3}) {
            const SweepSegment& s = rig.mesh.record(i);
            const int first = i == 1 ? s.topCapFirstFace : s.bottomCapFirstFace;
            const int count = i == 1 ? s.topCapFaceCount : s.bottomCapFaceCount;
            ASSERT_GT(count, 0);
            for (int f = first; f < first + count; ++f) {
                EXPECT_EQ(s.faceTypes[f], 2);
                EXPECT_EQ(s.faceFlags[f], closed ? 1 : 0) << "segment " << i;
            }
            // The end caps stay end caps.
            const int endFirst = i == 1 ? s.bottomCapFirstFace : s.topCapFirstFace;
            EXPECT_EQ(s.faceTypes[endFirst], 3);
            EXPECT_EQ(s.faceFlags[endFirst], 1);
        }
        // The crack lines shared with the broken segment stay: segments 1 and 3 use them.
        const int kept = rig.mesh.vertexCount;
        std::set<int> used;
        for (int i : {1, 3})
            for (unsigned k = 0; k < rig.mesh.record(i).vertexList.length(); ++k)
                used.insert(rig.mesh.record(i).vertexList[k]);
        EXPECT_EQ(kept, static_cast<int>(used.size()));
        EXPECT_EQ(rig.mesh.polygonCount, rig.mesh.record(1).faceCount + rig.mesh.record(3).faceCount);
    }
}

TEST(SegmentMesh, AllBrokenLeavesNoVerticesButTheWholeUvList)
{
    Rig rig;
    threeSegments(rig, false);
    for (int i = 1; i <= 3; ++i)
        rig.mesh.record(i).broken = true;
    assemble(rig);
    EXPECT_EQ(rig.mesh.vertexCount, 0);
    EXPECT_EQ(rig.mesh.polygonCount, 0);
    EXPECT_EQ(rig.mesh.faceIds.length(), 0u);
    EXPECT_EQ(rig.mesh.uValues.length(), rig.mesh.record(0).u.length());
    EXPECT_GT(rig.mesh.uValues.length(), 0u);

    // No segments at all: only record 0, and an empty mesh.
    rig.mesh.setSegmentCount(0);
    EXPECT_EQ(rig.mesh.recordCount(), 1);
    assemble(rig);
    EXPECT_EQ(rig.mesh.polygonCount, 0);
}

TEST(SegmentBuilders, SingleRingBetweenCutsHasOnlyCrackFaces)
{
    Rig rig;
    rig.engine.CapInteriorFlag = false;
    startWithRings(rig, 5);
    rig.engine.ArrayCut = fromVector({1, 2});
    rig.engine.arrayCuts();
    ASSERT_EQ(ringCounts(rig), (std::vector<int>{2, 1, 2}));
    const SweepSegment& middle = rig.mesh.record(2);
    const int n = rig.engine.profilePointCount;
    const int A = n + rig.engine.crackTotal;
    // Slots: crack line, ring, crack line, then the two centres.
    EXPECT_EQ(middle.vertexCount, A + n + A + 2);
    ASSERT_EQ(middle.faceCount, 2 * n);
    for (int f = 0; f < middle.faceCount; ++f)
        EXPECT_EQ(middle.polygonCounts[f], rig.engine.crackCounts[f % n] + 4) << "face " << f;
    EXPECT_EQ(middle.bottomCapFaceCount + middle.topCapFaceCount, 0);
}

TEST(SegmentBuilders, WithoutCracksQuadAndPlainModesAgree)
{
    // A negative CracksPerLength cuts no cracks either: the same mesh as none at all.
    for (const double perLength : {0.0, -5.0}) {
        SCOPED_TRACE(perLength);
        Rig plain, quad;
        for (Rig* rig : {&plain, &quad}) {
            rig->engine.CracksPerLength = perLength;
            rig->engine.CapOption = 1;
            rig->engine.CapTopFlag = rig->engine.CapBottomFlag = rig->engine.CapInteriorFlag = true;
            rig->engine.QuadFlag = rig == &quad;
            startWithRings(*rig, 6);
            rig->engine.ArrayCut = fromVector({1, 2});
            rig->engine.arrayCuts();
        }
        EXPECT_EQ(plain.engine.crackTotal, 0);
        for (int i = 1; i <= 3; ++i) {
            const SweepSegment& a = plain.mesh.record(i);
            const SweepSegment& b = quad.mesh.record(i);
            // Four side quads per ring gap or crack line, at least, in both modes.
            EXPECT_GE(a.polygonCounts.length(), 4u) << "segment " << i;
            EXPECT_EQ(toVector(a.polygonCounts), toVector(b.polygonCounts)) << "segment " << i;
            EXPECT_EQ(toVector(a.polygonConnects), toVector(b.polygonConnects)) << "segment " << i;
            EXPECT_EQ(toVector(a.faceTypes), toVector(b.faceTypes)) << "segment " << i;
        }
    }
}

TEST(SegmentBuilders, CapUvBlocksEndWithTheirMean)
{
    // A house-shaped profile, taller than wide: over its bounding box its cap UVs are (0, 0),
    // (1, 0), (1, 2/3), (0.5, 1) and (0, 2/3), whose mean (0.5, 7/15) differs in u and v.
    Rig rig;
    rig.profile = polyline({MPoint(-1, -1, 0), MPoint(1, -1, 0), MPoint(1, 1, 0), MPoint(0, 2, 0), MPoint(-1, 1, 0),
                            MPoint(-1, -1, 0)});
    rig.engine.CapOption = 1;
    rig.engine.CapTopFlag = rig.engine.CapBottomFlag = true;
    startWithRings(rig, 3);
    rig.engine.ArrayCut.clear();
    rig.engine.arrayCuts();
    const ZqSweep& e = rig.engine;
    const SweepSegment& whole = rig.mesh.record(0);
    ASSERT_EQ(e.capUVs.length(), 5u);
    struct Block {
        const char* name;
        int start;
        unsigned count;
    };
    const Block blocks[] = {{"top", e.topCapUVStart, e.capUVs.length()},
                            {"top crack", e.topCrackCapUVStart, e.crackCapUVs.length()},
                            {"bottom", e.bottomCapUVStart, e.capUVs.length()},
                            {"bottom crack", e.bottomCrackCapUVStart, e.crackCapUVs.length()}};
    for (const Block& b : blocks) {
        SCOPED_TRACE(b.name);
        const unsigned first = static_cast<unsigned>(b.start);
        ASSERT_GT(b.count, 0u);
        ASSERT_LT(first + b.count, whole.u.length());
        ASSERT_LT(first + b.count, whole.v.length());
        double su = 0.0, sv = 0.0;
        for (unsigned k = first; k < first + b.count; ++k) {
            su += whole.u[k];
            sv += whole.v[k];
        }
        EXPECT_FLOAT_EQ(whole.u[first + b.count], static_cast<float>(su / b.count));
        EXPECT_FLOAT_EQ(whole.v[first + b.count], static_cast<float>(sv / b.count));
    }
    EXPECT_FLOAT_EQ(whole.u[static_cast<unsigned>(e.topCapUVStart) + 5], 0.5f);
    EXPECT_FLOAT_EQ(whole.v[static_cast<unsigned>(e.topCapUVStart) + 5], 7.0f / 15.0f);
}

TEST(SegmentBuilders, CapWindingAndUvBlocks)
{
    // One segment of the closed square: its bottom cap is at ring 0, its top cap at the last ring.
    struct Case {
        bool quad;
        int option;
    };
    const Case cases[] = {{false, 0}, {true, 0}, {false, 1}, {true, 1}, {false, 2}, {true, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.quad ? "quad" : "plain") + " option " + std::to_string(c.option));
        Rig rig;
        rig.engine.QuadFlag = c.quad;
        rig.engine.CapOption = static_cast<std::int16_t>(c.option);
        rig.engine.CapTopFlag = rig.engine.CapBottomFlag = true;
        startWithRings(rig, 3);
        rig.engine.ArrayCut.clear();
        rig.engine.arrayCuts();
        const ZqSweep& e = rig.engine;
        const SweepSegment& s = rig.mesh.record(1);
        const int n = e.profilePointCount;
        const int d = c.quad ? n + e.crackTotal : n;
        const int I = 2 * d; // start of the last ring's slot
        const int bottomB = c.quad ? e.bottomCrackCapUVStart : e.bottomCapUVStart;
        const int topB = c.quad ? e.topCrackCapUVStart : e.topCapUVStart;
        const int expectedFaces = c.option == 0 ? 1 : c.option == 1 ? d
                                 : (c.quad ? e.crackCapTriangleCount : e.capTriangleCount);
        ASSERT_EQ(s.bottomCapFaceCount, expectedFaces);
        ASSERT_EQ(s.topCapFaceCount, expectedFaces);

        // Corners and UV ids of face f of the segment.
        const auto face = [&](int f, std::vector<int>& corners, std::vector<int>& uvs) {
            unsigned k = 0;
            for (int g = 0; g < f; ++g)
                k += static_cast<unsigned>(s.polygonCounts[g]);
            corners.clear();
            uvs.clear();
            for (int i = 0; i < s.polygonCounts[f]; ++i) {
                corners.push_back(s.polygonConnects[k + i]);
                uvs.push_back(s.uvIds[k + i]);
            }
        };
        std::vector<int> bc, bu, tc, tu;
        face(s.bottomCapFirstFace, bc, bu);
        face(s.topCapFirstFace, tc, tu);
        EXPECT_EQ(s.faceTypes[s.bottomCapFirstFace], 3);
        EXPECT_EQ(s.faceFlags[s.topCapFirstFace], 1);
        for (size_t i = 0; i < bc.size(); ++i) {
            // Every corner's UV is the block entry of its profile point (the centre: the mean).
            const int bottomPoint = bc[i] < d ? bc[i] : d;
            EXPECT_EQ(bu[i], bottomB + bottomPoint);
            const int topPoint = tc[i] >= I && tc[i] < I + d ? tc[i] - I : d;
            EXPECT_EQ(tu[i], topB + topPoint);
        }
        if (c.option == 0) {
            std::vector<int> down, up;
            for (int i = 0; i < d; ++i) {
                down.push_back(d - 1 - i);
                up.push_back(I + i);
            }
            EXPECT_EQ(bc, down);
            EXPECT_EQ(tc, up);
        } else if (c.option == 1) {
            EXPECT_EQ(bc, (std::vector<int>{1, 0, s.bottomCentreSlot}));
            EXPECT_EQ(tc, (std::vector<int>{I, I + 1, s.bottomCentreSlot + 1}));
        } else {
            // Bottom triangles are the top ones reversed.
            EXPECT_EQ(bc[0] , tc[2] - I);
            EXPECT_EQ(bc[2], tc[0] - I);
        }
    }
}
