// The rail keeps each sample's rotations while the numbers they come from hold still, and the
// input path's edit points while the path holds. When either surface, the bend magnitude, the
// start's turn or the path changes between frames, the rail, the rings and the edit points must be bit for bit
// those of an engine that saw only the new ones.
#include "SweepFixtures.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <utility>

using namespace sweeptest;

namespace {

bool sameBits(double a, double b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

void expectSamePoints(const MPointArray& a, const MPointArray& b, const char* what)
{
    ASSERT_EQ(a.length(), b.length()) << what;
    for (unsigned i = 0; i < a.length(); ++i)
        EXPECT_TRUE(sameBits(a[i].x, b[i].x) && sameBits(a[i].y, b[i].y) && sameBits(a[i].z, b[i].z) &&
                    sameBits(a[i].w, b[i].w))
            << what << " " << i;
}

void expectSameVectors(const MVectorArray& a, const MVectorArray& b, const char* what)
{
    ASSERT_EQ(a.length(), b.length()) << what;
    for (unsigned i = 0; i < a.length(); ++i)
        EXPECT_TRUE(sameBits(a[i].x, b[i].x) && sameBits(a[i].y, b[i].y) && sameBits(a[i].z, b[i].z))
            << what << " " << i;
}

// A rail that turns across the surface, so that stretching the surface turns the path too.
std::unique_ptr<Curve> diagonalPath()
{
    return polyline({MPoint(0.1, 0.2, 0.0), MPoint(0.35, 0.3, 0.0), MPoint(0.6, 0.55, 0.0), MPoint(0.9, 0.75, 0.0)});
}

void configure(Rig& rig, bool bend)
{
    rig.path = diagonalPath();
    rig.engine.BendFlag = bend;
    rig.engine.AngleOffset = 0.4;
    rig.engine.SubDividePath = 3;
}

// One evaluation as the node makes it: the attributes read afresh (an update rescales the bend
// magnitude it was given), the rail advanced, the rings swept.
void frame(Rig& rig, double t, double magnitude, double angle = 0.4)
{
    rig.engine.BendMagnitude = magnitude;
    rig.engine.AngleOffset = angle;
    if (t == 1.0)
        rig.start(t);
    else
        rig.step(t);
    rig.engine.sweepVertices();
}

struct Swap {
    const char* what;
    std::function<std::unique_ptr<Surface>()> first, then;
    double firstMagnitude = 0.2, thenMagnitude = 0.2;
    double firstAngle = 0.4, thenAngle = 0.4;
    double sourceLift = 0.0; // the control surface's lift from the change on
};

} // namespace

TEST(KeptTurns, RailAndRingsFollowTheTargetTheBendAndTheStartTurn)
{
    const Swap swaps[] = {
        {"lifted further (the normals stay)", [] { return plane(0.5); }, [] { return plane(0.9); }},
        {"tilted the other way (the normals turn)", [] { return plane(0.5, 1.5); }, [] { return plane(0.5, -2.0); }},
        {"stretched across (the path turns)", [] { return plane(0.5, 0.5); }, [] { return plane(0.5, 0.5, 14.0); }},
        {"bent harder (the rail holds)", [] { return plane(0.5, 0.5); }, [] { return plane(0.5, 0.5); }, 0.2, 0.35},
        {"not bent at all", [] { return plane(0.5, 0.5); }, [] { return plane(0.5, 0.5); }, 0.2, 0.0},
        {"bent again", [] { return plane(0.5, 0.5); }, [] { return plane(0.5, 0.5); }, 0.0, 0.2},
        {"the start turned no more", [] { return plane(0.5, 0.5); }, [] { return plane(0.5, 0.5); }, 0.2, 0.2, 0.4,
         0.0},
        {"the start turned again", [] { return plane(0.5, 0.5); }, [] { return plane(0.5, 0.5); }, 0.2, 0.2, 0.0,
         0.4},
        {"the control surface lifted", [] { return plane(0.5, 0.5); }, [] { return plane(0.5, 0.5); }, 0.2, 0.2, 0.4,
         0.4, 0.125},
        {"both surfaces lifted alike (the turns stay)", [] { return plane(0.5); }, [] { return plane(0.625); }, 0.2,
         0.2, 0.4, 0.4, 0.125},
    };
    for (const Swap& swap : swaps) {
        for (bool bend : {false, true}) {
            SCOPED_TRACE(std::string(swap.what) + (bend ? ", bend on" : ", bend off"));
            Rig moved;
            configure(moved, bend);
            moved.target = swap.first();
            frame(moved, 1.0, swap.firstMagnitude, swap.firstAngle);
            frame(moved, 2.0, swap.firstMagnitude, swap.firstAngle);
            moved.target = swap.then();
            moved.source = plane(swap.sourceLift);
            frame(moved, 3.0, swap.thenMagnitude, swap.thenAngle);

            Rig fresh;
            configure(fresh, bend);
            fresh.target = swap.then();
            fresh.source = plane(swap.sourceLift);
            frame(fresh, 1.0, swap.thenMagnitude, swap.thenAngle);
            frame(fresh, 3.0, swap.thenMagnitude, swap.thenAngle);

            expectSamePoints(moved.engine.targetPositions, fresh.engine.targetPositions, "rail sample");
            expectSameVectors(moved.engine.bendRotations(), fresh.engine.bendRotations(), "bend rotation");
            expectSameVectors(moved.engine.frameRotations(), fresh.engine.frameRotations(), "ring frame");
            expectSamePoints(moved.mesh.record(0).points, fresh.mesh.record(0).points, "ring point");
        }
    }
}

TEST(KeptTurns, BentRingsFollowAProfileThatChangesShape)
{
    // The control surface holds still, so the rings at rest on it could stand from frame to
    // frame; a profile of the same four points in another shape moves every ring point.
    const auto square = [] { return squareProfile(); };
    const auto kite = [] {
        return polyline({MPoint(-1, -2, 0), MPoint(1.5, -1, 0), MPoint(1, 1, 0), MPoint(-1, 0.5, 0), MPoint(-1, -2, 0)});
    };
    const auto bentOnPlane = [](Rig& rig, auto profile) {
        configure(rig, true);
        rig.target = plane(0.5, 0.5);
        rig.profile = std::move(profile);
    };
    Rig moved;
    bentOnPlane(moved, square());
    frame(moved, 1.0, 0.2);
    frame(moved, 2.0, 0.2);
    moved.profile = kite();
    frame(moved, 3.0, 0.2);

    Rig fresh;
    bentOnPlane(fresh, kite());
    frame(fresh, 1.0, 0.2);
    frame(fresh, 3.0, 0.2);

    expectSamePoints(moved.mesh.record(0).points, fresh.mesh.record(0).points, "ring point");
    expectSameVectors(moved.engine.frameRotations(), fresh.engine.frameRotations(), "ring frame");
}

TEST(KeptTurns, BentRingsFollowTheControlSurfaceTurnedAboutTheRail)
{
    // The rail runs along v at u = 0.5, the line the control surface turns about: the rest
    // centres keep their bits while the normals under them turn, and so must the rings.
    const auto alongTheAxis = [](Rig& rig) {
        configure(rig, true);
        rig.path = polyline({MPoint(0.5, 0.1, 0.0), MPoint(0.5, 0.4, 0.0), MPoint(0.5, 0.7, 0.0), MPoint(0.5, 0.9, 0.0)});
        rig.target = plane(0.5, 0.5);
    };
    const auto turned = [] { return plane(-0.5, 1.0); }; // through y = 0 at u = 0.5

    Rig moved;
    alongTheAxis(moved);
    frame(moved, 1.0, 0.2);
    frame(moved, 2.0, 0.2);
    const MPointArray centresBefore = moved.engine.sourcePositions;
    moved.source = turned();
    frame(moved, 3.0, 0.2);
    expectSamePoints(moved.engine.sourcePositions, centresBefore, "rest centre");

    Rig fresh;
    alongTheAxis(fresh);
    fresh.source = turned();
    frame(fresh, 1.0, 0.2);
    frame(fresh, 3.0, 0.2);
    expectSamePoints(moved.mesh.record(0).points, fresh.mesh.record(0).points, "ring point");
    expectSameVectors(moved.engine.frameRotations(), fresh.engine.frameRotations(), "ring frame");
    Rig unturned;
    alongTheAxis(unturned);
    frame(unturned, 1.0, 0.2);
    frame(unturned, 3.0, 0.2);
    ASSERT_EQ(unturned.mesh.record(0).points.length(), fresh.mesh.record(0).points.length());
    EXPECT_FALSE(unturned.mesh.record(0).points[0].isEquivalent(fresh.mesh.record(0).points[0], 1e-6))
        << "the turn moves the rings";
}

TEST(KeptTurns, BentRingsWithTiltedEndsGiveTheirShiftsEveryFrame)
{
    // Each placement of the rings gives the end rings' shifts along the path anew, while the
    // control surface, and so the rings at rest on it, hold still.
    const auto tilted = [](Rig& rig) {
        configure(rig, true);
        rig.target = plane(0.5, 0.5);
        rig.engine.RotEndFlag = true;
        rig.engine.RotBtmHorizontal = 20.0;
        rig.engine.RotTopVertical = -15.0;
    };
    Rig moved;
    tilted(moved);
    for (double t : {1.0, 2.0, 3.0})
        frame(moved, t, 0.2);
    Rig fresh;
    tilted(fresh);
    for (double t : {1.0, 3.0})
        frame(fresh, t, 0.2);
    expectSamePoints(moved.mesh.record(0).points, fresh.mesh.record(0).points, "ring point");
    for (const MDoubleArray ZqSweep::*offsets : {&ZqSweep::bottomEndOffsets, &ZqSweep::topEndOffsets}) {
        const MDoubleArray& got = moved.engine.*offsets;
        const MDoubleArray& want = fresh.engine.*offsets;
        ASSERT_EQ(got.length(), want.length());
        bool anyShift = false;
        for (unsigned j = 0; j < got.length(); ++j) {
            EXPECT_TRUE(sameBits(got[j], want[j])) << "end offset " << j;
            anyShift = anyShift || want[j] != 0.0;
        }
        EXPECT_TRUE(anyShift);
    }
}

namespace {

// Four spans along u at v = 0.5 through the given parameters of a degree-1 curve.
std::unique_ptr<Curve> spannedPath(double v, const std::vector<double>& knots)
{
    MPointArray cvs;
    for (int i = 0; i <= 4; ++i)
        cvs.append(MPoint(0.1 + 0.2 * i, v + 0.05 * (i % 2), 0.0));
    return curveModel(cvs, knots, 1);
}

struct PathSwap {
    const char* what;
    std::function<std::unique_ptr<Curve>()> then;
};

} // namespace

TEST(KeptTurns, EditPointsFollowTheInputPath)
{
    const PathSwap swaps[] = {
        {"the same path read again", [] { return spannedPath(0.5, {0, 1, 2, 3, 4}); }},
        {"its CVs moved", [] { return spannedPath(0.6, {0, 1, 2, 3, 4}); }},
        {"its knots spaced otherwise", [] { return spannedPath(0.5, {0, 0.5, 2, 3.5, 4}); }},
    };
    for (const PathSwap& swap : swaps) {
        SCOPED_TRACE(swap.what);
        Rig moved;
        moved.target = plane(0.5, 1.5);
        moved.path = spannedPath(0.5, {0, 1, 2, 3, 4});
        frame(moved, 1.0, 0.2);
        frame(moved, 2.0, 0.2);
        moved.path = swap.then();
        frame(moved, 3.0, 0.2);

        Rig fresh;
        fresh.target = plane(0.5, 1.5);
        fresh.path = swap.then();
        frame(fresh, 1.0, 0.2);
        frame(fresh, 3.0, 0.2);

        ASSERT_GT(fresh.engine.knotPositions().length(), 2u);
        expectSamePoints(moved.engine.knotPositions(), fresh.engine.knotPositions(), "edit point");
    }
}
