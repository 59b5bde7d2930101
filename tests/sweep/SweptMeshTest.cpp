// The swept rings, their texture layout, the crack counts and caps, the profile subdivision and
// the crack lines.
#include "SweepFixtures.h"

#include <gtest/gtest.h>

#include <maya/MQuaternion.h>
#include <maya/MTransformationMatrix.h>

#include <cmath>

using namespace sweeptest;

namespace {

// Rig::start, then the rings for the current rail.
void sweep(Rig& rig)
{
    rig.engine.sweepVertices();
}

MPoint ringPoint(const Rig& rig, int ring, int j)
{
    return rig.mesh.record(0).points[static_cast<unsigned>(ring * rig.engine.profilePointCount + j)];
}

} // namespace

TEST(SweptRings, ProfileXCrossesTheRailYFollowsTheNormalZFollowsThePath)
{
    struct Case {
        const char* name;
        std::vector<MPoint> path; // surface (u, v, height)
        MVector along;            // world direction of the path
        MVector across;           // where the profile's X axis ends up
    };
    const Case cases[] = {
        // u runs along world +Z: the frame is the identity.
        {"along +Z", {MPoint(0.1, 0.5, 0), MPoint(0.5, 0.5, 0), MPoint(0.9, 0.5, 0)}, MVector(0, 0, 1),
         MVector(1, 0, 0)},
        // Head-on along -Z: half a turn about the local Y axis.
        {"along -Z", {MPoint(0.9, 0.5, 0), MPoint(0.5, 0.5, 0), MPoint(0.1, 0.5, 0)}, MVector(0, 0, -1),
         MVector(-1, 0, 0)},
        // v runs along world +X: a quarter turn about Y.
        {"along +X", {MPoint(0.5, 0.1, 0), MPoint(0.5, 0.5, 0), MPoint(0.5, 0.9, 0)}, MVector(1, 0, 0),
         MVector(0, 0, -1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        rig.path = polyline(c.path);
        // A profile drawn off centre: one unit along X, two along Y, three along Z.
        rig.profile = polyline({MPoint(1, 0, 0), MPoint(0, 2, 0), MPoint(0, 0, 3)});
        rig.start();
        sweep(rig);
        ASSERT_EQ(rig.mesh.record(0).points.length(), 3u * 3u);
        for (int i = 0; i < 3; ++i) {
            const MPoint centre = rig.engine.targetPositions[static_cast<unsigned>(i)];
            EXPECT_TRUE((ringPoint(rig, i, 0) - centre).isEquivalent(c.across, 1e-9)) << "ring " << i;
            EXPECT_TRUE((ringPoint(rig, i, 1) - centre).isEquivalent(MVector(0, 2, 0), 1e-9)) << "ring " << i;
            EXPECT_TRUE((ringPoint(rig, i, 2) - centre).isEquivalent(c.along * 3.0, 1e-9)) << "ring " << i;
        }
    }
}

namespace {

// Ring i's frame as its rule builds it: R1 the shortest turn of the normal onto Y, R2 that of the
// flattened tangent onto Z (about -Y by the same angle when that tangent lies along Z within
// 0.001), the frame R2^-1 R1^-1.
MMatrix ruleFrame(const MVector& normal, const MVector& tangent)
{
    const MMatrix R1 = MQuaternion(normal, MVector::yAxis).asMatrix();
    MVector flat = tangent * R1;
    flat.y = 0.0;
    MQuaternion q2(flat, MVector::zAxis);
    if (flat.isParallel(MVector::zAxis, 0.001)) {
        MVector axis;
        double angle = 0.0;
        q2.getAxisAngle(axis, angle);
        q2.setAxisAngle(MVector(0.0, -1.0, 0.0), angle);
    }
    return q2.asMatrix().inverse() * R1.inverse();
}

} // namespace

TEST(SweptRings, EachRingIsTheProfileTurnedByTheNormalsTurnAndTheFlattenedTangentsTurn)
{
    struct Case {
        const char* name;
        std::vector<MPoint> path; // surface (u, v, height)
    };
    const Case cases[] = {
        // Rising off a tilted plane and falling back: the path runs partly along the normal.
        {"climbing a slope", {MPoint(0.1, 0.2, 0.0), MPoint(0.4, 0.5, 0.6), MPoint(0.8, 0.6, 1.2), MPoint(0.9, 0.9, 0.3)}},
        // Back along -u with a drift of 5e-5 of a radian either way: head-on along -Z within the
        // tolerance, the shortest turn about +Y one way and about -Y the other.
        {"nearly head-on", {MPoint(0.9, 0.5, 0.0), MPoint(0.5, 0.50002, 0.0), MPoint(0.1, 0.50004, 0.0)}},
        {"nearly head-on, drifting the other way",
         {MPoint(0.9, 0.5, 0.0), MPoint(0.5, 0.49998, 0.0), MPoint(0.1, 0.49996, 0.0)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        rig.target = plane(0.5, 3.0);
        rig.path = polyline(c.path);
        rig.engine.SubDividePath = 2;
        rig.profile = polyline({MPoint(1, 0, 0), MPoint(0, 2, 0), MPoint(0, 0, 3), MPoint(-0.5, 0.7, 1.1)});
        rig.start();
        sweep(rig);
        const MPointArray& S = rig.engine.targetPositions;
        const unsigned n = S.length();
        ASSERT_GE(n, 3u);
        for (unsigned i = 0; i < n; ++i) {
            const MPoint& uv = rig.engine.sampleParams[i];
            const MVector normal = rig.target->normalAt(uv.x, uv.y, MSpace::kObject);
            const MVector tangent = i == 0 ? S[1] - S[0] : i == n - 1 ? S[i] - S[i - 1] : S[i + 1] - S[i - 1];
            const MMatrix frame = ruleFrame(normal, tangent);
            // The frame's Euler rotation, as the transformation matrix takes it apart.
            double euler[3];
            MTransformationMatrix::RotationOrder order;
            MTransformationMatrix(frame).getRotation(euler, order);
            EXPECT_TRUE(rig.engine.frameRotations()[i].isEquivalent(MVector(euler[0], euler[1], euler[2]), 1e-9))
                << "ring " << i << ": " << rig.engine.frameRotations()[i] << " against "
                << MVector(euler[0], euler[1], euler[2]);
            for (int j = 0; j < 4; ++j) {
                MPoint profilePoint;
                rig.profile->nurbsCurveFn.getCV(static_cast<unsigned>(j), profilePoint, MSpace::kWorld);
                const MPoint expected = profilePoint * frame;
                const MVector got = ringPoint(rig, static_cast<int>(i), j) - S[i];
                EXPECT_TRUE(got.isEquivalent(MVector(expected), 1e-9))
                    << "ring " << i << " point " << j << ": " << got << " against " << MVector(expected);
            }
        }
    }
}

TEST(SweptRings, BendOnWithoutRotationsSitsOnTheSourceMovedByTheFirstSample)
{
    Rig rig;
    rig.target = plane(0.5);
    rig.engine.BendFlag = true;
    rig.engine.BendMagnitude = 0.0; // bending, with no turn of any link
    rig.start();
    ASSERT_EQ(rig.engine.recoilState, 2);
    for (unsigned a = 0; a < rig.engine.bendRotations().length(); ++a)
        ASSERT_TRUE(rig.engine.bendRotations()[a].isEquivalent(MVector::zero, 1e-12));
    sweep(rig);
    // Every ring is the first ring carried along the source samples, lifted by the deformation.
    for (int i = 1; i < rig.engine.sampleCount; ++i)
        for (int j = 0; j < 4; ++j) {
            const MVector offset = rig.engine.sourcePositions[static_cast<unsigned>(i)] -
                                   rig.engine.sourcePositions[0];
            EXPECT_TRUE(ringPoint(rig, i, j).isEquivalent(ringPoint(rig, 0, j) + offset, 1e-9));
        }
    EXPECT_NEAR(ringPoint(rig, 0, 0).y, -1.0 + 0.5, 1e-9);
}

TEST(SweptRings, RingsFollowTheBentRail)
{
    struct Case {
        const char* what;
        std::vector<double> times; // the updates after the start at 10
        short state;               // the rail's state after them
    };
    const Case cases[] = {
        {"bending", {}, 2},
        {"bending, again", {11.0}, 2},
        {"recoil starting", {12.0}, 3},
        {"recoiling", {12.0, 15.0}, 3},
        {"started over when time went back", {12.0, 15.0, 11.0}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Rig rig;
        rig.target = plane(0.5, 2.0);
        rig.engine.BendFlag = true;
        rig.engine.BendMagnitude = 1.0;
        rig.engine.RecoilOption = 1;
        rig.engine.RecoilDelta = 100.0;
        rig.engine.RecoilMagnitude = 0.5f;
        rig.engine.RecoilFrequency = 1.5f;
        rig.start(10.0);
        for (double t : c.times) {
            if (t == 12.0)
                rig.engine.RecoilDelta = 0.2;
            rig.step(t);
            sweep(rig);
        }
        ASSERT_EQ(rig.engine.recoilState, c.state);
        sweep(rig);
        // The mean of a square ring is its centre: each ring sits on the rail as bent, turned
        // whole (its diagonal stays that of the profile's square of side 2). A rail that started
        // over has no turns: its rings sit on the samples at rest, moved by the first sample's
        // deformation.
        const ZqSweep& e = rig.engine;
        for (int i = 0; i < e.sampleCount; ++i) {
            const unsigned at = static_cast<unsigned>(i);
            MVector mean;
            for (int j = 0; j < 4; ++j)
                mean += MVector(ringPoint(rig, i, j)) / 4.0;
            const MPoint centre = c.state == 0 ? e.sourcePositions[at] + (e.targetPositions[0] - e.sourcePositions[0])
                                               : e.targetPositions[at];
            EXPECT_TRUE(MPoint(mean).isEquivalent(centre, 1e-9)) << "ring " << i;
            EXPECT_NEAR(ringPoint(rig, i, 0).distanceTo(ringPoint(rig, i, 2)), 2.0 * std::sqrt(2.0), 1e-9)
                << "ring " << i;
        }
    }
}

TEST(SweptRings, AngleOffsetTurnsTheWholeSweepAboutItsStart)
{
    Rig rig;
    rig.engine.AngleOffset = 1.0; // the first link (+Z) turned all the way onto the normal (+Y)
    rig.start();
    sweep(rig);
    const MPoint s0 = rig.engine.targetPositions[0];
    for (int i = 0; i < rig.engine.sampleCount; ++i) {
        MVector mean;
        for (int j = 0; j < 4; ++j)
            mean += MVector(ringPoint(rig, i, j)) / 4.0;
        const double along = rig.engine.targetPositions[static_cast<unsigned>(i)].distanceTo(s0);
        EXPECT_TRUE(MPoint(mean).isEquivalent(s0 + MVector(0, along, 0), 1e-9)) << "ring " << i;
    }
}

TEST(SweptRings, EndTiltShiftsTheEndRingsAlongThePath)
{
    struct Case {
        bool rotEnd;
        double horizontal, vertical;
        double offsetOfPointOne; // profile point (1, -1, 0)
    };
    const Case cases[] = {
        {false, 45, 45, 0.0},
        {true, 0, 0, 0.0},
        {true, 90, 0, -1.0}, // (1, -1, 0) turned about Y to z = -1, x put back
        {true, 0, 90, -1.0}, // turned about X: y = -1 goes to z = -1, y put back
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "RotEndFlag " << c.rotEnd << " " << c.horizontal << "/" << c.vertical);
        Rig rig;
        rig.engine.RotEndFlag = c.rotEnd;
        rig.engine.RotBtmHorizontal = c.horizontal;
        rig.engine.RotBtmVertical = c.vertical;
        rig.start();
        sweep(rig);
        ASSERT_EQ(rig.engine.bottomEndOffsets.length(), 4u);
        EXPECT_NEAR(rig.engine.bottomEndOffsets[1], c.offsetOfPointOne, 1e-9);
        EXPECT_NEAR(rig.engine.topEndOffsets[1], 0.0, 1e-12);
        // The shift is along the path (world Z here) only.
        const MVector moved = ringPoint(rig, 0, 1) - rig.engine.targetPositions[0];
        EXPECT_NEAR(moved.x, 1.0, 1e-9);
        EXPECT_NEAR(moved.y, -1.0, 1e-9);
        EXPECT_NEAR(moved.z, c.offsetOfPointOne, 1e-9);
    }
}

TEST(SweptTexture, ULayouts)
{
    struct Case {
        bool even, overrideStep;
        float length, step;
        float expectedLength, expectedStep;
    };
    // The path from u = 0.1 to 0.9 is 8 long.
    const Case cases[] = {
        {true, false, 2.0f, 0.1f, 2.0f, 0.25f}, // length drives: step = length / 8
        {true, true, 2.0f, 0.5f, 4.0f, 0.5f},   // step drives: length = 8 x step
        {false, false, 2.0f, 0.7f, 2.0f, 0.2f}, // uniform: step becomes 0.2
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "even " << c.even << ", override " << c.overrideStep);
        Rig rig;
        rig.path = straightPath(4);
        rig.engine.SubDividePath = 1; // 9 samples, uneven spacing would show in the even layout
        rig.engine.EvenTexUFlag = c.even;
        rig.engine.OvTexUStepFlag = c.overrideStep;
        rig.engine.TexULength = c.length;
        rig.engine.TexUStep = c.step;
        rig.engine.TexUOffset = 0.25f;
        rig.start();
        sweep(rig);
        rig.engine.computeTextureUVs();
        EXPECT_FLOAT_EQ(rig.engine.TexULength, c.expectedLength);
        EXPECT_FLOAT_EQ(rig.engine.TexUStep, c.expectedStep);
        const MFloatArray& u = rig.engine.ringU;
        ASSERT_EQ(u.length(), 9u);
        for (unsigned i = 0; i < 9; ++i)
            EXPECT_NEAR(u[i], 0.25f + c.expectedLength * i / 8.0f, 1e-6) << "ring " << i;
        // Record 0: one U per ring point plus the seam, ring after ring.
        ASSERT_EQ(rig.mesh.record(0).u.length(), 9u * 5u);
        EXPECT_FLOAT_EQ(rig.mesh.record(0).u[5 * 3 + 4], u[3]);
    }
}

TEST(SweptTexture, VAroundClosedAndPeriodicProfiles)
{
    for (bool periodic : {false, true}) {
        SCOPED_TRACE(periodic ? "periodic cubic" : "closed polyline");
        Rig rig;
        rig.profile = periodic ? periodicProfile() : squareProfile();
        rig.engine.TexVOffset = 0.5f;
        rig.engine.TexVLength = 1.0f;
        rig.start();
        sweep(rig);
        rig.engine.computeTextureUVs();
        const MFloatArray& v = rig.engine.profileV;
        EXPECT_FLOAT_EQ(v[0], 0.5f);
        if (periodic) {
            // The wrapped CVs count in the length, so the seam stays short of offset + length.
            EXPECT_LT(v[4], 1.5f);
            // Six sides of 2 and the diagonal back from the last CV to the first.
            EXPECT_NEAR(v[2], 0.5 + 4.0 / (12.0 + 2.0 * std::sqrt(2.0)), 1e-6);
        } else {
            EXPECT_FLOAT_EQ(v[4], 1.5f);
            EXPECT_FLOAT_EQ(v[2], 1.0f);
            EXPECT_FLOAT_EQ(rig.engine.TexVStep, 1.0f / 8.0f);
        }
        EXPECT_FLOAT_EQ(rig.mesh.record(0).v[4], v[4]);
    }
    // Uniform V: j / points x length + offset, step 0.2.
    Rig rig;
    rig.engine.EvenTexVFlag = false;
    rig.engine.TexVStep = 0.9f;
    rig.start();
    rig.engine.computeTextureUVs();
    EXPECT_FLOAT_EQ(rig.engine.profileV[1], 0.25f);
    EXPECT_FLOAT_EQ(rig.engine.profileV[4], 1.0f);
    EXPECT_FLOAT_EQ(rig.engine.TexVStep, 0.2f);
}

TEST(SweptTexture, EndRingUFollowsTheTiltOnlyWhenItWasOnAtTheReset)
{
    Rig rig;
    rig.engine.RotEndFlag = true;
    rig.engine.RotBtmHorizontal = 90;
    rig.engine.TexULength = 8.0f; // one U per unit of path
    rig.start();
    sweep(rig);
    rig.engine.computeTextureUVs();
    ASSERT_EQ(rig.engine.endRingU.length(), 5u * 5u);
    // Point 1 of the bottom ring moved back by 1: its U is one unit lower.
    EXPECT_NEAR(rig.engine.shiftedRingU(0, 1), rig.engine.ringU[0] - 1.0f, 1e-5);
    EXPECT_FLOAT_EQ(rig.engine.shiftedRingU(2, 1), rig.engine.ringU[2]);

    // Switched on after a reset without it: the rings' own U, not an index past the list.
    Rig late;
    late.start();
    sweep(late);
    late.engine.computeTextureUVs();
    late.engine.RotEndFlag = true;
    EXPECT_EQ(late.engine.endRingU.length(), 0u);
    EXPECT_FLOAT_EQ(late.engine.shiftedRingU(0, 1), late.engine.ringU[0]);
    EXPECT_FLOAT_EQ(late.engine.shiftedRingU(4, 3), late.engine.ringU[4]);
}

namespace {

// A closed regular hexagon of side 1 about the origin.
std::unique_ptr<Curve> hexagon()
{
    std::vector<MPoint> corners;
    for (int k = 0; k <= 6; ++k)
        corners.push_back(MPoint(std::cos(k % 6 * M_PI / 3.0), std::sin(k % 6 * M_PI / 3.0), 0.0));
    return polyline(corners);
}

} // namespace

TEST(Cracks, CountsPerProfileEdge)
{
    struct Case {
        const char* name;
        std::unique_ptr<Curve> profile;
        double perLength;
        std::vector<int> counts;
    };
    Case cases[] = {
        {"closed square", squareProfile(), 1.0, {2, 2, 2, 2}},
        {"closed square, 1.7 per unit", squareProfile(), 1.7, {3, 3, 3, 3}},
        {"no cracks", squareProfile(), 0.0, {0, 0, 0, 0}},
        {"negative per unit", squareProfile(), -5.0, {0, 0, 0, 0}},
        {"open, zero-length edge", polyline({MPoint(0, 0, 0), MPoint(0, 0, 0), MPoint(2.5, 0, 0)}), 1.0, {0, 2}},
        // Six edges held to 1000 each ask for 6000, past the profile's 4000: two thirds of each,
        // rounded down, so that the profile stays within its bound.
        {"regular hexagon, past both bounds", hexagon(), 1e9, {666, 666, 666, 666, 666, 666}},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        ZqSweep engine;
        engine.setProfile(c.profile.get());
        engine.CracksPerLength = c.perLength;
        engine.countCracks();
        ASSERT_EQ(engine.crackCounts.length(), c.counts.size());
        int total = 0;
        for (unsigned e = 0; e < c.counts.size(); ++e) {
            EXPECT_EQ(engine.crackCounts[e], c.counts[e]) << "edge " << e;
            total += c.counts[e];
        }
        EXPECT_EQ(engine.crackTotal, total);
    }
}

TEST(Cracks, SubdividedProfileHasOneUvMoreThanPoints)
{
    ZqSweep engine;
    MPointArray square;
    for (MPoint p : {MPoint(-1, -1, 0), MPoint(1, -1, 0), MPoint(1, 1, 0), MPoint(-1, 1, 0)})
        square.append(p);
    MFloatVectorArray uvs;
    for (int j = 0; j <= 4; ++j)
        uvs.append(MFloatVector(0.0f, 0.25f * j, 0.0f));
    MIntArray counts;
    for (int c : {1, 0, 2, 0})
        counts.append(c);
    for (bool closed : {true, false}) {
        SCOPED_TRACE(closed ? "closed" : "open");
        MPointArray points;
        MFloatVectorArray outUVs;
        engine.subdivideProfile(closed, counts, square, uvs, points, outUVs);
        const unsigned expected = closed ? 4 + 3 : 4 + 3; // the open profile's last edge has no cracks
        ASSERT_EQ(points.length(), expected);
        EXPECT_EQ(outUVs.length(), expected + 1);
        EXPECT_TRUE(points[1].isEquivalent(MPoint(0, -1, 0), 1e-12)); // edge 0 halved
        EXPECT_TRUE(points[4].isEquivalent(MPoint(1 - 2.0 / 3, 1, 0), 1e-12));
        EXPECT_NEAR(outUVs[1].y, 0.125f, 1e-7);
        if (closed) {
            EXPECT_FLOAT_EQ(outUVs[expected].y, 1.0f); // the seam
        } else {
            EXPECT_TRUE(points[expected - 1].isEquivalent(square[3]));
            EXPECT_FLOAT_EQ(outUVs[expected].y, 0.75f);
            EXPECT_FLOAT_EQ(outUVs[expected - 1].y, 0.75f);
        }
    }
}

TEST(Cracks, CrackLineIsSeededBetweenTheRings)
{
    ZqSweep engine;
    MPointArray ringA, ringB;
    MFloatVectorArray uvsA, uvsB;
    for (int j = 0; j < 4; ++j) {
        const double angle = j * M_PI / 2;
        ringA.append(MPoint(std::cos(angle), std::sin(angle), 0));
        ringB.append(MPoint(std::cos(angle), std::sin(angle), 2));
    }
    for (int j = 0; j <= 4; ++j) {
        uvsA.append(MFloatVector(0.0f, 0.25f * j, 0));
        uvsB.append(MFloatVector(1.0f, 0.25f * j, 0));
    }
    MIntArray counts;
    for (int c : {1, 1, 0, 2})
        counts.append(c);
    MPointArray line, again, other, flat;
    MFloatVectorArray lineUVs, scratch;
    engine.buildCrackLine(true, counts, 0.5, 11, ringA, ringB, uvsA, uvsB, line, lineUVs);
    engine.buildCrackLine(true, counts, 0.5, 11, ringA, ringB, uvsA, uvsB, again, scratch);
    engine.buildCrackLine(true, counts, 0.5, 12, ringA, ringB, uvsA, uvsB, other, scratch);
    engine.buildCrackLine(true, counts, 0.0, 11, ringA, ringB, uvsA, uvsB, flat, scratch);
    ASSERT_EQ(line.length(), 4u + 4u + 1u);
    EXPECT_EQ(lineUVs.length(), line.length());
    bool differs = false;
    for (unsigned k = 0; k + 1 < line.length(); ++k) {
        EXPECT_TRUE(line[k].isEquivalent(again[k], 0.0)) << k;
        differs = differs || !line[k].isEquivalent(other[k], 1e-9);
        // Within depth / 2 of the midway plane, and exactly on it at depth 0.
        EXPECT_LE(std::fabs(line[k].z - 1.0), 0.5 + 1e-12);
        EXPECT_NEAR(flat[k].z, 1.0, 1e-12);
        EXPECT_NEAR(lineUVs[k].x, 0.5f + (line[k].z - 1.0) / 2.0, 1e-6);
    }
    EXPECT_TRUE(differs);
    // The closing point is the centre of the line; the seam UV matches the first point's.
    EXPECT_NEAR(line[8].x, (line[0].x + line[1].x + line[2].x + line[3].x + line[4].x + line[5].x + line[6].x +
                            line[7].x) / 8.0,
                1e-12);
    EXPECT_FLOAT_EQ(lineUVs[8].x, lineUVs[0].x);
    EXPECT_FLOAT_EQ(lineUVs[8].y, 1.0f);

    // An open line has no centre: n + cracks points, the last between the rings' last points.
    MPointArray open;
    MFloatVectorArray openUVs;
    engine.buildCrackLine(false, counts, 0.0, 11, ringA, ringB, uvsA, uvsB, open, openUVs);
    ASSERT_EQ(open.length(), 4u + 2u);
    EXPECT_TRUE(open[5].isEquivalent(MPoint(ringA[3].x, ringA[3].y, 1.0), 1e-12));
}

TEST(Caps, TriangulatedWithBoundingBoxUVs)
{
    Rig rig;
    rig.start();
    const ZqSweep& e = rig.engine;
    EXPECT_EQ(e.capTriangleCount, 2);
    EXPECT_EQ(e.capTriangles.length(), 6u);
    ASSERT_EQ(e.capUVs.length(), 4u);
    EXPECT_FLOAT_EQ(e.capUVs[0].x, 0.0f);
    EXPECT_FLOAT_EQ(e.capUVs[2].x, 1.0f);
    EXPECT_FLOAT_EQ(e.capUVs[2].y, 1.0f);
    // The subdivided square (8 cracks) has 12 points and 10 triangles.
    EXPECT_EQ(e.crackCapUVs.length(), 12u);
    EXPECT_EQ(e.crackCapTriangleCount, 10);
    for (unsigned k = 0; k < e.crackCapTriangles.length(); ++k) {
        EXPECT_GE(e.crackCapTriangles[k], 0);
        EXPECT_LT(e.crackCapTriangles[k], 12);
    }

    // A straight profile has no extent across: its UVs there are 0, not a division by zero.
    Rig flat;
    flat.profile = polyline({MPoint(-1, 0, 0), MPoint(0, 0, 0), MPoint(1, 0, 0)});
    flat.start();
    ASSERT_EQ(flat.engine.capUVs.length(), 3u);
    for (unsigned j = 0; j < 3; ++j) {
        EXPECT_FALSE(std::isnan(flat.engine.capUVs[j].y));
        EXPECT_EQ(flat.engine.capUVs[j].y, 0.0f);
    }
    EXPECT_FLOAT_EQ(flat.engine.capUVs[1].x, 0.5f);
}
