/*
 * Follows a debris piece from its stored record to the point where the rigid-body solver may use
 * it. twoPieces builds the shared input, handOff copies one piece of it into a DebrisPiece, and
 * advance then updates that record step by step until ready becomes 1. The pool tests cover the
 * storage of such records: growth on demand, stable addresses and reset. Copied values are
 * compared exactly, while angles and matrices that come out of trigonometry get a tolerance.
 */
#include "foundation/DebrisData.h"
#include "foundation/DebrisPiece.h"

#include <maya/MTransformationMatrix.h>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Serves both for a record fresh from the pool and for one whose hand-offs were refused, so a
// refusal that writes one of these fields before failing is caught.
void expectDefaults(const DebrisPiece& r)
{
    EXPECT_EQ(r.ready, 0);
    EXPECT_EQ(r.ageFrames, 0);
    EXPECT_EQ(r.age, 0.0);
    EXPECT_EQ(r.pointCount, 0);
    EXPECT_EQ(r.density, 10.0f);
    EXPECT_EQ(r.bounciness, 0.5f);
    EXPECT_EQ(r.dynamicFriction, 0.5f);
    EXPECT_EQ(r.staticFriction, 0.5f);
    EXPECT_EQ(r.linearDamping, 0.0f);
    EXPECT_EQ(r.angularDamping, 0.05f);
    EXPECT_EQ(r.standIn, 0);
    EXPECT_EQ(r.orientation, MMatrix::identity);
    EXPECT_FALSE(r.bodyCreated);
    EXPECT_EQ(r.body, nullptr);
    EXPECT_FALSE(r.hull.valid);
}

// appendPiece accepts this local type as well as the MeshBuilder in the mesh model tests, so it
// goes by member names. A member renamed there must be renamed here too.
struct Mesh
{
    int vertexCount = 0;
    int polygonCount = 0;
    MPointArray points, referencePoints;
    MVectorArray vectors;
    MIntArray polygonCounts, polygonConnects, faceValues, uvCounts, uvIds;
    MFloatArray uValues, vValues;
};

// The vertices sit at x, x + 1 and x + 2 on one line. Such a triangle has no area, which is enough
// here because the mesh is copied and compared, not built in Maya.
Mesh triangle(double x)
{
    Mesh m;
    m.vertexCount = 3;
    for (int v = 0; v < 3; ++v) {
        m.points.append(MPoint(x + v, 0.0, 0.0));
        m.referencePoints.append(MPoint(x + v, 0.0, 0.0));
        m.vectors.append(MVector(0.0, 1.0, 0.0));
        // Connects run 2, 1, 0, so the first connect differs from the first vertex index. They
        // count from the piece's own first vertex: the hand-off of piece 1 expects 2 here, not 5.
        m.polygonConnects.append(2 - v);
    }
    m.polygonCount = 1;
    m.polygonCounts.append(3);
    m.faceValues.append(0);
    return m;
}

// Two rigid pieces released with the source rotated 90 degrees about z.
DebrisData twoPieces(int delay)
{
    DebrisData d;
    MMatrix rotZ;
    // An MMatrix starts as identity and Maya multiplies row vectors from the left, so row 0 is
    // where x goes, (0, 1, 0), and row 1 sends y to (-1, 0, 0). Row 3 is the translation, 4 along
    // x.
    rotZ(0, 0) = 0.0;
    rotZ(0, 1) = 1.0;
    rotZ(1, 0) = -1.0;
    rotZ(1, 1) = 0.0;
    rotZ(3, 0) = 4.0;
    // k makes the pieces differ in position, mesh and segment ends; the settings are the same for
    // both. Piece 0 takes points 0 to 2, polygon 0 and connects 0 to 2, so piece 1 begins at point
    // 3, polygon 1 and connect 3.
    for (int k = 0; k < 2; ++k)
        d.appendPiece(MVector(k, 0.0, 0.0), MVector(0.0, 5.0, 0.0), MVector(), 0.0f, 0.0f,
                      MVector(0.0, 0.0, 1.0), MVector(1.0, 0.0, 0.0), 2, 0, 1, triangle(10.0 * k),
                      rotZ, MVector(), MVectorArray(), MVectorArray(), 42, 3.0f, 0.2f, 0.3f, 0.4f,
                      0.1f, 0.6f, 2, MFloatVector(1.0f, 2.0f, 3.0f), MVector(-k, 0.0, 0.0),
                      MVector(k, 0.0, 0.0), MVector(0.0, 0.0, 0.25), MVector(0.5, 0.0, 0.0), delay);
    return d;
}

}  // namespace

// An index at or past the count makes get grow the pool to index + 50: get(100) on 100 records
// gives 150, and get(0) on an empty pool gives 50. A negative index returns null and grows
// nothing.
TEST(DebrisPiecePool, GetPastTheEndGrowsToIndexPlusFifty)
{
    DebrisPiecePool pool;
    EXPECT_EQ(pool.count(), 0);
    pool.grow(100);
    ASSERT_EQ(pool.count(), 100);
    DebrisPiece* first = pool.get(0);

    DebrisPiece* r = pool.get(100);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(pool.count(), 150);
    expectDefaults(*r);
    // Records stay where they are while the pool grows: the rigid-body solver keeps pointers.
    EXPECT_EQ(pool.get(0), first);

    // grow takes the wanted total, not an increment, and a total below the present count does not
    // shrink the pool.
    pool.grow(20);
    EXPECT_EQ(pool.count(), 150);
    EXPECT_EQ(pool.get(-1), nullptr);
    EXPECT_EQ(pool.count(), 150);

    DebrisPiecePool empty;
    ASSERT_NE(empty.get(0), nullptr);
    EXPECT_EQ(empty.count(), 50);
}

// A reset record is not a default one: ready, age, ageFrames and bodyCreated go back to their
// start, but density stays 2 here rather than returning to 10.
TEST(DebrisPiecePool, ResetAllReturnsRecordsToWaitingAndKeepsTheirSettings)
{
    DebrisPiecePool pool;
    pool.grow(3);
    for (int i = 0; i < 3; ++i) {
        DebrisPiece* r = pool.get(i);
        r->ready = 1;
        r->age = 4.5;
        r->ageFrames = 4;
        r->bodyCreated = true;
        r->density = 2.0f;
        r->pieceIndex = i;
    }
    pool.resetAll();
    for (int i = 0; i < 3; ++i) {
        const DebrisPiece* r = pool.get(i);
        EXPECT_EQ(r->ready, 0);
        EXPECT_EQ(r->age, 0.0);
        EXPECT_EQ(r->ageFrames, 0);
        EXPECT_FALSE(r->bodyCreated);
        EXPECT_EQ(r->density, 2.0f);
        EXPECT_EQ(r->pieceIndex, i);
    }
    pool.destroy();
    EXPECT_EQ(pool.count(), 0);
}

TEST(DebrisPiece, HandOffTakesThePieceFromTheRecord)
{
    const DebrisData d = twoPieces(3);
    DebrisPiece r;
    // After the data come the piece, its first point, first polygon and first connect, and last
    // the pieceIndex to store.
    ASSERT_EQ(r.handOff(d, 1, 3, 1, 3, 7), MS::kSuccess);

    EXPECT_EQ(r.position, MVector(1.0, 0.0, 0.0));
    EXPECT_EQ(r.linearVelocity, MVector(0.0, 5.0, 0.0));
    EXPECT_EQ(r.angularVelocity, MVector(0.0, 0.0, 1.0));  // the piece's spin
    EXPECT_EQ(r.sourceId, 42);
    EXPECT_EQ(r.solverDelay, 3);
    EXPECT_EQ(r.density, 3.0f);
    EXPECT_EQ(r.bounciness, 0.2f);
    EXPECT_EQ(r.dynamicFriction, 0.3f);
    EXPECT_EQ(r.staticFriction, 0.4f);
    EXPECT_EQ(r.linearDamping, 0.1f);
    EXPECT_EQ(r.angularDamping, 0.6f);
    EXPECT_EQ(r.standIn, 2);
    EXPECT_EQ(r.halfExtents, MFloatVector(1.0f, 2.0f, 3.0f));
    // With k = 1 the ends are -1 and 1 on x. Piece 0 has zero for both, so reading the wrong piece
    // would show.
    EXPECT_EQ(r.segmentEnds[0], MVector(-1.0, 0.0, 0.0));
    EXPECT_EQ(r.segmentEnds[1], MVector(1.0, 0.0, 0.0));
    EXPECT_EQ(r.shapeRotation, MVector(0.0, 0.0, 0.25));
    EXPECT_EQ(r.shapeTranslation, MVector(0.5, 0.0, 0.0));
    // The angles are derived from the source matrix: its x axis lands on y, so z is atan2(1, 0), a
    // quarter turn. The translation of 4 plays no part.
    EXPECT_NEAR(r.releaseRotation[0], 0.0, 1e-12);
    EXPECT_NEAR(r.releaseRotation[1], 0.0, 1e-12);
    EXPECT_NEAR(r.releaseRotation[2], M_PI / 2.0, 1e-12);
    EXPECT_EQ(r.pointCount, 3);
    ASSERT_EQ(r.points.length(), 3u);
    EXPECT_EQ(r.points[0], MPoint(10.0, 0.0, 0.0));
    EXPECT_EQ(r.polygonCount, 1);
    EXPECT_EQ(r.polygonCounts[0], 3);
    EXPECT_EQ(r.polygonConnects[0], 2);
    EXPECT_EQ(r.pieceIndex, 7);
    // The delay is 3, so the hand-off leaves the record waiting; with a delay of 0 it would be
    // ready at once.
    EXPECT_EQ(r.ready, 0);

    // A second hand-off into the same record replaces its mesh rather than adding to it.
    ASSERT_EQ(r.handOff(d, 0, 0, 0, 0, 8), MS::kSuccess);
    EXPECT_EQ(r.points.length(), 3u);
    EXPECT_EQ(r.points[0], MPoint(0.0, 0.0, 0.0));
    EXPECT_EQ(r.polygonConnects.length(), 3u);
}

// The rigid-body solver takes orientation as the inverse of a pure rotation, whichever solver
// step wrote it: the source matrix's scale and translation stay out of it at the hand-off.
TEST(DebrisPiece, HandOffAndAgeingBothGiveTheInverseOfTheRotationAlone)
{
    struct Case {
        const char* what;
        MVector euler;   // x, then y, then z
        MVector scale;
        MVector translation;
    } cases[] = {
        {"quarter turn about z, moved", MVector(0.0, 0.0, M_PI / 2.0), MVector(1, 1, 1), MVector(4, 0, 0)},
        {"turned, scaled and moved", MVector(0.3, -0.2, 1.1), MVector(2.0, 0.5, 3.0), MVector(5, 6, 7)},
        {"quarter turn about y", MVector(0.4, M_PI / 2.0, 0.0), MVector(1.5, 1.5, 1.5), MVector(0, -2, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MTransformationMatrix tm;
        const double angles[3] = {c.euler.x, c.euler.y, c.euler.z};
        tm.setRotation(angles, MTransformationMatrix::kXYZ);
        const MMatrix rotation = tm.asMatrix();
        MMatrix source = rotation;
        // Scaling row i by scale[i] puts the scale before the rotation and keeps the rows
        // perpendicular, so the rotation can be recovered from the rows. In the second case their
        // lengths are 2, 0.5 and 3.
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                source(i, j) *= c.scale[static_cast<unsigned>(i)];
        for (int j = 0; j < 3; ++j)
            source(3, j) = c.translation[static_cast<unsigned>(j)];

        DebrisData d = twoPieces(0);
        d.sourceMatrix = source;
        DebrisPiece r;
        ASSERT_EQ(r.handOff(d, 0, 0, 0, 0, 0), MS::kSuccess);
        // The inverse of a pure rotation is its transpose, so both checks ask for the same matrix.
        // If the scale leaked in, the second case would leave 0.5, 2 and 1/3 on the diagonal
        // instead of ones.
        EXPECT_TRUE((rotation * r.orientation).isEquivalent(MMatrix::identity, 1e-9));
        EXPECT_TRUE(r.orientation.isEquivalent(rotation.transpose(), 1e-9));

        // Ageing with the released rotation writes the same matrix.
        DebrisPiece aged;
        // The delay of 5 keeps this record waiting, so that advance still writes its orientation;
        // a ready record would ignore the call.
        ASSERT_EQ(aged.handOff(twoPieces(5), 0, 0, 0, 0, 0), MS::kSuccess);
        aged.advance(1.0, MVector(), MVector(r.releaseRotation[0], r.releaseRotation[1], r.releaseRotation[2]),
                     MVector(), MVector());
        // Matrices are compared, not angles: with y at a quarter turn, different x and z angles
        // describe the same rotation.
        EXPECT_TRUE(aged.orientation.isEquivalent(r.orientation, 1e-9));
    }
}

// Each refused argument is one step too far: piece 2 of two, points 4 to 6 where the last is 5,
// polygon 2 of two, connects 4 to 6 where the last is 5. One record takes the four calls and must
// still hold its defaults.
TEST(DebrisPiece, HandOffRefusesPiecesOutsideTheRecord)
{
    const DebrisData d = twoPieces(0);
    DebrisPiece r;
    EXPECT_EQ(r.handOff(d, 2, 0, 0, 0, 0), MS::kFailure);
    EXPECT_EQ(r.handOff(d, 1, 4, 1, 3, 0), MS::kFailure);   // points run past the end
    EXPECT_EQ(r.handOff(d, 1, 3, 2, 3, 0), MS::kFailure);   // polygons run past the end
    EXPECT_EQ(r.handOff(d, 1, 3, 1, 4, 0), MS::kFailure);   // connects run past the end
    expectDefaults(r);
}

TEST(DebrisPiece, AgeingMakesARecordReadyOnceItsWholeFramesExceedTheDelay)
{
    struct Case { int delay; double step; int readyAfter; };
    // readyAfter: the evaluation (0 = the hand-off itself) in which ready becomes 1.
    const Case cases[] = {{0, 1.0, 0}, {3, 1.0, 4}, {2, 1.0, 3}, {1, 0.5, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "delay " << c.delay << " step " << c.step);
        const DebrisData d = twoPieces(c.delay);
        DebrisPiece r;
        ASSERT_EQ(r.handOff(d, 0, 0, 0, 0, 0), MS::kSuccess);
        int evaluation = 0;
        // The bound of 20 ends the loop if ready does not come, and the comparison below then
        // fails instead of the test hanging.
        while (r.ready == 0 && evaluation < 20) {
            ++evaluation;
            r.advance(c.step, MVector(evaluation, 0.0, 0.0), MVector(), MVector(), MVector());
        }
        EXPECT_EQ(evaluation, c.readyAfter);
        if (c.readyAfter > 0) {
            EXPECT_GT(r.ageFrames, c.delay);
            EXPECT_EQ(r.ageFrames, static_cast<int>(std::trunc(r.age)));
        }
    }
}

TEST(DebrisPiece, AgeingFollowsThePieceUntilReadyThenLeavesItAlone)
{
    // Delay 1 needs two steps of 1.0: one whole frame is not more than 1, two are.
    const DebrisData d = twoPieces(1);
    DebrisPiece r;
    ASSERT_EQ(r.handOff(d, 0, 0, 0, 0, 0), MS::kSuccess);
    const MVector rotation(0.3, -0.2, 1.1);
    r.advance(1.0, MVector(1.0, 2.0, 3.0), rotation, MVector(0.0, 1.0, 0.0), MVector(0.0, 0.0, 2.0));
    EXPECT_EQ(r.ready, 0);
    EXPECT_EQ(r.position, MVector(1.0, 2.0, 3.0));
    EXPECT_EQ(r.rotation, rotation);
    EXPECT_EQ(r.linearVelocity, MVector(0.0, 1.0, 0.0));
    EXPECT_EQ(r.angularVelocity, MVector(0.0, 0.0, 2.0));
    // orientation is the inverse of the rotation, so a vector rotated by the Euler angles
    // (x, then y, then z) comes back through it.
    const double cx = std::cos(0.3), sx = std::sin(0.3), cy = std::cos(-0.2), sy = std::sin(-0.2),
                 cz = std::cos(1.1), sz = std::sin(1.1);
    // The three turns are written out by hand, so the expected result does not depend on Maya's
    // own Euler conversion.
    MVector v(1.0, 2.0, 3.0);
    v = MVector(v.x, v.y * cx - v.z * sx, v.y * sx + v.z * cx);
    v = MVector(v.x * cy + v.z * sy, v.y, -v.x * sy + v.z * cy);
    v = MVector(v.x * cz - v.y * sz, v.x * sz + v.y * cz, v.z);
    const MVector back = v * r.orientation;
    EXPECT_NEAR(back.x, 1.0, 1e-12);
    EXPECT_NEAR(back.y, 2.0, 1e-12);
    EXPECT_NEAR(back.z, 3.0, 1e-12);

    // The step that makes the record ready still writes its position, which is why (5, 5, 5) is
    // the value found after the last call.
    r.advance(1.0, MVector(5.0, 5.0, 5.0), MVector(), MVector(), MVector());
    EXPECT_EQ(r.ready, 1);
    // A ready record ignores advance altogether: the position does not move to 9 and the age stays
    // 2.0 instead of reaching 3.0.
    r.advance(1.0, MVector(9.0, 9.0, 9.0), MVector(), MVector(), MVector());
    EXPECT_EQ(r.position, MVector(5.0, 5.0, 5.0));
    EXPECT_EQ(r.age, 2.0);
}
