// The rail: sampling, following the deform target, bending as a chain, recoil and its reset,
// the time step, the profile's point count and the shown rail.
#include "SweepFixtures.h"

#include <maya/MQuaternion.h>
#include <maya/MTransformationMatrix.h>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

using namespace sweeptest;

namespace {

MPoint onPlane(double u, double v, double y)
{
    return MPoint(10.0 * v, y, 10.0 * u);
}

// The plane of plane(), lifted along its normal piecewise linearly in u: by lifts[i] at us[i].
std::unique_ptr<Surface> liftedAlongU(const std::vector<double>& us, const std::vector<double>& lifts)
{
    MPointArray cvs;
    for (size_t i = 0; i < us.size(); ++i)
        for (double v : {0.0, 1.0})
            cvs.append(onPlane(us[i], v, lifts[i]));
    MObject data = MFnNurbsSurfaceData().create();
    MFnNurbsSurface().create(cvs, knotsOf(us), knotsOf({0, 1}), 1, 1, MFnNurbsSurface::kOpen,
                             MFnNurbsSurface::kOpen, false, data);
    auto model = std::make_unique<Surface>(MDataHandle(), 1);
    model->object = data;
    model->nurbsSurfaceFn.setObject(data);
    return model;
}

} // namespace

TEST(Rail, SamplesEachSpanSubdividedPlusTheEnd)
{
    struct Case {
        const char* path;
        int subdivide;
        int samples;
    };
    const Case cases[] = {{"linear", 0, 5}, {"linear", 2, 13}, {"cubic", 0, 5}, {"cubic", 2, 13}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.path << ", SubDividePath " << c.subdivide);
        Rig rig;
        if (std::string(c.path) == "cubic") {
            MPointArray cvs;
            for (int i = 0; i < 7; ++i)
                cvs.append(MPoint(0.1 + 0.8 * i / 6.0, 0.5, 0.0));
            rig.path = curveModel(cvs, {0, 0, 0, 1, 2, 3, 4, 4, 4}, 3);
        }
        rig.engine.SubDividePath = static_cast<short>(c.subdivide);
        rig.start();
        ZqSweep& e = rig.engine;
        ASSERT_EQ(e.sampleCount, c.samples);
        ASSERT_EQ(static_cast<int>(e.sampleParams.length()), c.samples);
        EXPECT_NEAR(e.sampleParams[0].x, 0.1, 1e-9);
        EXPECT_NEAR(e.sampleParams[static_cast<unsigned>(c.samples - 1)].x, 0.9, 1e-9);
        // Evenly spaced in parameter, which the polyline maps evenly onto u.
        if (std::string(c.path) == "linear") {
            EXPECT_NEAR(e.sampleParams[1].x - e.sampleParams[0].x, 0.8 / (c.samples - 1), 1e-9);
        }
        // The path model now holds the samples with clamped uniform knots over the domain.
        EXPECT_EQ(rig.path->numPoints, c.samples);
        EXPECT_EQ(rig.path->knots[0], 0.0);
        EXPECT_EQ(rig.path->knots[rig.path->knots.length() - 1], 4.0);
        EXPECT_EQ(e.bendAngles.length(), static_cast<unsigned>(c.samples + 1));
        EXPECT_EQ(e.remainingCount, c.samples - 1);
        EXPECT_FALSE(e.finished);
    }
}

TEST(Rail, FollowsTheDeformTargetWhenNotBending)
{
    struct Case {
        bool bend;
        double lift, tilt; // the target rises by `tilt` across u
    };
    // Bending waits for a deformation above 0.05; without BendFlag it never starts.
    for (const Case c : {Case{true, 0.04, 0.0}, Case{false, 3.0, 0.0}, Case{false, 3.0, 4.0}}) {
        SCOPED_TRACE(testing::Message() << "BendFlag " << c.bend << ", lift " << c.lift << ", tilt " << c.tilt);
        Rig rig;
        rig.target = plane(c.lift, c.tilt);
        rig.engine.BendFlag = c.bend;
        rig.engine.NormalOffset = 0.5;
        rig.start();
        ZqSweep& e = rig.engine;
        EXPECT_EQ(e.recoilState, 0);
        ASSERT_EQ(e.targetPositions.length(), 5u);
        // The tilted target's normal: across u it rises by `tilt` over 10 units.
        const MVector targetNormal = MVector(0.0, 10.0, -c.tilt).normal();
        for (unsigned i = 0; i < 5; ++i) {
            const MPoint& s = e.sampleParams[i];
            // The normal offset lifts the source and the target positions, each along its own
            // surface's normal.
            const MPoint target = onPlane(s.x, s.y, c.lift + c.tilt * s.x) + 0.5 * targetNormal;
            const MPoint source = onPlane(s.x, s.y, 0.5);
            EXPECT_TRUE(e.targetPositions[i].isEquivalent(target, 1e-9));
            EXPECT_TRUE(e.sourcePositions[i].isEquivalent(source, 1e-9));
            EXPECT_NEAR(e.deformDistances[i], target.distanceTo(source), 1e-9);
        }
        // The shown rail is the target positions.
        EXPECT_EQ(rig.shown->numPoints, 5);
        EXPECT_TRUE(rig.shown->points[3].isEquivalent(e.targetPositions[3], 1e-12));
        EXPECT_EQ(e.bendRotations()[0], MVector::zero);
    }
}

TEST(Rail, BendingKeepsTheRestLinksAndHangsFromTheFirstSample)
{
    for (double magnitude : {0.0, 0.2, 1.0}) {
        SCOPED_TRACE(testing::Message() << "BendMagnitude " << magnitude);
        Rig rig;
        // The target rises along u, so the samples are lifted more and more toward the top.
        rig.target = plane(0.5, 2.0);
        rig.engine.BendFlag = true;
        rig.engine.BendMagnitude = magnitude;
        rig.start();
        ZqSweep& e = rig.engine;
        ASSERT_EQ(e.recoilState, 2);
        const unsigned n = e.targetPositions.length();
        // Sample 0 keeps its deformed position.
        const MPoint deformed0 = onPlane(e.sampleParams[0].x, 0.5, 0.5 + 2.0 * e.sampleParams[0].x);
        EXPECT_TRUE(e.targetPositions[0].isEquivalent(deformed0, 1e-9));
        for (unsigned a = 1; a < n; ++a) {
            SCOPED_TRACE(a);
            EXPECT_NEAR(e.targetPositions[a].distanceTo(e.targetPositions[a - 1]),
                        e.sourcePositions[a].distanceTo(e.sourcePositions[a - 1]), 1e-9);
            EXPECT_NEAR(e.bendAngles[a], e.deformDistances[a] * magnitude, 1e-12);
        }
        const MVector lift = e.targetPositions[0] - e.sourcePositions[0];
        const MVector last = e.targetPositions[n - 1] - e.sourcePositions[n - 1];
        if (magnitude == 0.0) {
            // No turn: the rest chain moved as a whole by the first sample's deformation.
            EXPECT_TRUE(last.isEquivalent(lift, 1e-9));
        } else {
            // The links turn toward the deformed positions: the top rises above the hanging chain.
            EXPECT_GT(last.y, lift.y + 1e-3);
        }
    }
}

TEST(Rail, EachLinkTurnsTowardItsDeformedSampleByItsShareOfTheAngle)
{
    // Every link's bend turn is the quaternion's from the link at rest toward its deformed sample,
    // by the link's share: shares whose half angles all sit below 1/64 rad, on both sides of it,
    // and all above it; the links are not a multiple of four.
    struct Case {
        double magnitude;
        bool someBelow, someAbove; // half angles below 1/64 rad, and at or above it
    };
    for (const Case& k : {Case{0.001, true, false}, Case{0.08, true, true}, Case{0.2, false, true}}) {
        const double magnitude = k.magnitude;
        SCOPED_TRACE(testing::Message() << "BendMagnitude " << magnitude);
        Rig rig;
        rig.target = plane(0.5, 2.0);
        rig.engine.BendFlag = true;
        rig.engine.BendMagnitude = magnitude;
        rig.path = straightPath(5);
        rig.engine.SubDividePath = 1;
        rig.start();
        ZqSweep& e = rig.engine;
        ASSERT_EQ(e.recoilState, 2);
        const unsigned n = e.sourcePositions.length();
        ASSERT_GT(n, 6u);
        ASSERT_NE((n - 1) % 4, 0u);
        bool below = false, above = false;
        for (unsigned a = 1; a < n; ++a) {
            SCOPED_TRACE(testing::Message() << "link " << a);
            const MVector rest = e.sourcePositions[a] - e.sourcePositions[a - 1];
            (std::fabs(0.5 * e.bendAngles[a] * rest.angle(e.bendAxes[a])) < 1.0 / 64.0 ? below : above) = true;
            const MMatrix expected = MQuaternion(rest, e.bendAxes[a], e.bendAngles[a]).asMatrix();
            const MMatrix& turn = e.bendTurns[a];
            for (int r = 0; r < 4; ++r)
                for (int c = 0; c < 4; ++c)
                    EXPECT_NEAR(turn[r][c], expected[r][c], 1e-14) << r << ", " << c;
        }
        EXPECT_EQ(below, k.someBelow);
        EXPECT_EQ(above, k.someAbove);
    }
}

TEST(Rail, BendMagnitudeIsScaledWhenTheCvCountDiffersFromTheSamples)
{
    for (short subdivide : {0, 2}) {
        Rig rig;
        rig.engine.SubDividePath = subdivide;
        rig.start();
        // The node reloads the attribute before every update.
        rig.engine.BendMagnitude = 0.2;
        rig.step(2.0);
        const double expected = subdivide == 0 ? 0.2 : 0.2 * 5 / (2.0 * 13);
        EXPECT_NEAR(rig.engine.BendMagnitude, expected, 1e-12) << "SubDividePath " << subdivide;
    }
}

TEST(Rail, InverseTimeStepIsOneForStepsOfZeroOrLess)
{
    Rig rig;
    rig.start(1.0);
    struct Step {
        double time, step, inverse;
    };
    const Step steps[] = {{2.0, 1.0, 1.0}, {2.25, 0.25, 4.0}, {2.25, 0.0, 1.0}, {1.5, -0.75, 1.0}, {3.5, 2.0, 0.5}};
    for (const Step& s : steps) {
        rig.step(s.time);
        EXPECT_DOUBLE_EQ(rig.engine.timeStep, s.step) << "at " << s.time;
        EXPECT_DOUBLE_EQ(rig.engine.inverseTimeStep, s.inverse) << "at " << s.time;
    }
}

TEST(Rail, RecoilStartsOnDeltaOrSnapAndResetsWhenTimeGoesBack)
{
    struct Case {
        short option;
        int broken;
        short state;
    };
    const Case cases[] = {{0, 1, 2}, {1, 0, 3}, {2, 0, 2}, {2, 1, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "RecoilOption " << c.option << ", broken " << c.broken);
        Rig rig;
        rig.target = plane(0.5, 2.0);
        rig.engine.BendFlag = true;
        rig.engine.RecoilOption = c.option;
        rig.engine.RecoilDelta = 100.0;
        rig.engine.RecoilMagnitude = 1.0f;
        rig.engine.RecoilFrequency = 1.0f;
        rig.start(10.0); // bending starts in this update
        ASSERT_EQ(rig.engine.recoilState, 2);
        rig.engine.brokenCount = c.broken;
        rig.engine.RecoilDelta = 0.2;
        rig.step(12.0);
        EXPECT_EQ(rig.engine.recoilState, c.state);
        if (c.state != 3)
            continue;
        EXPECT_EQ(rig.engine.recoilStartFrame, 12);
        // The trigger update recoils at delta 0: sine 0, so the rail holds the bend angles.
        for (unsigned a = 1; a < rig.engine.targetPositions.length(); ++a)
            EXPECT_NEAR(rig.engine.targetPositions[a].distanceTo(rig.engine.targetPositions[a - 1]),
                        rig.engine.sourcePositions[a].distanceTo(rig.engine.sourcePositions[a - 1]), 1e-9);
        rig.step(14.0);
        EXPECT_EQ(rig.engine.recoilState, 3);
        // Before the recoil's start the rail starts over from rest.
        rig.step(11.0);
        EXPECT_EQ(rig.engine.recoilState, 0);
        EXPECT_EQ(rig.engine.sampleParams.length(), 5u);
        EXPECT_EQ(rig.engine.brokenCount, 0);
    }
}

TEST(Rail, RecoilOnDeltaLooksFromTheSecondSampleOn)
{
    // Samples at u = 0.1, 0.3, ...: one of them lifted 0.5 past RecoilDelta 0.3, the others
    // left in place. Sample 0 hangs the rail and never triggers the recoil.
    struct Case {
        const char* name;
        std::vector<double> us, lifts;
        short state;
    };
    const Case cases[] = {
        {"sample 0 lifted", {0.0, 0.1, 0.2, 1.0}, {0.0, 0.5, 0.0, 0.0}, 2},
        {"sample 1 lifted", {0.0, 0.2, 0.3, 0.4, 1.0}, {0.0, 0.0, 0.5, 0.0, 0.0}, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        rig.target = liftedAlongU(c.us, c.lifts);
        rig.engine.BendFlag = true;
        rig.engine.RecoilOption = 1;
        rig.engine.RecoilDelta = 0.3;
        rig.start(10.0); // the lift starts the bend, which looks for the trigger at once
        EXPECT_NEAR(rig.engine.deformDistances[c.state == 2 ? 0 : 1], 0.5, 1e-12);
        EXPECT_EQ(rig.engine.recoilState, c.state);
    }
}

TEST(Rail, RecoilOscillatesAroundTheFrozenBendAndDiesWithTheFader)
{
    // A level fader: the recoil value is fader x sin(delta x RecoilFrequency / 3.82) x
    // RecoilMagnitude, added to each link's frozen bend angle as the share of the turn from its
    // rest direction toward its frozen axis.
    struct Case {
        double fader, time;
    };
    for (const Case& c : {Case{0.8, 15.0}, Case{0.8, 18.0}, Case{0.0, 18.0}}) {
        SCOPED_TRACE(testing::Message() << "fader " << c.fader << " at " << c.time);
        Rig rig;
        rig.target = plane(0.5, 2.0);
        rig.engine.BendFlag = true;
        rig.engine.RecoilOption = 1;
        rig.engine.RecoilDelta = 100.0;
        rig.engine.RecoilMagnitude = 0.5f;
        rig.engine.RecoilFrequency = 1.5f;
        MFloatArray positions, values;
        MIntArray interps;
        for (float at : {0.0f, 1.0f}) {
            positions.append(at);
            values.append(static_cast<float>(c.fader));
            interps.append(1);
        }
        rig.engine.recoilRamp.setFromRamp(positions, values, interps, 0.0f, 50.0);
        rig.start(10.0);
        rig.engine.RecoilDelta = 0.2;
        rig.step(12.0); // the recoil starts here
        ASSERT_EQ(rig.engine.recoilState, 3);
        const MPointArray atTrigger = rig.engine.targetPositions;
        rig.step(c.time);

        const ZqSweep& e = rig.engine;
        // The fader keys are single precision.
        const double recoil = static_cast<float>(c.fader) * std::sin((c.time - 12.0) * 1.5 / 3.82) * 0.5;
        const unsigned top = e.sourcePositions.length() - 1;
        const MVector rest = e.sourcePositions[top] - e.sourcePositions[top - 1];
        const double expected = (recoil + e.bendAngles[top]) * rest.angle(e.bendAxes[top]);
        MTransformationMatrix turn;
        const double euler[3] = {e.bendRotations()[top].x, e.bendRotations()[top].y, e.bendRotations()[top].z};
        turn.setRotation(euler, MTransformationMatrix::kXYZ);
        MVector axis;
        double angle = 0.0;
        turn.rotation().getAxisAngle(axis, angle);
        EXPECT_NEAR(angle, expected, 1e-9);
        if (c.fader == 0.0) { // the rail holds its frozen bend
            EXPECT_NEAR(e.targetPositions[top].distanceTo(atTrigger[top]), 0.0, 1e-9);
        }
    }
}

TEST(Rail, TurnStartTurnsTheFirstSampleTowardTheNormal)
{
    for (double offset : {0.0, 0.5, 1.0}) {
        SCOPED_TRACE(testing::Message() << "AngleOffset " << offset);
        Rig rig;
        rig.engine.AngleOffset = offset;
        rig.start();
        const ZqSweep& e = rig.engine;
        const MVector d = e.sourcePositions[1] - e.sourcePositions[0]; // along +Z
        EXPECT_TRUE(e.bendAxes[0].isEquivalent(MVector::yAxis, 1e-9));
        const MVector r = e.bendRotations()[0];
        double angles[3] = {r.x, r.y, r.z};
        const MVector turned = d.normal().rotateBy(angles, MTransformationMatrix::kXYZ);
        // The fraction `offset` of the quarter turn from +Z to the normal +Y.
        EXPECT_NEAR(turned.angle(MVector::zAxis), offset * M_PI / 2, 1e-9);
        EXPECT_NEAR(turned.x, 0.0, 1e-9);
        // The positions themselves are not moved.
        EXPECT_TRUE(e.targetPositions[2].isEquivalent(onPlane(e.sampleParams[2].x, 0.5, 0.0), 1e-9));
    }
}

// A path across u and v on a target sloping both ways (the point (10 v, 3 u + 2 v, 10 u), whose
// normal is (-20, 100, -30)), started with the given AngleOffset.
static void startAcrossTheSlope(Rig& rig, double offset)
{
    MPointArray cvs;
    for (const MPoint& p : {MPoint(0, 0, 0), MPoint(10, 2, 0), MPoint(0, 3, 10), MPoint(10, 5, 10)})
        cvs.append(p);
    rig.target = patch(cvs);
    rig.path = polyline({MPoint(0.1, 0.2, 0.0), MPoint(0.45, 0.45, 0.0), MPoint(0.8, 0.7, 0.0)});
    rig.engine.AngleOffset = offset;
    rig.start();
}

TEST(Rail, TurnStartIsARotationInThePlaneOfThePathAndAnOffAxisNormal)
{
    // A path across u and v and a target sloping both ways, so that the turn's axis d x n has
    // no zero component: the point (10 v, 3 u + 2 v, 10 u) has the normal (-20, 100, -30).
    const MVector n(-20.0, 100.0, -30.0);
    for (double offset : {0.3, 0.7, 1.0, 1.5}) {
        SCOPED_TRACE(testing::Message() << "AngleOffset " << offset);
        Rig rig;
        startAcrossTheSlope(rig, offset);
        const ZqSweep& e = rig.engine;
        const MVector d = (e.sourcePositions[1] - e.sourcePositions[0]).normal(); // along (5, 0, 7)
        ASSERT_TRUE(d.isEquivalent(MVector(5, 0, 7).normal(), 1e-9));
        const MMatrix& R = e.bendTurns[0];
        // A rotation: orthonormal rows, right-handed.
        const MVector rows[3] = {MVector(R[0][0], R[0][1], R[0][2]), MVector(R[1][0], R[1][1], R[1][2]),
                                 MVector(R[2][0], R[2][1], R[2][2])};
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(rows[i].length(), 1.0, 1e-12) << "row " << i;
            EXPECT_NEAR(rows[i] * rows[(i + 1) % 3], 0.0, 1e-12) << "rows " << i << ", " << (i + 1) % 3;
        }
        EXPECT_TRUE((rows[0] ^ rows[1]).isEquivalent(rows[2], 1e-12));
        // d turned by `offset` of its angle to the normal, toward it, in the plane of the two.
        const double angle = d.angle(n);
        const MVector turned = d * R;
        EXPECT_NEAR(turned.angle(d), offset * angle, 1e-12);
        EXPECT_NEAR(turned.angle(n), std::fabs(1.0 - offset) * angle, 1e-12);
        EXPECT_NEAR(turned * (d ^ n).normal(), 0.0, 1e-12);
        // The Euler angles are those of the same rotation.
        const MVector r = e.bendRotations()[0];
        double angles[3] = {r.x, r.y, r.z};
        EXPECT_TRUE(d.rotateBy(angles, MTransformationMatrix::kXYZ).isEquivalent(turned, 1e-12));
    }
}

TEST(Rail, SmallTurnsAreThoseOfTheQuaternion)
{
    // Shares of the angle small enough for the half angle's short series, around where it hands
    // over to the library (a half angle of 1/64 rad), and beyond: the turn is the quaternion's
    // from the two directions and the share, as a rotation matrix.
    const MVector n(-20.0, 100.0, -30.0);
    for (double offset : {1e-9, 1e-5, 1e-3, 0.01, 0.016, 0.0166, 0.05, -0.016}) {
        SCOPED_TRACE(testing::Message() << "AngleOffset " << offset);
        Rig rig;
        startAcrossTheSlope(rig, offset);
        const ZqSweep& e = rig.engine;
        const MVector d = e.sourcePositions[1] - e.sourcePositions[0];
        const MMatrix expected = MQuaternion(d, n, offset).asMatrix();
        const MMatrix& R = e.bendTurns[0];
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
                EXPECT_NEAR(R[r][c], expected[r][c], 1e-15) << r << ", " << c;
    }
}

TEST(Rail, ProfileCountsItsDistinctPoints)
{
    struct Case {
        const char* name;
        std::unique_ptr<Curve> curve;
        int points;
        bool closed, periodic;
    };
    Case cases[] = {
        {"open", polyline({MPoint(-1, 0, 0), MPoint(0, 1, 0), MPoint(1, 0, 0)}), 3, false, false},
        {"closed polyline", squareProfile(), 4, true, false},
        {"within 0.001", polyline({MPoint(0, 0, 0), MPoint(1, 0, 0), MPoint(1, 1, 0), MPoint(0.0005, 0, 0)}), 3,
         true, false},
        {"periodic cubic", periodicProfile(), 4, true, true},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        ZqSweep engine;
        engine.setProfile(c.curve.get());
        EXPECT_EQ(engine.profilePointCount, c.points);
        EXPECT_EQ(engine.profileClosed, c.closed);
        EXPECT_EQ(engine.profilePeriodic, c.periodic);
    }
}

TEST(Rail, EditPointsTravelOnTheTensileTarget)
{
    Rig rig;
    Rig pressureRig;
    rig.start();
    EXPECT_EQ(rig.engine.knotTravel().length(), rig.engine.knotPositions().length());
    ASSERT_GT(rig.engine.knotTravel().length(), 1u);
    // The target rises by 2 between frames: every edit point travels 2.
    rig.target = plane(2.0);
    rig.step(2.0);
    for (unsigned j = 0; j < rig.engine.knotTravel().length(); ++j)
        EXPECT_NEAR(rig.engine.knotTravel()[j], 2.0, 1e-9);

    // With the pressure target as the tensile target, the deform target's move does not count.
    auto pressure = plane(0.0);
    pressureRig.start();
    pressureRig.engine.pressureTarget = pressure.get();
    pressureRig.engine.DebrisTensileOption = 1;
    pressureRig.target = plane(2.0);
    pressureRig.attach();
    pressureRig.engine.pressureTarget = pressure.get();
    pressureRig.engine.update(MTime(2.0, MTime::kFilm));
    for (unsigned j = 0; j < pressureRig.engine.knotTravel().length(); ++j)
        EXPECT_NEAR(pressureRig.engine.knotTravel()[j], 0.0, 1e-9);
}

TEST(Rail, EditPointTravelIsBetweenTheLastTwoUpdates)
{
    // Nothing asks for the travel until the third update; the targets of the first two are gone
    // by then. The edit points sit 0.25 above each target along its normal (+Y), each at the
    // target's point at the path point's (x, y) = (0.1 + 0.2 j, 0.5) read as (u, v): the plane
    // takes v to x and u to z, both times 10.
    Rig rig;
    rig.path = straightPath(4, 0.25);
    rig.start();
    rig.target = plane(1.0);
    rig.step(2.0);
    rig.target = plane(3.5);
    rig.step(3.0);
    const unsigned count = rig.engine.knotTravel().length();
    ASSERT_GT(count, 1u);
    ASSERT_EQ(rig.engine.knotPositions().length(), count);
    for (unsigned j = 0; j < count; ++j) {
        EXPECT_NEAR(rig.engine.knotTravel()[j], 2.5, 1e-9) << "edit point " << j;
        EXPECT_NEAR(rig.engine.knotPositions()[j].y, 3.75, 1e-9) << "edit point " << j;
        EXPECT_NEAR(rig.engine.knotPositions()[j].x, 5.0, 1e-9) << "edit point " << j;
        EXPECT_NEAR(rig.engine.knotPositions()[j].z, 1.0 + 2.0 * j, 1e-9) << "edit point " << j;
    }
    // What a caller writes stands until the next update, which measures from the positions.
    rig.engine.knotTravel()[0] = 7.0;
    rig.engine.knotPositions()[1].y = 2.75;
    EXPECT_EQ(rig.engine.knotTravel()[0], 7.0);
    rig.step(4.0);
    EXPECT_NEAR(rig.engine.knotTravel()[0], 0.0, 1e-9);
    EXPECT_NEAR(rig.engine.knotTravel()[1], 1.0, 1e-9);
    // A reset starts over with no travel, on the deform target.
    rig.target = plane(-1.0);
    rig.start(1.0);
    for (unsigned j = 0; j < count; ++j) {
        EXPECT_EQ(rig.engine.knotTravel()[j], 0.0) << "edit point " << j;
        EXPECT_NEAR(rig.engine.knotPositions()[j].y, -0.75, 1e-9) << "edit point " << j;
    }
}

TEST(Rail, LatchKeepsTheFrameAndEmptiesTheDebris)
{
    Rig rig;
    rig.target = plane(1.0);
    rig.start();
    rig.engine.debrisData.pieceCount = 3;
    const std::unique_ptr<DebrisData> snapshot = rig.engine.debrisSnapshot();
    EXPECT_EQ(snapshot->pieceCount, 3);
    rig.engine.latchFrame(MTime(1.0, MTime::kFilm));
    EXPECT_EQ(rig.engine.debrisData.pieceCount, 0);
    EXPECT_EQ(snapshot->pieceCount, 3);
    EXPECT_EQ(rig.engine.previousTargetPositions.length(), 5u);
    EXPECT_TRUE(rig.engine.previousTargetPositions[4].isEquivalent(rig.engine.targetPositions[4]));
    EXPECT_EQ(rig.engine.previousDeformDistances.length(), 5u);
    EXPECT_FALSE(rig.engine.finished);
}
