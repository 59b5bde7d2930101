// Debris pieces handed over by a DebrisSolver: which body each gets, the units, what each
// evaluation publishes, and how the bodies follow the pool's owner.
#include "SolverFixture.h"

#include "physics/bullet/ZqBulletBoxActor.h"
#include "physics/bullet/ZqBulletHullActor.h"
#include "foundation/EulerXYZ.h"
#include "foundation/RandomStream.h"
#include "rigid/solver/DebrisPieceBody.h"

#include <maya/MEulerRotation.h>
#include <maya/MTransformationMatrix.h>

#include <btBulletDynamicsCommon.h>

#include <limits>

namespace {

constexpr double kTolerance = 1e-4;

// Four points in four triangles.
void tetrahedronMesh(DebrisPiece& piece)
{
    piece.points.clear();
    piece.polygonCounts.clear();
    piece.polygonConnects.clear();
    for (MPoint p : {MPoint(0, 0, 0), MPoint(1, 0, 0), MPoint(0, 1, 0), MPoint(0, 0, 1)})
        piece.points.append(p);
    for (int f : {0, 2, 1, 0, 1, 3, 0, 3, 2, 1, 2, 3})
        piece.polygonConnects.append(f);
    for (int i = 0; i < 4; ++i)
        piece.polygonCounts.append(3);
    piece.pointCount = 4;
    piece.polygonCount = 4;
    piece.standIn = 0;
}

const btTransform& engineTransform(const ZqActor& actor)
{
    return dynamic_cast<const ZqBulletActor&>(actor).rigidBody()->getWorldTransform();
}

using SolverDebris = SolverScene;

TEST_F(SolverDebris, VertexCountAndStandInChooseHullOrBox)
{
    KxRigidSource& s = debrisSource("debris", 0);
    struct Case
    {
        int points;
        int standIn;
        bool hull;
    };
    const Case cases[] = {{4, 0, false}, {5, 0, true}, {255, 0, true}, {256, 0, false}, {5, 2, false}};
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        DebrisPiece& piece = readyPiece(s, static_cast<int>(i), MVector(10.0 * i, 0, 0), MVector());
        if (cases[i].points == 4)
            tetrahedronMesh(piece);
        else
            pyramidMesh(piece, cases[i].points - 5);
        piece.standIn = cases[i].standIn;
    }
    frame(1);
    debrisOut(0);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].points);
        const DebrisPiece* piece = s.pool->get(static_cast<int>(i));
        const ZqActor* body = solver().pieceBody(piece);
        ASSERT_NE(body, nullptr);
        EXPECT_TRUE(piece->bodyCreated);
        EXPECT_EQ(piece->body, body);
        EXPECT_EQ(dynamic_cast<const ZqBulletHullActor*>(body) != nullptr, cases[i].hull);
        EXPECT_EQ(dynamic_cast<const ZqBulletBoxActor*>(body) != nullptr, !cases[i].hull);
        EXPECT_EQ(piece->standIn, cases[i].hull ? 0 : 2);
    }
    // The 255-point hull's triangles are those of its five polygons.
    EXPECT_EQ(s.pool->get(2)->hull.triangleCount, 6);
}

TEST_F(SolverDebris, SolverScaleScalesLengthsButNotVelocities)
{
    ok("setAttr solver.SolverScale 2");
    KxRigidSource& s = debrisSource("debris", 0);
    DebrisPiece& box = readyPiece(s, 0, MVector(3, 0, 0), MVector(24, 0, 0));
    box.shapeTranslation = MVector(1, 0, 0);
    DebrisPiece& hull = readyPiece(s, 1, MVector(0, 30, 0), MVector());
    pyramidMesh(hull, 0);
    frame(1);
    debrisOut(0);
    const ZqActor* boxBody = solver().pieceBody(&box);
    ASSERT_NE(boxBody, nullptr);
    // Half extents 0.5 doubled: a box of half size 1 and density 1 weighs 1.
    EXPECT_FLOAT_EQ(boxBody->getMass(), 1.0f);
    // The position and the box's centre within the piece both doubled.
    EXPECT_NEAR(engineTransform(*boxBody).getOrigin().x(), 8.0, kTolerance);
    EXPECT_FLOAT_EQ(hull.hull.points.at(4).y(), 3.0f);
    frame(2);
    // 24 engine units a second are 12 Maya units: half a unit a frame.
    EXPECT_NEAR(debrisOut(0)->positions[0].x, 3.5, kTolerance);
    EXPECT_NEAR(debrisOut(0)->positions[1].y, 30.0, kTolerance);
}

TEST_F(SolverDebris, APieceIsSimulatedFromTheEvaluationAfterItsHandOver)
{
    KxRigidSource& s = debrisSource("debris", 0);
    DebrisPiece& waiting = readyPiece(s, 0, MVector(), MVector());
    waiting.ready = 0;
    DebrisPiece& piece = readyPiece(s, 1, MVector(5, 0, 0), MVector());
    piece.ready = 0;
    // The body's rotation relative to the piece's rotation at release.
    piece.releaseRotation[2] = 0.3;
    frame(1);
    EXPECT_EQ(debrisOut(0)->pieceCount, 0);
    piece.ready = 1;
    frame(2);
    const DebrisSolverData* out = debrisOut(0);
    ASSERT_EQ(out->pieceCount, 2);
    EXPECT_EQ(out->simulated[0], 0);
    EXPECT_EQ(out->simulated[1], 0);
    EXPECT_EQ(out->pieceIndices[0], 100);
    EXPECT_EQ(out->pieceIndices[1], 101);
    frame(3);
    out = debrisOut(0);
    EXPECT_EQ(out->simulated[0], 0);
    EXPECT_EQ(out->simulated[1], 1);
    EXPECT_NEAR(out->positions[1].x, 5.0, kTolerance);
    EXPECT_NEAR(out->rotations[1].z, -0.3, 1e-5);
    EXPECT_EQ(out->pieceIndices[0], 100);
}

TEST_F(SolverDebris, UnlinkedOrInactiveSourcesGiveEmptyOutputs)
{
    KxRigidSource& inactive = debrisSource("debris", 0);
    readyPiece(inactive, 0, MVector(), MVector());
    inactive.debrisData.active = false;
    ok("createNode kxRigidSource -n lonely");
    ok("connectAttr solver.DebrisEmitInfo[3] lonely.inDebris");
    for (int f = 1; f <= 3; ++f) {
        frame(f);
        for (int index : {0, 3}) {
            const DebrisSolverData* out = debrisOut(index);
            ASSERT_NE(out, nullptr);
            EXPECT_EQ(out->pieceCount, 0);
            EXPECT_EQ(out->positions.length(), 0u);
        }
    }
    EXPECT_EQ(solver().handedOverCount(), 0u);
    EXPECT_FALSE(inactive.pool->get(0)->bodyCreated);
}

TEST_F(SolverDebris, BodiesFollowTheLifeOfThePoolAndItsRecords)
{
    KxRigidSource& s = debrisSource("debris", 0);
    DebrisPiece& piece = readyPiece(s, 0, MVector(), MVector(24, 0, 0));
    frame(1);
    frame(2);
    EXPECT_EQ(solver().scene()->objectCount(), 1);

    // The solver starts over at its start frame while the DebrisSolver does not: the record is
    // told its body went and is handed over again to the new scene.
    frame(1);
    debrisOut(0);
    EXPECT_EQ(solver().scene()->objectCount(), 1);
    EXPECT_TRUE(piece.bodyCreated);
    EXPECT_EQ(piece.body, solver().pieceBody(&piece));

    // The DebrisSolver starts its pieces over: the old body leaves the scene before the step.
    s.pool->resetAll();
    frame(2);
    debrisOut(0);
    EXPECT_EQ(solver().scene()->objectCount(), 0);
    EXPECT_EQ(solver().handedOverCount(), 0u);
    piece.ready = 1;
    frame(3);
    debrisOut(0);
    EXPECT_EQ(solver().scene()->objectCount(), 1);

    // The DebrisSolver goes, its pool with it: nothing of it is touched again.
    s.debrisData.piecePool.reset();
    s.pool.reset();
    frame(4);
    EXPECT_EQ(debrisOut(0)->pieceCount, 0);
    EXPECT_EQ(solver().scene()->objectCount(), 0);
    EXPECT_EQ(solver().handedOverCount(), 0u);
}

TEST_F(SolverDebris, DeletingTheSolverClearsTheRecordsItsBodiesWereOn)
{
    KxRigidSource& s = debrisSource("debris", 0);
    DebrisPiece& piece = readyPiece(s, 0, MVector(), MVector());
    frame(1);
    debrisOut(0);
    ASSERT_TRUE(piece.bodyCreated);
    ok("delete solver");
    EXPECT_FALSE(piece.bodyCreated);
    EXPECT_EQ(piece.body, nullptr);
}

TEST_F(SolverDebris, NonFinitePiecesAreRefusedOnce)
{
    KxRigidSource& s = debrisSource("debris", 0);
    readyPiece(s, 0, MVector(std::numeric_limits<double>::quiet_NaN(), 0, 0), MVector());
    readyPiece(s, 1, MVector(), MVector(0, std::numeric_limits<double>::infinity(), 0));
    readyPiece(s, 2, MVector(), MVector());
    warnings.clear();
    for (int f = 1; f <= 3; ++f) {
        frame(f);
        debrisOut(0);
    }
    EXPECT_EQ(warnings,
              "ZqSolver solver: debris piece 100 of debris refused: its pose, motion or size is not a finite number\n"
              "ZqSolver solver: debris piece 101 of debris refused: its pose, motion or size is not a finite number\n");
    EXPECT_EQ(solver().handedOverCount(), 1u);
    EXPECT_EQ(debrisOut(0)->simulated[2], 1);
    EXPECT_EQ(debrisOut(0)->simulated[0], 0);
}

TEST_F(SolverDebris, ThePublishedCountDoesNotGrowThePool)
{
    KxRigidSource& s = debrisSource("debris", 0);
    readyPiece(s, 0, MVector(), MVector());
    const std::int32_t records = s.pool->count();
    s.debrisData.pieceCount = records + 500;
    frame(1);
    frame(2);
    EXPECT_EQ(s.pool->count(), records);
    EXPECT_EQ(debrisOut(0)->pieceCount, records);
}

} // namespace

namespace {

// The published rotation is that of Maya's transformation matrices: the body's Euler rotation
// rebuilt, times the inverse of the release rotation, read back in x, y, z order.
TEST(DebrisPieceRotation, MatchesMayasTransformationMatrices)
{
    RandomStream random;
    random.seed(11);
    for (int i = 0; i < 200; ++i) {
        const double body[3] = {(random.next() - 0.5) * 6.0, (random.next() - 0.5) * 3.0, (random.next() - 0.5) * 6.0};
        const double release[3] = {(random.next() - 0.5) * 6.0, (random.next() - 0.5) * 3.0,
                                   (random.next() - 0.5) * 6.0};
        MTransformationMatrix r1;
        r1.setRotation(body, MTransformationMatrix::kXYZ);
        r1.setTranslation(MVector(1, 2, 3), MSpace::kTransform);
        Zq::ZqMatrix<float> pose = SolverUnits::toZqMatrix(r1.asMatrix());
        MTransformationMatrix r2;
        r2.setRotation(release, MTransformationMatrix::kXYZ);
        MTransformationMatrix rebuilt;
        const MEulerRotation e = MTransformationMatrix(SolverUnits::toMatrix(pose)).eulerRotation();
        const double angles[3] = {e.x, e.y, e.z};
        rebuilt.setRotation(angles, MTransformationMatrix::kXYZ);
        double expected[3];
        MTransformationMatrix::RotationOrder order = MTransformationMatrix::kXYZ;
        MTransformationMatrix(rebuilt.asMatrix() * r2.asMatrix().inverse()).getRotation(expected, order);
        const MVector got = relativeRotation(pose, release);
        // Equal as rotations: the same matrix from either set of angles.
        const MMatrix a = rotateMatrixXYZ(got);
        const MMatrix b = rotateMatrixXYZ(MVector(expected[0], expected[1], expected[2]));
        EXPECT_TRUE(a.isEquivalent(b, 1e-5)) << i;
        EXPECT_NEAR(got.x, expected[0], 1e-4) << i;
        EXPECT_NEAR(got.y, expected[1], 1e-4) << i;
        EXPECT_NEAR(got.z, expected[2], 1e-4) << i;
    }
}

} // namespace
