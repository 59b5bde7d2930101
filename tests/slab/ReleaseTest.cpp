// Released pieces and fragments as debris records, and the order of their random draws.
#include "SlabRig.h"
#include "core/kxArrayAccess.h"

#include "foundation/RandomStream.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

using namespace slabtest;

namespace {

void debrisSlab(Rock& r)
{
    r.cellCountU = r.cellCountV = 4;
    r.boxSizeU = r.boxSizeV = 2;
    r.optimizeOuterEdges = true;
    r.thickness = 1.0;
    r.debrisFlag = true;
    r.tensile = 0.5;
    r.debrisDamping = 1.0;
    r.debrisInheritedRot = 1.0;
    randomDebris(r);
    r.seed = 11;
    r.previousTime = MTime(1.0, MTime::uiUnit());
}

void stepTo(Rock& r, double t)
{
    r.currentTime = MTime(t, MTime::uiUnit());
    r.step();
}

// The same number of draws from a fresh stream with the same seed; the next values must agree.
void expectDrawsTaken(Rock& r, short seed, int draws)
{
    RandomStream reference;
    reference.seed(seed);
    for (int k = 0; k < draws; ++k)
        reference.next();
    EXPECT_EQ(r.random.next(), reference.next()) << draws << " draws";
}

} // namespace

TEST(SlabRelease, PrimaryRecordComesFirstThenSnapFragments)
{
    Rig rig;
    Rock& r = *rig.rock;
    debrisSlab(r);
    r.secDebrisSnapAmt = 3;
    r.tensile = 1.0;
    r.reset();
    stepTo(r, 1.0);
    r.shiftFrame(r.currentTime);
    // Lift only the corner CV at (0, 0): piece 1 rises by 2.25, the others by 0.75 at most.
    rig.moveDeform([](const MPoint& p) { return p.x == 0.0 && p.y == 0.0 ? MVector(0, 0, 4) : MVector(); });
    stepTo(r, 2.0);
    ASSERT_EQ(r.debris.pieceCount, 4);
    EXPECT_EQ(r.debris.debrisTypes[0], 0);
    for (unsigned k = 1; k < 4; ++k)
        EXPECT_EQ(r.debris.debrisTypes[k], 1);
    EXPECT_EQ(r.debris.pointCounts[0], 8);
    EXPECT_EQ(r.debris.pointCounts[1], 6);
    EXPECT_EQ(r.debris.polygonCounts[1], 5);
    expectDrawsTaken(r, 11, 7 + 3 * 28);
    EXPECT_TRUE(rig.piece(1).removed);
    EXPECT_FALSE(rig.piece(2).released);
    // Published once: the next frame's record starts empty.
    r.shiftFrame(r.currentTime);
    EXPECT_EQ(r.debris.pieceCount, 0);
}

TEST(SlabRelease, FragmentsDrawTwentyEightValuesEach)
{
    for (bool normPos : {false, true}) {
        SCOPED_TRACE(normPos ? "normal position" : "random position");
        Rig rig;
        Rock& r = *rig.rock;
        debrisSlab(r);
        r.secDebrisNormPos = normPos;
        r.secDebrisSnapAmt = 2;
        r.reset();
        r.releaseSecondaryPiece(1, 1, MIntArray(), 0, 1, 0, 1);
        EXPECT_EQ(r.debris.pieceCount, 2);
        expectDrawsTaken(r, 11, 2 * (normPos ? 24 : 28));
        // Four distinct u values 0.01 apart in two rows 0.01 apart.
        EXPECT_NEAR(r.debris.uValues[1] - r.debris.uValues[0], 0.01, 1e-6);
        EXPECT_NEAR(r.debris.vValues[4] - r.debris.vValues[0], 0.01, 1e-6);
    }
}

TEST(SlabRelease, ReleasedPieceTextureSpansEachDirectionsOwnRange)
{
    // The released piece's texture coordinates are taken relative to the surface's u and v ranges,
    // each by its own: over u in [0, 2] and v in [0, 4] they are half and a quarter of those over
    // the unit square.
    auto released = [](float uRange, float vRange, MFloatArray& us, MFloatArray& vs) {
        Rig rig;
        Rock& r = *rig.rock;
        debrisSlab(r);
        r.reset();
        r.releasePiece(1, 0.0f, uRange, 0.0f, vRange);
        ASSERT_EQ(r.debris.pieceCount, 1);
        us = r.debris.uValues;
        vs = r.debris.vValues;
    };
    MFloatArray u1, v1, u2, v2;
    released(1.0f, 1.0f, u1, v1);
    released(2.0f, 4.0f, u2, v2);
    ASSERT_GT(u1.length(), 0u);
    ASSERT_EQ(u2.length(), u1.length());
    ASSERT_EQ(v2.length(), v1.length());
    bool anyV = false;
    for (unsigned k = 0; k < u1.length(); ++k) {
        EXPECT_FLOAT_EQ(u2[k], u1[k] / 2.0f) << k;
        EXPECT_FLOAT_EQ(v2[k], v1[k] / 4.0f) << k;
        anyV = anyV || v1[k] > 0.0f;
    }
    EXPECT_TRUE(anyV);
}

TEST(SlabRelease, SecondaryFragmentCountTruncatesDistanceTimesAmount)
{
    struct Case {
        double distance, amount;
        int fragments;
    };
    const Case cases[] = {{2.7, 1.0, 2}, {0.9, 1.0, 0}, {50.0, 0.0, 0}, {1.5, 2.0, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.distance << " x " << c.amount);
        Rig rig;
        Rock& r = *rig.rock;
        debrisSlab(r);
        r.secDebrisAmount = c.amount;
        r.reset();
        r.secondaryDistance[1] = c.distance;
        r.releaseSecondaryPiece(1, 0, MIntArray(), 0, 1, 0, 1);
        EXPECT_EQ(r.debris.pieceCount, c.fragments);
    }
}

TEST(SlabRelease, ChordEndsMoveAtTheCentreSpeedAndFaster)
{
    // No random spread, no spin: the end speeds follow from the displacements alone.
    auto run = [](const std::function<MVector(const MPoint&)>& lift, MVector& vA, MVector& vB, double& s,
                  double to = 2.0) {
        Rig rig;
        Rock& r = *rig.rock;
        debrisSlab(r);
        r.debrisRandTraj = r.debrisRandVel = r.debrisRandRot = 0.0;
        r.reset();
        stepTo(r, 1.0);
        r.shiftFrame(r.currentTime);
        rig.moveDeform(lift);
        stepTo(r, to);
        EXPECT_GE(r.debris.pieceCount, 1);
        vA = r.debris.endVelocities[0];
        vB = r.debris.endVelocities[1];
        s = r.debris.velocities[0].length();
        return r.releaseDelta[1];
    };
    MVector vA, vB;
    double s;
    run([](const MPoint&) { return MVector(0, 0, 3); }, vA, vB, s);
    EXPECT_NEAR(vA.length(), s, 1e-9);
    EXPECT_NEAR(vB.length(), s, 1e-9);
    // The same lift over two frames instead of one: the speed is per frame, so half as fast.
    const double perFrame = s;
    run([](const MPoint&) { return MVector(0, 0, 3); }, vA, vB, s, 3.0);
    EXPECT_GT(perFrame, 0.0);
    EXPECT_NEAR(s, perFrame / 2.0, 1e-9 * perFrame);
    // Lifted by 1 + 2u: piece 1's chord runs from (0, 0) (dA = 1) to (0.5, 0.5) (dB = 2), so
    // end A moves at the centre speed and end B faster by s (dB - dA) / (dA + dB).
    run([](const MPoint& p) { return MVector(0, 0, 1 + p.x / 5.0); }, vA, vB, s);
    EXPECT_NEAR(vA.length(), s, 1e-9);
    EXPECT_NEAR(vB.length(), s * (1.0 + 1.0 / 3.0), 1e-9);
}

TEST(SlabRelease, FlatHorizontalPieceGetsAFiniteBox)
{
    struct Case {
        const char* name;
        double size;
        bool axisAligned;
    };
    const Case cases[] = {{"horizontal", 10.0, false}, {"tiny", 1e-5, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A plane in XZ (horizontal, normal along -y), no thickness.
        Rig rig([&] {
            return surfaceData(2, 2, 1, 1, knots({0, 1}), knots({0, 1}),
                               [&](int i, int j) { return MPoint(i * c.size, 0.0, j * c.size); });
        });
        Rock& r = *rig.rock;
        debrisSlab(r);
        r.thickness = 0.0;
        r.tensile = -1.0; // release at once
        r.reset();
        stepTo(r, 1.0);
        ASSERT_GE(r.debris.pieceCount, 1);
        const MFloatVector h = r.debris.halfExtents[0];
        const MVector rot = r.debris.shapeRotations[0];
        for (int a = 0; a < 3; ++a) {
            EXPECT_TRUE(std::isfinite(h[static_cast<unsigned>(a)]));
            EXPECT_TRUE(std::isfinite(rot[static_cast<unsigned>(a)]));
        }
        if (c.axisAligned) {
            EXPECT_NEAR(h.x, c.size / 4, 1e-12);
            EXPECT_NEAR(h.z, c.size / 4, 1e-12);
            EXPECT_FLOAT_EQ(h.y, 0.0f);
            EXPECT_EQ(rot, MVector(0, 0, 0));
            EXPECT_EQ(r.debris.shapeTranslations[0], MVector(0, 0, 0));
        } else {
            EXPECT_NEAR(std::max({h.x, h.y, h.z}), 2.5, 1e-4);
            EXPECT_NEAR(std::min({h.x, h.y, h.z}), 0.0, 1e-4);
        }
    }
}

TEST(SlabRelease, SecondaryTargetSpawnsFragmentsEveryFrameItPullsAway)
{
    Rig rig;
    Rock& r = *rig.rock;
    debrisSlab(r);
    r.debrisFlag = false;
    MObject secondaryData = flatPlane();
    std::unique_ptr<Surface> secondary = model(secondaryData);
    r.targetSurfaces[2] = secondary.get();
    r.secondaryFlag = true;
    r.secDebrisTensile = 1.0;
    r.secDebrisAmount = 1.0;
    r.reset();
    stepTo(r, 1.0);
    EXPECT_EQ(r.debris.pieceCount, 0);
    r.shiftFrame(r.currentTime);
    Rig::moveSurface(secondaryData, [](const MPoint&) { return MVector(0, 0, 2.5); });
    for (double t : {2.0, 3.0}) {
        stepTo(r, t);
        // Four pieces, each 2.5 away: trunc(2.5 x 1) = 2 fragments each, every frame.
        EXPECT_EQ(r.debris.pieceCount, 8) << "frame " << t;
        EXPECT_NEAR(r.secondaryDistance[1], 2.5, 1e-9);
        for (unsigned k = 0; k < 8; ++k)
            EXPECT_EQ(r.debris.debrisTypes[k], 1);
        r.shiftFrame(r.currentTime);
    }
    EXPECT_FALSE(rig.piece(1).released);
}

TEST(SlabRelease, RebuildStartsTheSameDebrisAgain)
{
    Rig rig;
    Rock& r = *rig.rock;
    debrisSlab(r);
    randomDebris(r);
    r.secDebrisSnapAmt = 2;
    r.tensile = -1.0; // everything goes at the start frame
    std::vector<MVectorArray> runs;
    for (int run = 0; run < 2; ++run) {
        r.previousTime = MTime(1.0, MTime::uiUnit());
        r.reset();
        stepTo(r, 1.0);
        runs.push_back(r.debris.velocities);
        r.shiftFrame(r.currentTime);
    }
    ASSERT_EQ(runs[0].length(), 12u);
    EXPECT_EQ(runs[0], runs[1]);
}

TEST(SlabRelease, NoTimeHasPassedAtTheStartFrame)
{
    // The deform target stands 4 above the source and its transform 5 along X: every piece is
    // released at the start frame. Played, rewound and played again, the start frame launches
    // the same debris, and the transform inherits no motion, as none has taken place.
    auto play = [](Rig& rig, double inheritedMotion, int frames) {
        Rock& r = *rig.rock;
        r.debrisInheritedMot = inheritedMotion;
        r.secDebrisInheritedMot = inheritedMotion;
        r.secDebrisSnapAmt = 2;
        r.previousTime = MTime(1.0, MTime::uiUnit());
        r.reset();
        std::vector<MVectorArray> launched;
        for (int f = 1; f <= frames; ++f) {
            MTransformationMatrix t;
            t.setTranslation(MVector(5.0 + f, 0.0, 0.0), MSpace::kTransform);
            r.transform = t;
            stepTo(r, f);
            launched.push_back(r.debris.velocities);
            r.shiftFrame(r.currentTime);
        }
        return launched;
    };
    Rig still, moving;
    for (Rig* rig : {&still, &moving}) {
        debrisSlab(*rig->rock);
        rig->moveDeform(MVector(0, 0, 4));
    }
    const MVectorArray unmoved = play(still, 0.0, 1)[0];
    ASSERT_EQ(unmoved.length(), 4u * 3u) << "four pieces and their snap fragments";
    const auto first = play(moving, 1.0, 3);
    const auto again = play(moving, 1.0, 1);
    for (unsigned k = 0; k < unmoved.length(); ++k) {
        EXPECT_TRUE(first[0][k].isEquivalent(unmoved[k], 1e-9)) << "first play, record " << k;
        EXPECT_TRUE(again[0][k].isEquivalent(unmoved[k], 1e-9)) << "replay, record " << k;
    }
}

TEST(SlabRelease, SecondaryFragmentsLaunchFromTheSecondaryTarget)
{
    // With a Pressure trajectory, secondary fragments (kind 0) take their direction from the
    // secondary target, snap fragments (kind 1) from the pressure target. Moved apart: pressure
    // along +Y, secondary along +X; tilted: pressure normal (0, -1, 1), secondary (-1, 0, 1).
    // SecDebrisDirection is added to the unit direction times the speed (1 a frame here).
    auto moved = [](const MVector& by) {
        return surfaceData(2, 2, 1, 1, knots({0, 1}), knots({0, 1}),
                           [=](int i, int j) { return MPoint(10.0 * i, 10.0 * j, 0.0) + by; });
    };
    auto tilted = [](double sx, double sy) {
        return surfaceData(2, 2, 1, 1, knots({0, 1}), knots({0, 1}),
                           [=](int i, int j) { return MPoint(10.0 * i, 10.0 * j, 10.0 * (sx * i + sy * j)); });
    };
    struct Case {
        const char* name;
        short trajectory;
        int kind;
        MVector expected;
        MVector push = MVector::zero; // SecDebrisDirection
    };
    const Case cases[] = {
        {"pressure delta, secondary", 2, 0, MVector(1, 0, 0)},
        {"pressure delta, snap", 2, 1, MVector(0, 1, 0)},
        {"pressure normal, secondary", 3, 0, MVector(-1, 0, 1).normal()},
        {"pressure normal, snap", 3, 1, MVector(0, -1, 1).normal()},
        {"pressure delta, secondary, pushed along +Y", 2, 0, MVector(1, 1, 0).normal(), MVector(0, 1, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        Rock& r = *rig.rock;
        debrisSlab(r);
        r.debrisRandTraj = r.debrisRandVel = r.debrisRandRot = 0.0;
        r.secDebrisRandTraj = r.secDebrisRandVel = r.secDebrisRandRot = r.secDebrisRandPos = 0.0;
        r.secDebrisDamping = 1.0;
        r.secDebrisAmount = 1.0;
        r.secDebrisSnapAmt = 1;
        r.debrisTrajectoryOption = c.trajectory;
        r.secDebrisDirection = c.push;
        const bool normals = c.trajectory == 3;
        std::unique_ptr<Surface> pressure = model(normals ? tilted(0, 1) : moved(MVector(0, 2, 0)));
        std::unique_ptr<Surface> secondary = model(normals ? tilted(1, 0) : moved(MVector(2, 0, 0)));
        r.targetSurfaces[1] = pressure.get();
        r.targetSurfaces[2] = secondary.get();
        r.reset();
        r.secondaryDistance[1] = 1.0; // one fragment, launched at speed 1 per frame
        r.previousSecondaryDistance[1] = 0.0;
        r.releaseSecondaryPiece(1, c.kind, MIntArray(), 0.0f, 1.0f, 0.0f, 1.0f);
        ASSERT_EQ(r.debris.pieceCount, 1);
        const MVector v = r.debris.velocities[0];
        EXPECT_GT(v.length(), 0.0);
        EXPECT_LT((v.normal() - c.expected).length(), 1e-9) << v.x << " " << v.y << " " << v.z;
    }
}
