// The break test and the pieces it releases.
#include "SweepFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using namespace sweeptest;

namespace {

// A patch over [0, 1] x [0, 1] like plane(), lifted piecewise linearly along u through `lifts`
// (evenly spaced) and moved by `shift`.
std::unique_ptr<Surface> patch(const std::vector<double>& lifts, const MVector& shift = MVector::zero)
{
    MPointArray cvs;
    std::vector<double> uKnots;
    const size_t m = lifts.size();
    for (size_t iu = 0; iu < m; ++iu) {
        const double u = static_cast<double>(iu) / static_cast<double>(m - 1);
        uKnots.push_back(u);
        for (int iv = 0; iv < 2; ++iv)
            cvs.append(MPoint(10.0 * iv, lifts[iu], 10.0 * u) + shift);
    }
    MObject data = MFnNurbsSurfaceData().create();
    MFnNurbsSurface().create(cvs, knotsOf(uKnots), knotsOf({0, 1}), 1, 1, MFnNurbsSurface::kOpen,
                             MFnNurbsSurface::kOpen, false, data);
    auto model = std::make_unique<Surface>(MDataHandle(), 1);
    model->object = data;
    model->nurbsSurfaceFn.setObject(data);
    return model;
}

// Four segments of five rings on a 20-ring rail, set up for the break test.
struct BreakRig : Rig {
    std::unique_ptr<Surface> secondary;
    explicit BreakRig(std::unique_ptr<Surface> deformed = nullptr, bool bend = false)
    {
        if (deformed)
            target = std::move(deformed);
        path = straightPath(19);
        engine.BendFlag = bend;
        engine.DebrisFlag = true;
        engine.DebrisDamping = 1.0;
        start();
        engine.countCracks();
        engine.buildCap();
        engine.FirstCut = engine.SecondCut = engine.ThirdCut = 5;
        engine.triCut();
    }
    void withSecondary(std::unique_ptr<Surface> s)
    {
        secondary = std::move(s);
        engine.secondaryTarget = secondary.get();
        engine.SecondaryFlag = true;
    }
    std::vector<int> broken() const
    {
        std::vector<int> out;
        for (int i = 1; i <= engine.segmentCount; ++i)
            if (mesh.record(i).broken)
                out.push_back(i);
        return out;
    }
    // Per piece: 0 primary, 1 secondary.
    std::vector<int> kinds() const
    {
        std::vector<int> out;
        for (unsigned k = 0; k < engine.debrisData.debrisTypes.length(); ++k)
            out.push_back(engine.debrisData.debrisTypes[k]);
        return out;
    }
    // The largest source-to-target distance over the rail samples.
    double largestStretch()
    {
        double d = 0.0;
        for (unsigned r = 0; r < engine.sampleParams.length(); ++r) {
            const MPoint& p = engine.sampleParams[r];
            const MPoint S = source->pointAtParam(p.x, p.y, p.z, MSpace::kObject);
            const MPoint T = target->pointAtParam(p.x, p.y, p.z, MSpace::kObject);
            d = std::max(d, T.distanceTo(S));
        }
        return d;
    }
};

// Lifted only around the second segment's rings (u from about 0.31 to 0.48), peaking at u = 0.4.
std::vector<double> bump()
{
    return {0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0};
}

} // namespace

TEST(BreakTest, StrictTensileLimit)
{
    BreakRig rig(patch({0.5, 0.5}));
    const double d = rig.largestStretch();
    rig.engine.Tensile = d; // equal does not break
    rig.engine.breakTest();
    EXPECT_TRUE(rig.broken().empty());
    EXPECT_EQ(rig.engine.brokenCount, 0);
    EXPECT_EQ(rig.engine.debrisData.pieceCount, 0);

    rig.engine.Tensile = std::nextafter(d, 0.0);
    rig.engine.breakTest();
    EXPECT_FALSE(rig.broken().empty());
    EXPECT_EQ(rig.engine.brokenCount, static_cast<int>(rig.broken().size()));
    // A broken segment leaves the mesh; its primary piece carries its faces.
    int kept = 0;
    for (int i = 1; i <= 4; ++i)
        kept += rig.mesh.record(i).broken ? 0 : rig.mesh.record(i).faceCount;
    EXPECT_EQ(rig.mesh.polygonCount, kept);
}

TEST(BreakTest, WhichSegmentsBreak)
{
    struct Case {
        const char* name;
        bool bend, sticky, debris, hold;
        std::vector<int> broken;
    };
    const Case cases[] = {
        {"only the bumped segment", false, false, true, false, {2}},
        {"bend cascades upward", true, false, true, false, {2, 3, 4}},
        {"debris off", false, false, false, false, {}},
        {"held frame", true, false, true, true, {}},
        {"sticky base", false, true, true, false, {2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BreakRig rig(patch(bump()), c.bend);
        rig.engine.Tensile = 0.5;
        rig.engine.StickyBaseFlag = c.sticky;
        rig.engine.DebrisFlag = c.debris;
        rig.engine.breakHold = c.hold;
        rig.engine.breakTest();
        EXPECT_EQ(rig.broken(), c.broken);
        EXPECT_EQ(rig.kinds(), std::vector<int>(c.broken.size(), 0));
        // The cascade does not carry over to the next call.
        if (c.bend && !c.hold) {
            rig.engine.debrisData.clear();
            rig.engine.breakTest();
            EXPECT_EQ(rig.engine.debrisData.pieceCount, 0);
        }
    }

    // Sticky base: segment 1 never breaks, whatever the stretch.
    BreakRig rig(patch({2.0, 2.0}));
    rig.engine.Tensile = 0.1;
    rig.engine.StickyBaseFlag = true;
    rig.engine.breakTest();
    EXPECT_EQ(rig.broken(), (std::vector<int>{2, 3, 4}));
}

TEST(BreakTest, SecondaryShedding)
{
    // e = 0.3 over the secondary tensile 0.1, 25 per unit: int(7.5) = 7 pieces per segment.
    {
        BreakRig rig(patch({0.0, 0.0}));
        rig.withSecondary(patch({0.3, 0.3}));
        rig.engine.SecDebrisTensile = 0.1;
        rig.engine.SecDebrisAmt = 25.0;
        rig.engine.breakHold = true; // holds breaking, not shedding
        rig.engine.Tensile = -1.0;
        rig.engine.breakTest();
        EXPECT_TRUE(rig.broken().empty());
        EXPECT_EQ(rig.kinds(), std::vector<int>(28, 1));
    }
    // Not strictly over the secondary tensile: nothing.
    {
        BreakRig rig(patch({0.0, 0.0}));
        rig.withSecondary(patch({0.1, 0.1}));
        const MVector c = rig.mesh.record(1).centreParam;
        rig.engine.SecDebrisTensile = rig.secondary->pointAtParam(c.x, c.y, 0, MSpace::kObject)
                                          .distanceTo(rig.source->pointAtParam(c.x, c.y, 0, MSpace::kObject));
        rig.engine.SecDebrisAmt = 25.0;
        rig.engine.Tensile = 10.0;
        rig.engine.StickyBaseFlag = true;
        rig.engine.breakTest();
        // Segment 1 is skipped for the sticky base; the others all sit at the same stretch.
        EXPECT_TRUE(rig.kinds().empty());
    }
    // A breaking segment that also sheds: 1 primary, the snap amount, then the shed pieces.
    {
        BreakRig rig(patch(bump()));
        rig.withSecondary(patch({0.0, 0.0, 0.0, 0.0, 0.3, 0.3, 0.0}));
        rig.engine.Tensile = 0.5;
        rig.engine.SecDebrisSnapAmt = 2;
        rig.engine.SecDebrisTensile = 0.2;
        rig.engine.SecDebrisAmt = 11.0; // e = 0.3 at segment 2 only: 3 pieces
        rig.engine.breakTest();
        ASSERT_EQ(rig.broken(), (std::vector<int>{2}));
        std::vector<int> expected = {0, 1, 1, 1, 1, 1};
        EXPECT_EQ(rig.kinds(), expected);
    }
}

namespace {

// One segment of a five-ring rail, its current points gathered, with speeds to launch at.
struct PieceRig : Rig {
    explicit PieceRig(std::unique_ptr<Surface> deformed = nullptr, int rings = 5, std::vector<int> cuts = {})
    {
        if (deformed)
            target = std::move(deformed);
        path = straightPath(rings - 1);
        start();
        engine.countCracks();
        engine.buildCap();
        engine.ArrayCut.clear();
        for (int c : cuts)
            engine.ArrayCut.append(c);
        engine.arrayCuts();
        mesh.gatherCurrentPoints();
        engine.knotTravel = MDoubleArray(64, 1.0);
        engine.DebrisDamping = engine.SecDebrisDamping = 1.0;
        engine.DebrisInheritedRot = engine.SecDebrisInheritedRot = 1.0;
        engine.SecDebrisScaleMin = engine.SecDebrisScaleMax = 1.0;
    }
    MVector velocity(unsigned piece) const { return engine.debrisData.velocities[piece]; }
};

} // namespace

TEST(PrimaryDebris, ThirteenDrawsAndSpeedVariation)
{
    struct Case {
        double W; // DebrisRandVel
        double (*factor)(double r);
    };
    const Case cases[] = {
        {0.0, [](double) { return 1.0; }},
        {1.0, [](double r) { return 1.5 - r; }},
        {2.0, [](double r) { return 2.0 - 4.0 * r; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.W);
        PieceRig rig(patch({0.5, 0.5}));
        rig.engine.DebrisRandVel = c.W;
        rig.engine.random.seed(9);
        rig.engine.emitPrimaryDebris(1);
        ASSERT_EQ(rig.engine.debrisData.pieceCount, 1);

        RandomStream reference;
        reference.seed(9);
        double draws[13];
        for (double& d : draws)
            d = reference.next();
        // The stream moved on by exactly 13 draws.
        EXPECT_EQ(rig.engine.random.next(), reference.next());

        // Straight up (the target is lifted), as fast as the path travelled per second.
        const double s = rig.engine.framesPerSecond * rig.engine.inverseTimeStep;
        const MVector v = rig.velocity(0);
        // A negative factor turns the launch round.
        const double factor = c.factor(draws[3]);
        EXPECT_NEAR(v.length(), s * std::fabs(factor), 1e-9);
        EXPECT_TRUE(v.normal().isEquivalent(MVector(0, factor > 0 ? 1 : -1, 0), 1e-9));
        // No spin and no turn of the ends without random spin.
        EXPECT_TRUE(rig.engine.debrisData.spins[0].isEquivalent(MVector::zero, 0));
        EXPECT_EQ(rig.engine.debrisData.kinds[0], 2);
        EXPECT_EQ(rig.engine.debrisData.endPositions.length(), 2u);
    }
}

TEST(PrimaryDebris, InheritedRotationBlendsTheEnds)
{
    PieceRig rig(patch({0.5, 0.5}));
    rig.engine.knotTravel = MDoubleArray(64, 1.0);
    rig.engine.knotTravel[0] = 3.0; // the bottom end's edit point travelled further
    rig.engine.DebrisInheritedRot = 0.0;
    rig.engine.emitPrimaryDebris(1);
    const DebrisData& d = rig.engine.debrisData;
    EXPECT_TRUE(d.endVelocities[0].isEquivalent(d.velocities[0], 1e-9));
    EXPECT_TRUE(d.endVelocities[1].isEquivalent(d.velocities[0], 1e-9));
}

TEST(PrimaryDebris, TrajectoryDirection)
{
    struct Case {
        const char* name;
        MVector shift;
        int option;
        MVector direction;
    };
    const Case cases[] = {
        {"deform delta", MVector(1, 0, 0), 0, MVector(1, 0, 0)},
        {"delta too small: the normal", MVector(0.0005, 0, 0), 0, MVector(0, 1, 0)},
        {"deform normal", MVector(1, 0, 0), 1, MVector(0, 1, 0)},
        {"pressure without a pressure target: as deform", MVector(1, 0, 0), 2, MVector(1, 0, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PieceRig rig(patch({0.0, 0.0}, c.shift));
        rig.engine.DebrisTrajectoryOption = static_cast<std::int16_t>(c.option);
        rig.engine.emitPrimaryDebris(1);
        EXPECT_TRUE(rig.velocity(0).normal().isEquivalent(c.direction, 1e-9)) << rig.velocity(0);
    }
}

TEST(PrimaryDebris, PieceGetsItsOwnCompactUvList)
{
    PieceRig rig;
    SweepMesh& mesh = rig.mesh;
    mesh.setSegmentCount(1);
    rig.engine.segmentCount = 1;
    rig.engine.profileClosed = false;
    SweepSegment& whole = mesh.record(0);
    for (int i = 0; i < 10; ++i) {
        whole.u.append(0.1f * static_cast<float>(i));
        whole.v.append(static_cast<float>(i));
    }
    SweepSegment& s = mesh.record(1);
    for (int i = 0; i < 4; ++i) {
        s.currentPoints.append(MPoint(i, 0, 0));
        s.restPoints.append(MPoint(i, 1, 0));
    }
    s.vertexCount = 4;
    s.faceCount = 1;
    s.polygonCounts.append(4);
    s.uvCounts.append(4);
    s.faceTypes.append(3);
    for (int k : {0, 1, 2, 3})
        s.polygonConnects.append(k);
    for (int k : {7, 3, 7, 9})
        s.uvIds.append(k);
    s.rings.append(0);
    s.rings.append(1);
    rig.engine.emitPrimaryDebris(1);
    const DebrisData& d = rig.engine.debrisData;
    ASSERT_EQ(d.uValues.length(), 3u);
    EXPECT_FLOAT_EQ(d.uValues[0], 0.7f);
    EXPECT_FLOAT_EQ(d.uValues[1], 0.3f);
    EXPECT_FLOAT_EQ(d.uValues[2], 0.9f);
    EXPECT_FLOAT_EQ(d.vValues[2], 9.0f);
    std::vector<int> ids;
    for (unsigned k = 0; k < d.uvIds.length(); ++k)
        ids.push_back(d.uvIds[k]);
    EXPECT_EQ(ids, (std::vector<int>{0, 1, 0, 2}));
    EXPECT_EQ(d.faceTypes[0], 3);
    // Open profile: the ends are the first and last vertices, the piece centred between them.
    EXPECT_TRUE(MPoint(d.positions[0]).isEquivalent(MPoint(1.5, 0, 0), 1e-12));
    EXPECT_TRUE(d.points[0].isEquivalent(MPoint(-1.5, 0, 0), 1e-12));
    EXPECT_TRUE(d.restPoints[0].isEquivalent(MPoint(0, 1, 0), 1e-12));
}

TEST(SecondaryDebris, CountsFlagsAndDraws)
{
    PieceRig rig(patch({0.5, 0.5}));
    rig.engine.RigidDebrisFlag = true;
    rig.engine.RigidSecDebrisFlag = 0;
    for (int n : {0, -3}) {
        rig.engine.random.seed(4);
        rig.engine.emitSecondaryDebris(1, n);
        EXPECT_EQ(rig.engine.debrisData.pieceCount, 0);
        RandomStream reference;
        reference.seed(4);
        EXPECT_EQ(rig.engine.random.next(), reference.next()) << "no draw for n = " << n;
    }
    rig.engine.SecDebrisLength = 0.2;
    rig.engine.SecDebrisWidth = 0.05;
    rig.engine.emitSecondaryDebris(1, 7);
    const DebrisData& d = rig.engine.debrisData;
    ASSERT_EQ(d.pieceCount, 7);
    for (unsigned k = 0; k < 7; ++k) {
        EXPECT_EQ(d.debrisTypes[k], 1);
        EXPECT_EQ(d.rigidFlags[k], 0);
        EXPECT_EQ(d.kinds[k], 2);
        EXPECT_EQ(d.pointCounts[k], 6);
        EXPECT_EQ(d.polygonCounts[k], 5);
        EXPECT_EQ(d.uvCounts[k], 8);
    }
}

TEST(SecondaryDebris, PlacementAlongTheRail)
{
    struct Case {
        const char* name;
        std::vector<int> cuts; // on 9 rings
        int segment;
        double randPos;
        double low, high;       // range of f
        bool towardNext;        // anchored between the last ring and the next one
    };
    const Case cases[] = {
        {"first segment, next neighbour", {2, 5}, 1, 1.0, 0.5, 1.0, true},
        {"default spread", {2, 5}, 1, 0.5, 0.5, 0.75, true},
        {"whole rail", {}, 1, 0.5, 0.0, 0.5, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PieceRig rig(patch({0.5, 0.5}), 9, c.cuts);
        rig.engine.bendRotations.clear();
        rig.engine.SecDebrisRandPos = c.randPos;
        rig.engine.SecDebrisLength = rig.engine.SecDebrisWidth = 0.0; // the prism is a point
        rig.engine.emitSecondaryDebris(c.segment, 40);
        const MIntArray& rings = rig.mesh.record(c.segment).rings;
        const int F = rings[0], L = rings[rings.length() - 1];
        const MPointArray& P = rig.engine.targetPositions;
        const MPoint A = c.towardNext ? P[static_cast<unsigned>(L + 1)] : P[static_cast<unsigned>(F)];
        const MPoint B = c.towardNext ? P[static_cast<unsigned>(L)] : P[static_cast<unsigned>(L)];
        const DebrisData& d = rig.engine.debrisData;
        ASSERT_EQ(d.pieceCount, 40);
        for (unsigned k = 0; k < 40; ++k) {
            const MVector q = d.positions[k] - MVector(A);
            const double f = q.length() / (B - A).length();
            EXPECT_TRUE((q ^ (B - A)).length() < 1e-9) << "off the span";
            EXPECT_GE(f, c.low - 1e-12);
            EXPECT_LT(f, c.high);
            // All six points coincide: the ends are one point.
            EXPECT_TRUE(d.endPositions[2 * k].isEquivalent(d.endPositions[2 * k + 1], 1e-12));
        }
    }
}

namespace {

std::string describe(const DebrisData& d)
{
    std::ostringstream out;
    char line[256];
    const auto vec = [&](const char* tag, const MVector& v) {
        // + 0.0 writes a negative zero as 0.
        std::snprintf(line, sizeof line, "%s %.6g %.6g %.6g\n", tag, v.x + 0.0, v.y + 0.0, v.z + 0.0);
        out << line;
    };
    for (unsigned k = 0; k < static_cast<unsigned>(d.pieceCount); ++k) {
        out << "piece " << k << " type " << d.debrisTypes[k] << " points " << d.pointCounts[k] << "\n";
        vec("position", d.positions[k]);
        vec("velocity", d.velocities[k]);
        vec("spin", d.spins[k]);
        vec("axis", d.axes[k]);
        vec("prior", d.pivots[k]);
        vec("endA", d.endVelocities[2 * k]);
        vec("endB", d.endVelocities[2 * k + 1]);
        std::snprintf(line, sizeof line, "uv %.6g %.6g\n", d.centreU[k], d.centreV[k]);
        out << line;
    }
    return out.str();
}

} // namespace

namespace {

// The first segment to break sends the stream's first draws into its primary piece, then into
// its first snapped secondary piece; spins, the secondary prism's size and its texture pick
// follow from those draws alone.
template <typename BreakingRig>
void expectFirstPiecesFromTheDrawOrder(const BreakingRig& rig)
{
    const ZqSweep& e = rig.engine;
    const DebrisData& d = e.debrisData;
    ASSERT_GE(d.pieceCount, 2);
    ASSERT_EQ(d.debrisTypes[0], 0);
    ASSERT_EQ(d.debrisTypes[1], 1);
    const std::vector<int> broken = rig.broken();
    ASSERT_FALSE(broken.empty());
    const SweepSegment& segment = rig.mesh.record(broken[0]);
    const int F = segment.rings[0], L = segment.rings[segment.rings.length() - 1];
    ASSERT_TRUE(F > 0 && L + 1 < e.sampleCount) << "both neighbours: two placement draws";

    RandomStream stream;
    stream.seed(e.Seed);
    const auto draw = [&] { return static_cast<double>(stream.next()); };
    const auto spin = [&](double range) {
        MVector w;
        for (int c = 0; c < 3; ++c)
            w[c] = (range * 0.5 - draw() * range) * 3.1415926 / 180.0;
        return w;
    };

    // Primary: spin (3 draws), one speed draw, 3 + 3 direction draws, 3 end-spin draws.
    EXPECT_TRUE(d.spins[0].isEquivalent(spin(e.DebrisRandRot), 1e-6)) << d.spins[0];
    for (int k = 0; k < 10; ++k)
        draw();

    // Secondary: the raw prism, z then x per point.
    const double H = e.SecDebrisLength * 0.5, W = e.SecDebrisWidth;
    MPoint raw[6];
    const double ys[6] = {W, -W, 0.0, W, -W, 0.0};
    for (int p = 0; p < 6; ++p) {
        const double z = draw() * H * (p < 3 ? -1.0 : 1.0);
        const double x = draw() * W * (p == 2 || p == 5 ? -1.0 : 1.0);
        raw[p] = MPoint(x, ys[p], z);
    }
    const int pick = static_cast<int>(draw() * (e.profilePointCount - 1));
    const double scale = e.SecDebrisScaleMin + draw() * (e.SecDebrisScaleMax - e.SecDebrisScaleMin);
    for (int k = 0; k < 3 + 3 + 2; ++k) // orientation, the three unused draws, placement
        draw();
    EXPECT_TRUE(d.spins[1].isEquivalent(spin(e.SecDebrisRandRot), 1e-6)) << d.spins[1];

    // Turned and moved as a whole, the prism keeps its scaled edge lengths.
    const unsigned first = static_cast<unsigned>(d.pointCounts[0]);
    ASSERT_EQ(d.pointCounts[1], 6);
    for (const auto& edge : {std::pair<int, int>{0, 1}, {0, 3}, {2, 5}, {1, 4}})
        EXPECT_NEAR(d.points[first + edge.first].distanceTo(d.points[first + edge.second]),
                    scale * raw[edge.first].distanceTo(raw[edge.second]), 1e-5)
            << edge.first << "-" << edge.second;

    // Its first texture pair is the whole sweep's at the segment's picked texture id.
    const unsigned uvFirst = static_cast<unsigned>(d.uvCounts[0]);
    const int k = segment.uvIds[static_cast<unsigned>(pick)];
    EXPECT_EQ(d.uValues[uvFirst], rig.mesh.record(0).u[static_cast<unsigned>(k)]);
    EXPECT_EQ(d.vValues[uvFirst], rig.mesh.record(0).v[static_cast<unsigned>(k)]);
}

} // namespace

TEST(BreakRecord, FixedSeedGivesTheStoredPieces)
{
    // Bent and unbent rails, each lifted by the bump between two frames, break under the same
    // settings; the pieces of both go into one record.
    std::string got;
    for (bool bend : {true, false}) {
        BreakRig rig(patch({0.0, 0.0}), bend);
        rig.engine.latchFrame(MTime(1.0, MTime::kFilm));
        rig.target = patch(bump());
        rig.step(2.0);
        rig.withSecondary(patch({0.0, 0.4, 0.0}));
        rig.engine.Tensile = 0.5;
        rig.engine.SecDebrisSnapAmt = 2;
        rig.engine.SecDebrisTensile = 0.1;
        rig.engine.SecDebrisAmt = 5.0;
        rig.engine.SecDebrisLength = 0.3;
        rig.engine.SecDebrisWidth = 0.1;
        rig.engine.SecDebrisScaleMin = 0.5;
        rig.engine.SecDebrisScaleMax = 1.5;
        rig.engine.SecDebrisRandPos = 0.5;
        rig.engine.SecDebrisDamping = 0.8;
        rig.engine.SecDebrisInheritedRot = 0.5;
        rig.engine.SecDebrisRandRot = 20.0;
        rig.engine.SecDebrisRandTraj = 0.3;
        rig.engine.SecDebrisRandVel = 0.4;
        rig.engine.DebrisRandRot = 30.0;
        rig.engine.DebrisRandTraj = 0.2;
        rig.engine.DebrisRandVel = 0.5;
        rig.engine.DebrisInheritedRot = 0.5;
        rig.engine.breakTest();
        ASSERT_GT(rig.engine.debrisData.pieceCount, 0);
        got += std::string(bend ? "bend on\n" : "bend off\n") + describe(rig.engine.debrisData);
        SCOPED_TRACE(bend ? "bend on" : "bend off");
        expectFirstPiecesFromTheDrawOrder(rig);
    }
    const std::string path = std::string(KX_SOURCE_DIR) + "/tests/sweep/data/break_record.txt";
    if (std::getenv("KX_WRITE_EXPECTED")) {
        std::ofstream(path) << got;
        GTEST_SKIP() << "wrote " << path;
    }
    std::ifstream in(path);
    ASSERT_TRUE(in.good()) << path;
    std::stringstream expected;
    expected << in.rdbuf();
    EXPECT_EQ(got, expected.str());
}

TEST(PrimaryDebris, TravelLookupPastTheLastEditPoint)
{
    // Every edit-point parameter below the closest parameter: the last edit point's travel; a
    // path without spans: no travel. Either way a finite launch.
    for (bool spans : {true, false}) {
        SCOPED_TRACE(spans ? "below every knot" : "no spans");
        PieceRig rig(patch({0.5, 0.5}));
        Curve& path = *rig.engine.path;
        const int m = path.spanCount();
        ASSERT_GT(m, 1);
        rig.engine.knotTravel = MDoubleArray(static_cast<unsigned>(m), 1.0);
        rig.engine.knotTravel[static_cast<unsigned>(m - 1)] = 5.0;
        if (spans) {
            for (unsigned k = 0; k < path.knots.length(); ++k)
                path.knots[k] = -1.0 - k;
        } else {
            path.knots.clear();
            path.knotCount = 0;
        }
        rig.engine.emitPrimaryDebris(1);
        ASSERT_EQ(rig.engine.debrisData.pieceCount, 1);
        const double s = rig.engine.framesPerSecond * rig.engine.inverseTimeStep;
        EXPECT_NEAR(rig.velocity(0).length(), spans ? 5.0 * s : 0.0, 1e-9);
    }
}
