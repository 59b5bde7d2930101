// When the solver resets, how far each evaluation steps, and what it publishes while blocked.
#include "SolverFixture.h"

namespace {

constexpr double kTolerance = 1e-4;

class SolverEvaluation : public SolverScene
{
protected:
    // One box piece moving 1 unit per frame along x at 24 frames per second.
    void movingPiece()
    {
        KxRigidSource& s = debrisSource("debris", 0);
        readyPiece(s, 0, MVector(0, 0, 0), MVector(24, 0, 0));
    }
    double pieceX()
    {
        const DebrisSolverData* out = debrisOut(0);
        EXPECT_TRUE(out && out->pieceCount == 1);
        return out && out->pieceCount == 1 ? out->positions[0].x : -1e9;
    }
};

TEST_F(SolverEvaluation, FirstEvaluationResetsAtAnyFrameAndTheNextStepsOneFrame)
{
    movingPiece();
    frame(50);
    // The reset evaluation publishes an empty object and hands the ready piece over at its end.
    EXPECT_EQ(debrisOut(0)->pieceCount, 0);
    EXPECT_FALSE(solver().resetPending());
    ASSERT_NE(solver().scene(), nullptr);
    EXPECT_EQ(solver().handedOverCount(), 1u);
    frame(51);
    EXPECT_NEAR(pieceX(), 1.0, kTolerance);
    EXPECT_EQ(debrisOut(0)->simulated[0], 1);
}

TEST_F(SolverEvaluation, StartFrameResetsAndStepsNothing)
{
    ZqRigidBodyData& glued = gluedBody("glue", 0);
    glued.valid = true;
    glued.bodyId = 1;
    glued.standInOption = 2;
    glued.boxDimensions = MFloatVector(1, 1, 1);
    glued.geometryMatrix(3, 0) = 5.0;
    movingPiece();
    for (int f = 1; f <= 5; ++f)
        frame(f);
    EXPECT_NEAR(pieceX(), 4.0, kTolerance);
    frame(1);
    EXPECT_EQ(debrisOut(0)->pieceCount, 0);
    const ZqRigidBodyData* out = bodyOut(0);
    ASSERT_TRUE(out && out->valid);
    EXPECT_NEAR(out->outTranslation.x, 5.0, kTolerance);
    // The piece starts again from its hand-over pose in the new scene.
    frame(2);
    EXPECT_NEAR(pieceX(), 1.0, kTolerance);
}

TEST_F(SolverEvaluation, SubFrameStartResetsOnlyAtThatExactTime)
{
    ok("playbackOptions -ast 1.5");
    movingPiece();
    // A reset evaluation publishes no piece; any other lists the one piece.
    for (double t : {1.5, 2.5, 2.0, 3.0, 1.0, 1.5}) {
        frame(t);
        EXPECT_EQ(debrisOut(0)->pieceCount, t == 1.5 ? 0 : 1) << t;
    }
}

TEST_F(SolverEvaluation, SteppingBackMovesNothingAndTheNextFrameStepsOne)
{
    movingPiece();
    for (int f = 1; f <= 20; ++f)
        frame(f);
    EXPECT_NEAR(pieceX(), 19.0, kTolerance);
    frame(10);
    EXPECT_NEAR(pieceX(), 19.0, kTolerance);
    frame(11);
    EXPECT_NEAR(pieceX(), 20.0, kTolerance);
}

TEST_F(SolverEvaluation, BlockFlagEmptiesTheOutputsAndFreezesTheScene)
{
    ok("setAttr solver.MaxSubSteps 20");
    ZqRigidBodyData& glued = gluedBody("glue", 0);
    glued.valid = true;
    glued.standInOption = 2;
    glued.boxDimensions = MFloatVector(1, 1, 1);
    glued.geometryMatrix(3, 1) = 50.0;
    movingPiece();
    for (int f = 1; f <= 5; ++f)
        frame(f);
    const ZqScene* scene = solver().scene();
    ok("setAttr solver.BlockFlag 1");
    for (int f : {6, 7, 1, 8}) {
        SCOPED_TRACE(f);
        frame(f);
        const DebrisSolverData* debris = debrisOut(0);
        const ZqRigidBodyData* body = bodyOut(0);
        ASSERT_TRUE(debris && body);
        EXPECT_FALSE(debris->active);
        EXPECT_EQ(debris->pieceCount, 0);
        EXPECT_FALSE(body->valid);
    }
    // Not even the start frame reset the blocked solver.
    EXPECT_EQ(solver().scene(), scene);
    EXPECT_EQ(solver().handedOverCount(), 1u);
    ok("setAttr solver.BlockFlag 0");
    frame(10);
    // One step over everything since frame 5.
    EXPECT_NEAR(pieceX(), 9.0, kTolerance);
    EXPECT_TRUE(bodyOut(0)->valid);
}

TEST_F(SolverEvaluation, PullingBothOutputsStepsOncePerFrame)
{
    ZqRigidBodyData& glued = gluedBody("glue", 0);
    glued.valid = true;
    glued.standInOption = 2;
    glued.boxDimensions = MFloatVector(1, 1, 1);
    glued.geometryMatrix(3, 1) = 50.0;
    movingPiece();
    for (int f = 1; f <= 4; ++f) {
        frame(f);
        bodyOut(0);
        debrisOut(0);
        bodyOut(0);
    }
    EXPECT_NEAR(pieceX(), 3.0, kTolerance);
}

TEST_F(SolverEvaluation, SubStepCountIsNotCutTo16Bits)
{
    // 32768 read as a 16-bit value would be negative, and no sub-step would run.
    ok("setAttr solver.MaxSubSteps 32768");
    movingPiece();
    frame(1);
    frame(2);
    EXPECT_NEAR(pieceX(), 1.0, kTolerance);
}

} // namespace
