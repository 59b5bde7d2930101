// The break test and the pieces it releases.
#include "SweepFixtures.h"

#include "foundation/RandomStream.h"

#include <gtest/gtest.h>

#include <maya/MEulerRotation.h>
#include <maya/MTransformationMatrix.h>

#include <algorithm>
#include <cmath>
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
    // The measure is taken at each sample's own height, whatever NormalOffset lifts the rail by:
    // on a target tilted against the source the offset changes the rail's distances, not it.
    // With the pressure option the pressure target is measured, not the deform target.
    struct Case {
        const char* name;
        double normalOffset;
        bool pressure;
    };
    for (const Case& c : {Case{"no offset", 0.0, false}, Case{"lifted by an offset", 0.75, false},
                          Case{"the pressure target", 0.0, true}}) {
        SCOPED_TRACE(c.name);
        BreakRig rig(plane(0.5, 2.0));
        std::unique_ptr<Surface> pressure = plane(0.25, -1.0);
        if (c.pressure) {
            rig.engine.pressureTarget = pressure.get();
            rig.engine.DebrisTensileOption = 1;
        }
        rig.engine.NormalOffset = c.normalOffset;
        rig.step(2.0);
        ZqModel* measured = c.pressure ? static_cast<ZqModel*>(pressure.get()) : rig.target.get();
        double d = 0.0;
        for (unsigned r = 0; r < rig.engine.sampleParams.length(); ++r) {
            const MPoint& p = rig.engine.sampleParams[r];
            const MPoint S = rig.source->pointAtParam(p.x, p.y, p.z, MSpace::kObject);
            const MPoint T = measured->pointAtParam(p.x, p.y, p.z, MSpace::kObject);
            d = std::max(d, T.distanceTo(S));
        }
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
        engine.knotTravel() = MDoubleArray(64, 1.0);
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
    // Without inherited rotation both ends leave at the centre's velocity; then the end spin w
    // (the last three of the piece's 13 draws, R / 2 - r R each, not converted to radians) turns
    // them about their middle G: end A gains (G - A) x w and end B (G - B) x w. The piece's own
    // spin is the first three draws, in radians.
    for (double R : {0.0, 30.0}) {
        SCOPED_TRACE(R);
        PieceRig rig(patch({0.5, 0.5}));
        rig.engine.knotTravel() = MDoubleArray(64, 1.0);
        rig.engine.knotTravel()[0] = 3.0; // the bottom end's edit point travelled further
        rig.engine.DebrisInheritedRot = 0.0;
        rig.engine.DebrisRandRot = R;
        rig.engine.random.seed(9);
        rig.engine.emitPrimaryDebris(1);
        const DebrisData& d = rig.engine.debrisData;
        ASSERT_EQ(d.pieceCount, 1);
        ASSERT_EQ(d.endPositions.length(), 2u);
        RandomStream reference;
        reference.seed(9);
        double draws[13];
        for (double& r : draws)
            r = reference.next();
        MVector spin, w;
        for (unsigned c = 0; c < 3; ++c) {
            spin[c] = (R * 0.5 - draws[c] * R) * 3.1415926 / 180.0;
            w[c] = R * 0.5 - draws[10 + c] * R;
        }
        EXPECT_TRUE(d.spins[0].isEquivalent(spin, 1e-9)) << d.spins[0];
        const MVector A = d.endPositions[0], B = d.endPositions[1], G = (A + B) * 0.5;
        EXPECT_TRUE(d.endVelocities[0].isEquivalent(d.velocities[0] + ((G - A) ^ w), 1e-6)) << d.endVelocities[0];
        EXPECT_TRUE(d.endVelocities[1].isEquivalent(d.velocities[0] + ((G - B) ^ w), 1e-6)) << d.endVelocities[1];
    }
}

TEST(PrimaryDebris, TheTargetTransformsMoveIsInherited)
{
    // The deform target's transform moved 1 along +x since the previous frame: with
    // DebrisInheritedMot 0.5 the centre's launch gains 0.5 a frame, 12 a second at 24 frames a
    // second. Without the bend the ends are launched as the centre is and gain it too; with the
    // bend they take no inherited motion.
    for (bool bend : {false, true}) {
        SCOPED_TRACE(bend ? "bend on" : "bend off");
        MVector centre[2], endA[2], endB[2];
        for (int moved : {0, 1}) {
            PieceRig rig(patch({0.5, 0.5}));
            rig.engine.BendFlag = bend;
            rig.engine.DebrisInheritedMot = 0.5;
            MTransformationMatrix m;
            m.setTranslation(MVector(moved, 0, 0), MSpace::kTransform);
            rig.engine.targetTransform = m;
            rig.engine.emitPrimaryDebris(1);
            const DebrisData& d = rig.engine.debrisData;
            ASSERT_EQ(d.pieceCount, 1);
            centre[moved] = d.velocities[0];
            endA[moved] = d.endVelocities[0];
            endB[moved] = d.endVelocities[1];
        }
        const MVector gain(0.5 * 24.0, 0, 0);
        EXPECT_TRUE((centre[1] - centre[0]).isEquivalent(gain, 1e-9)) << centre[1] - centre[0];
        EXPECT_TRUE((endA[1] - endA[0]).isEquivalent(bend ? MVector::zero : gain, 1e-9)) << endA[1] - endA[0];
        EXPECT_TRUE((endB[1] - endB[0]).isEquivalent(bend ? MVector::zero : gain, 1e-9)) << endB[1] - endB[0];
    }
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
        rig.engine.bendRotations().clear();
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

// The engine's stream replayed: every piece draws from it in a fixed order, so its spin, the
// size and turn of a secondary prism and where that prism sits follow from the draws alone.
struct Draws {
    RandomStream stream;
    explicit Draws(int seed) { stream.seed(seed); }
    double operator()() { return static_cast<double>(stream.next()); }
    void skip(int n)
    {
        for (int k = 0; k < n; ++k)
            stream.next();
    }
    // Three draws, x then y then z: range / 2 - r x range, in radians.
    MVector spin(double range)
    {
        MVector w;
        for (unsigned c = 0; c < 3; ++c)
            w[c] = (range * 0.5 - (*this)() * range) * 3.1415926 / 180.0;
        return w;
    }
};

const MPoint& sample(const MPointArray& points, int i)
{
    return points[static_cast<unsigned>(i)];
}

// The launch speed of a piece at C on the segment of rings F to L, before damping and random
// variation, per second. With the bend: the rail's travel at either end of the segment since the
// last frame, taken the share t of the way from the first to the last that C lies. Without it:
// the path's travel at the segment's middle, which for an odd number of rings is the middle
// sample, an edit point of the path: there the lookup gives that edit point's own travel.
double launchSpeed(const ZqSweep& e, int F, int L, const MPoint& C)
{
    double s;
    if (e.BendFlag) {
        const double aF = sample(e.targetPositions, F).distanceTo(sample(e.previousTargetPositions, F));
        const double aL = sample(e.targetPositions, L).distanceTo(sample(e.previousTargetPositions, L));
        const double toF = C.distanceTo(sample(e.targetPositions, F)), toL = C.distanceTo(sample(e.targetPositions, L));
        const double t = toF / (toL + toF);
        const bool still = sample(e.targetPositions, F).isEquivalent(sample(e.sourcePositions, F), 0.0);
        s = still ? 0.0 : (aL - aF) * t + aF;
    } else {
        EXPECT_EQ((L - F) % 2, 0) << "a middle sample";
        s = e.knotTravel()[static_cast<unsigned>((F + L) / 2)];
    }
    return s * e.framesPerSecond * e.inverseTimeStep;
}

// One primary piece (13 draws): its spin; its ends, the centres at either end of the segment
// (the middle of the crack line below or above, which without crack depth lies half way
// between the rings around it; a ring's centre is its rail sample); its centre between them and
// its parameter point.
void expectPrimary(const ZqSweep& e, const DebrisData& d, unsigned k, int F, int L, Draws& draws)
{
    SCOPED_TRACE(testing::Message() << "primary piece " << k << ", rings " << F << " to " << L);
    EXPECT_EQ(d.debrisTypes[k], 0);
    EXPECT_TRUE(d.spins[k].isEquivalent(draws.spin(e.DebrisRandRot), 1e-6)) << d.spins[k];
    const double r = draws(); // one draw varies the speeds of the centre and both ends
    draws.skip(9);

    const MPointArray& P = e.targetPositions;
    const MPoint Pa = F > 0 ? (sample(P, F - 1) + sample(P, F)) * 0.5 : sample(P, F);
    const MPoint Pb = L + 1 < e.sampleCount ? (sample(P, L) + sample(P, L + 1)) * 0.5 : sample(P, L);
    const MPoint C = (Pa + Pb) * 0.5;
    EXPECT_TRUE(MPoint(d.positions[k]).isEquivalent(C, 1e-9)) << d.positions[k] << " against " << C;
    EXPECT_TRUE(d.axes[k].isEquivalent(Pb - Pa, 1e-9)) << d.axes[k];
    EXPECT_TRUE(MPoint(d.endPositions[2 * k]).isEquivalent(Pa, 1e-9));
    EXPECT_TRUE(MPoint(d.endPositions[2 * k + 1]).isEquivalent(Pb, 1e-9));

    // The parameter point: half way along the segment's samples, or with the bend the share t of
    // the way that the centre lies from the first sample toward the last.
    const double toF = C.distanceTo(sample(P, F)), toL = C.distanceTo(sample(P, L));
    const double t = e.BendFlag ? toF / (toL + toF) : 0.5;
    const MPoint E = sample(e.sampleParams, F) + (sample(e.sampleParams, L) - sample(e.sampleParams, F)) * t;
    EXPECT_FLOAT_EQ(d.centreU[k], static_cast<float>(E.x));
    EXPECT_FLOAT_EQ(d.centreV[k], static_cast<float>(E.y));

    // The centre's speed, damped, then varied by DebrisRandVel W: s + s W / 2 - r W s W.
    const double s = launchSpeed(e, F, L, C) * e.DebrisDamping, W = e.DebrisRandVel;
    EXPECT_NEAR(d.velocities[k].length(), s + s * W * 0.5 - (r * W) * (s * W), 1e-9 * (1.0 + s));
}

// One secondary prism: drawn, scaled and turned (12 + 1 + 1 + 3 draws, 3 unused), placed along
// the rail (1 or 2 draws), launched and spun (15 draws).
void expectSecondary(const ZqSweep& e, const DebrisData& d, unsigned k, int F, int L, Draws& draws)
{
    SCOPED_TRACE(testing::Message() << "secondary piece " << k << ", rings " << F << " to " << L);
    EXPECT_EQ(d.debrisTypes[k], 1);
    const double H = e.SecDebrisLength * 0.5, W = e.SecDebrisWidth;
    const double ys[6] = {W, -W, 0.0, W, -W, 0.0};
    MPoint prism[6];
    for (int p = 0; p < 6; ++p) {
        const double z = draws() * H * (p < 3 ? -1.0 : 1.0);
        const double x = draws() * W * (p == 2 || p == 5 ? -1.0 : 1.0);
        prism[p] = MPoint(x, ys[p], z);
    }
    draws(); // the texture pick
    const double scale = e.SecDebrisScaleMin + draws() * (e.SecDebrisScaleMax - e.SecDebrisScaleMin);
    const double rx = draws(), ry = draws(), rz = draws();
    const MMatrix turn = MEulerRotation(rx, ry, rz, MEulerRotation::kXYZ).asMatrix();
    for (MPoint& p : prism)
        p = MPoint(MVector(p) * scale) * turn;
    draws.skip(3);

    // Its place: the span from an end sample of the segment toward its outside neighbour, a share
    // f = r x SecDebrisRandPos / 2 + 1/2 of the way from the neighbour; a segment without
    // neighbours spreads its pieces along itself.
    const MPointArray& P = e.targetPositions;
    const bool prev = F > 0, next = L + 1 < e.sampleCount;
    MPoint A = sample(P, F), B = sample(P, L);
    double f = 0.0;
    if (prev && next) {
        const bool below = draws() > 0.5;
        A = below ? sample(P, F - 1) : sample(P, L + 1);
        B = below ? sample(P, F) : sample(P, L);
    } else if (prev || next) {
        A = prev ? sample(P, F - 1) : sample(P, L + 1);
        B = prev ? sample(P, F) : sample(P, L);
    }
    f = prev || next ? draws() * e.SecDebrisRandPos * 0.5 + 0.5 : draws() * e.SecDebrisRandPos;
    const MVector Q = MVector(A + (B - A) * f);

    // Its ends: the farthest pair of a lower and an upper point; its centre between them.
    int a = 0, b = 3;
    for (int j = 0; j < 3; ++j)
        for (int m = 3; m < 6; ++m)
            if (prism[j].distanceTo(prism[m]) > prism[a].distanceTo(prism[b])) {
                a = j;
                b = m;
            }
    const MPoint C = (prism[a] + prism[b]) * 0.5 + Q;
    EXPECT_TRUE(MPoint(d.positions[k]).isEquivalent(C, 1e-6)) << d.positions[k] << " against " << C;
    EXPECT_TRUE(d.axes[k].isEquivalent(prism[b] - prism[a], 1e-6)) << d.axes[k];

    // Its size: the drawn prism, scaled, keeps every edge length whatever it was turned by.
    unsigned first = 0;
    for (unsigned i = 0; i < k; ++i)
        first += static_cast<unsigned>(d.pointCounts[i]);
    ASSERT_EQ(d.pointCounts[k], 6);
    for (const auto& edge : {std::pair<int, int>{0, 1}, {1, 2}, {0, 3}, {2, 5}, {3, 4}, {4, 5}})
        EXPECT_NEAR(d.points[first + static_cast<unsigned>(edge.first)].distanceTo(
                        d.points[first + static_cast<unsigned>(edge.second)]),
                    prism[edge.first].distanceTo(prism[edge.second]), 1e-6)
            << "edge " << edge.first << "-" << edge.second;

    EXPECT_TRUE(d.spins[k].isEquivalent(draws.spin(e.SecDebrisRandRot), 1e-6)) << d.spins[k];
    // The centre's speed, damped, then varied by its own draw and SecDebrisRandVel V.
    const double r = draws();
    draws.skip(11);
    const double s = launchSpeed(e, F, L, C) * e.SecDebrisDamping, V = e.SecDebrisRandVel;
    EXPECT_NEAR(d.velocities[k].length(), s + s * V * 0.5 - r * (s * V), 1e-9 * (1.0 + s));
}

} // namespace

TEST(BreakRecord, FixedSeedGivesThePiecesOfTheDrawOrder)
{
    // Bent and unbent rails, each lifted by the bump between two frames, break under the same
    // settings. Segment 2 breaks under the bump, and with the bend every segment above it too;
    // each break sheds two snapped prisms, and every segment whose centre the secondary target
    // moved more than 0.1 sheds int(5 e) more.
    for (bool bend : {true, false}) {
        SCOPED_TRACE(bend ? "bend on" : "bend off");
        BreakRig rig(patch({0.0, 0.0}), bend);
        rig.engine.latchFrame(MTime(1.0, MTime::kFilm));
        rig.target = patch(bump());
        rig.step(2.0);
        rig.withSecondary(patch({0.0, 0.4, 0.0}));
        ZqSweep& e = rig.engine;
        e.CrackDepth = 0.0;
        e.Tensile = 0.5;
        e.SecDebrisSnapAmt = 2;
        e.SecDebrisTensile = 0.1;
        e.SecDebrisAmt = 5.0;
        e.SecDebrisLength = 0.3;
        e.SecDebrisWidth = 0.1;
        e.SecDebrisScaleMin = 0.5;
        e.SecDebrisScaleMax = 1.5;
        e.SecDebrisRandPos = 0.5;
        e.SecDebrisDamping = 0.8;
        e.SecDebrisInheritedRot = 0.5;
        e.SecDebrisRandRot = 20.0;
        e.SecDebrisRandTraj = 0.3;
        e.SecDebrisRandVel = 0.4;
        e.DebrisRandRot = 30.0;
        e.DebrisRandTraj = 0.2;
        e.DebrisRandVel = 0.5;
        e.DebrisInheritedRot = 0.5;
        Draws draws(e.Seed);
        e.breakTest();
        const std::vector<int> broken = bend ? std::vector<int>{2, 3, 4} : std::vector<int>{2};
        ASSERT_EQ(rig.broken(), broken);

        const DebrisData& d = e.debrisData;
        unsigned k = 0;
        for (int i = 1; i <= e.segmentCount; ++i) {
            const MIntArray& rings = rig.mesh.record(i).rings;
            const int F = rings[0], L = rings[rings.length() - 1];
            int pieces = 0;
            if (std::find(broken.begin(), broken.end(), i) != broken.end())
                pieces = e.SecDebrisSnapAmt;
            // The secondary target's lift at the segment's middle, from the two end samples.
            const MPoint mid = (sample(e.sampleParams, F) + sample(e.sampleParams, L)) * 0.5;
            const double lift = rig.secondary->pointAtParam(mid.x, mid.y, 0.0, MSpace::kObject)
                                    .distanceTo(rig.source->pointAtParam(mid.x, mid.y, 0.0, MSpace::kObject));
            const int shed = lift > e.SecDebrisTensile ? static_cast<int>(lift * e.SecDebrisAmt) : 0;
            if (pieces > 0) {
                ASSERT_LT(k, static_cast<unsigned>(d.pieceCount));
                expectPrimary(e, d, k++, F, L, draws);
            }
            for (int n = 0; n < pieces + shed; ++n) {
                ASSERT_LT(k, static_cast<unsigned>(d.pieceCount));
                expectSecondary(e, d, k++, F, L, draws);
            }
        }
        EXPECT_EQ(k, static_cast<unsigned>(d.pieceCount));
        EXPECT_EQ(d.pieceCount, bend ? 11 : 5);
    }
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
        rig.engine.knotTravel() = MDoubleArray(static_cast<unsigned>(m), 1.0);
        rig.engine.knotTravel()[static_cast<unsigned>(m - 1)] = 5.0;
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
