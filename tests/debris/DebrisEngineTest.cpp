// The DebrisSolver's engine, driven through its node with the particle arrays fed by hand: what
// a record's pieces become (particles, springs, bake entries, counts), how pieces follow their
// particles, and how rigid pieces are handed to the rigid-body solver's pool.
#include "DebrisFixture.h"

#include "debris/ZqDebris.h"
#include "debris/ZqDebrisNode.h"
#include "debris/ZqParticle.h"
#include "foundation/DebrisPiece.h"
#include "foundation/DebrisSolverData.h"

#include <maya/MDoubleArray.h>
#include <maya/MEulerRotation.h>
#include <maya/MQuaternion.h>

#include <cmath>

namespace {

class DebrisEngine : public DebrisScene {
protected:
    void SetUp() override
    {
        DebrisScene::SetUp();
        source = makeSolver(false);
        node = pxOf<ZqDebrisNode>("solver1");
        feed({}, {}, {});
    }
    const ZqDebris& engine() const { return node->debrisEngine(); }
    // What the particle shape would hand the solver this frame.
    void feed(std::initializer_list<MVector> positions, std::initializer_list<MVector> velocities,
              std::initializer_list<double> events)
    {
        MVectorArray p, v;
        MDoubleArray e;
        for (const MVector& x : positions)
            p.append(x);
        for (const MVector& x : velocities)
            v.append(x);
        for (double x : events)
            e.append(x);
        setVectors("solver1.ParticlePos", p);
        setVectors("solver1.ParticleVel", v);
        setDoubles("solver1.ParticleEvent", e);
    }
    // One evaluation at frame f.
    void at(double f)
    {
        frame(f);
        MObject data;
        plug("solver1.BakeInfo").getValue(data);
    }
    MVector bakeRotation(unsigned piece) const
    {
        const MFloatVector r = engine().bake.rotations[piece];
        return MVector(r.x, r.y, r.z);
    }
    TestSource* source = nullptr;
    ZqDebrisNode* node = nullptr;
};

TEST_F(DebrisEngine, RodsGetTwoParticlesAndASpringEachAfterTheParticlesBefore)
{
    PieceSpec single;
    single.kind = 1;
    single.position = MVector(5, 5, 5);
    source->script[2] = record({single});
    source->script[3] = record({rod({0, 0, 0}, {2, 0, 0}), rod({0, 1, 0}, {0, 1, 3}), rod({1, 1, 1}, {1, 5, 1})});
    at(1);
    at(2);
    EXPECT_EQ(engine().particleCount, 1);
    at(3);
    EXPECT_EQ(engine().particleCount, 7);
    EXPECT_EQ(engine().pieceCount, 4);
    const ZqParticle& springs = *engine().particles;
    ASSERT_EQ(springs.springFirst.length(), 3u);
    const int expected[3][2] = {{1, 2}, {3, 4}, {5, 6}};
    const double rest[3] = {2.0, 3.0, 4.0};
    for (unsigned k = 0; k < 3; ++k) {
        EXPECT_EQ(springs.springFirst[k], expected[k][0]);
        EXPECT_EQ(springs.springSecond[k], expected[k][1]);
        EXPECT_DOUBLE_EQ(springs.restLengths[k], rest[k]);
    }
}

TEST_F(DebrisEngine, CountsPrimaryAndSecondaryPiecesAndBakesNewPiecesAtRest)
{
    std::vector<PieceSpec> pieces;
    for (int type : {0, 1, 0, 2}) {
        PieceSpec p = rod({0, 0, 0}, {1, 0, 0});
        p.debrisType = type;
        p.position = MVector(type, 7, 0);
        pieces.push_back(p);
    }
    source->script[5] = record(pieces);
    at(1);
    at(5);
    EXPECT_EQ(engine().primaryCount, 2);
    EXPECT_EQ(engine().secondaryCount, 2);
    const BakeData& bake = engine().bake;
    ASSERT_EQ(bake.pieceCount, 4);
    for (unsigned a = 0; a < 4; ++a) {
        EXPECT_EQ(bake.pieceIds[a], static_cast<int>(a));
        EXPECT_EQ(bake.debrisTypes[a], pieces[a].debrisType);
        EXPECT_EQ(bakeRotation(a), MVector(0, 0, 0));
        EXPECT_EQ(bake.eventCounts[a], 0);
        EXPECT_DOUBLE_EQ(bake.birthTimes[a], 4.0) << "current time minus the animation start";
        EXPECT_EQ(bake.positions[a], MFloatVector(pieces[a].position));
        EXPECT_EQ(bake.pointCounts[a], 4);
        EXPECT_FLOAT_EQ(bake.centreU[a], 0.25f);
    }
    // Mesh runs follow one another, indices local to their piece.
    EXPECT_EQ(bake.points.length(), 16u);
    EXPECT_EQ(bake.polygonConnects.length(), 16u);
    EXPECT_EQ(bake.polygonConnects[12], 0);
    EXPECT_EQ(bake.uvIds.length(), 16u);
    EXPECT_EQ(bake.uvFaceCounts.length(), 4u);
    EXPECT_EQ(plug("solver1.NumPrimaryDebris").asInt(), 2);
    EXPECT_EQ(plug("solver1.NumSecondaryDebris").asInt(), 2);
}

TEST_F(DebrisEngine, RodFollowsItsParticlesAndKeepsItsRotationWhileTheyKeepTheirDirection)
{
    source->script[2] = record({rod({0, 0, 0}, {2, 0, 0})});
    at(1);
    at(2);
    EXPECT_DOUBLE_EQ(engine().frameStep, 1.0);
    for (int f = 3; f <= 5; ++f) {
        const double y = f - 2.0;
        feed({MVector(0, y, 1), MVector(2, y, 1)}, {MVector(), MVector()}, {0, 0});
        at(f);
        EXPECT_TRUE(bakeRotation(0).isEquivalent(MVector(0, 0, 0), 1e-9)) << "frame " << f;
        EXPECT_EQ(engine().bake.positions[0], MFloatVector(1.0f, static_cast<float>(y), 1.0f));
    }
    // A quarter turn about z turns the rod's Euler rotation by a quarter turn.
    feed({MVector(1, 2, 1), MVector(1, 4, 1)}, {MVector(), MVector()}, {0, 0});
    at(6);
    EXPECT_TRUE(bakeRotation(0).isEquivalent(MVector(0, 0, M_PI / 2), 1e-6));
    EXPECT_EQ(engine().bake.positions[0], MFloatVector(1.0f, 3.0f, 1.0f));
}

TEST_F(DebrisEngine, UpdateAtTheSameTimeHasAZeroStepAndAUnitInverse)
{
    at(1);
    at(4);
    EXPECT_DOUBLE_EQ(engine().frameStep, 3.0);
    EXPECT_DOUBLE_EQ(engine().inverseStep, 1.0 / 3.0);
    // A new Time value at the same frame evaluates again.
    ok("setAttr solver1.BlockFlag 0");
    ok("disconnectAttr time1.outTime solver1.Time");
    ok("setAttr solver1.Time 4");
    MObject data;
    plug("solver1.BakeInfo").getValue(data);
    EXPECT_DOUBLE_EQ(engine().frameStep, 0.0);
    EXPECT_DOUBLE_EQ(engine().inverseStep, 1.0);
}

TEST_F(DebrisEngine, SingleParticlePieceAnswersOneEventPerUpdate)
{
    PieceSpec p;
    p.kind = 1;
    p.spin = MVector(0, 0, 0.1);
    source->script[2] = record({p});
    at(1);
    at(2);
    feed({MVector(1, 0, 0)}, {MVector()}, {3});
    for (int f = 3; f <= 6; ++f) {
        at(f);
        EXPECT_EQ(engine().bake.eventCounts[0], std::min(f - 2, 3)) << "frame " << f;
        EXPECT_NEAR(bakeRotation(0).z, 0.1 * (f - 2), 1e-6) << "the spin adds up";
    }
}

TEST_F(DebrisEngine, SpinSlowsWithItsParticleOnceAlignedAndStaysWhenReleasedAtRest)
{
    struct Case {
        double launchSpeed, particleSpeed, expectedSpin;
    };
    for (const Case& c : {Case{10.0, 5.0, 0.05}, Case{10.0, 20.0, 0.1}, Case{0.0, 5.0, 0.1}}) {
        SetUp();
        PieceSpec p;
        p.kind = 1;
        p.velocity = MVector(c.launchSpeed, 0, 0);
        p.spin = MVector(0.1, 0, 0); // about the piece's axis: the axis stays along x
        source->script[2] = record({p});
        at(1);
        at(2);
        feed({MVector(1, 0, 0)}, {MVector(c.particleSpeed, 0, 0)}, {1});
        at(3);
        // Rising as it goes: only the level part of its travel turns the piece, and that lies
        // along the axis.
        feed({MVector(2, 1, 0)}, {MVector(c.particleSpeed, 0, 0)}, {2});
        at(4);
        const double x = bakeRotation(0).x;
        EXPECT_TRUE(std::isfinite(x));
        EXPECT_NEAR(x, 0.1 + c.expectedSpin, 1e-6) << "launch " << c.launchSpeed << ", now " << c.particleSpeed;
    }
}

TEST_F(DebrisEngine, PiecesWhoseParticlesAreNotThereYetWait)
{
    PieceSpec single;
    single.kind = 1;
    single.position = MVector(3, 3, 3);
    source->script[2] = record({rod({0, 0, 0}, {2, 0, 0}), single});
    at(1);
    at(2);
    // Only the rod's first particle has arrived: neither piece moves, nothing is read out of range.
    feed({MVector(9, 9, 9)}, {MVector()}, {0});
    at(3);
    EXPECT_EQ(engine().bake.positions[0], MFloatVector(1, 0, 0));
    EXPECT_EQ(engine().bake.positions[1], MFloatVector(3, 3, 3));
    feed({MVector(0, 1, 0), MVector(2, 1, 0), MVector(4, 4, 4)}, {MVector(), MVector(), MVector()}, {0, 0, 0});
    at(4);
    EXPECT_EQ(engine().bake.positions[0], MFloatVector(1, 1, 0));
    EXPECT_EQ(engine().bake.positions[1], MFloatVector(4, 4, 4));
}

TEST_F(DebrisEngine, IncompleteRecordIsReadUpToItsFirstBadPiece)
{
    DebrisData bad = record({rod({0, 0, 0}, {1, 0, 0}), rod({0, 0, 0}, {0, 0, 1})});
    bad.endPositions.setLength(3); // the second rod lost an end
    bad.endVelocities.setLength(3);
    source->script[2] = bad;
    at(1);
    at(2);
    EXPECT_EQ(engine().pieceCount, 1);
    EXPECT_EQ(engine().particleCount, 2);
    EXPECT_EQ(engine().bake.pieceCount, 1);
}

class RigidHandOff : public DebrisEngine {
protected:
    void SetUp() override
    {
        DebrisEngine::SetUp();
        ok("setAttr solver1.SolverOption 1");
    }
    DebrisSolverData* info() { return dataOn<DebrisSolverData>("solver1.DebrisSolverInfo"); }
};

TEST_F(RigidHandOff, PieceBecomesReadyOnceItsDelayHasPassed)
{
    // Updates `step` frames apart: the delay counts frames, not updates, and the velocity is per
    // second whatever the step.
    struct Case {
        int delay, step;
    };
    for (const Case c : {Case{0, 1}, Case{2, 1}, Case{2, 2}}) {
        SetUp();
        const int delay = c.delay;
        PieceSpec p = rod({0, 0, 0}, {2, 0, 0});
        p.rigid = 1;
        source->script[2] = record({p}, MMatrix(), delay);
        at(1);
        at(2);
        ASSERT_NE(info(), nullptr);
        ASSERT_EQ(info()->pieceCount, 1);
        std::shared_ptr<DebrisPiecePool> pool = info()->pool();
        ASSERT_TRUE(pool);
        const DebrisPiece* r = pool->get(0);
        EXPECT_EQ(r->solverDelay, delay);
        EXPECT_EQ(r->pointCount, 4);
        EXPECT_EQ(r->ready, delay == 0 ? 1 : 0) << "delay " << delay << " at the hand-off";
        int readyAt = 0; // the first update whose frames passed exceed the delay
        for (int update = 1; update <= 3; ++update) {
            feed({MVector(0, update, 0), MVector(2, update, 0)}, {MVector(), MVector()}, {0, 0});
            at(2 + c.step * update);
            if (readyAt == 0 && update * c.step > delay)
                readyAt = update;
            EXPECT_EQ(r->ready, delay == 0 || readyAt != 0 ? 1 : 0)
                << "delay " << delay << ", step " << c.step << ", update " << update;
        }
        if (delay == 2) {
            // While it waited, the record followed the piece (rising one unit an update), with its
            // velocity per second; once ready it is left alone.
            EXPECT_TRUE(r->position.isEquivalent(MVector(1, readyAt, 0), 1e-6)) << "step " << c.step;
            EXPECT_TRUE(r->linearVelocity.isEquivalent(MVector(0, 24.0 / c.step, 0), 1e-6)) << "step " << c.step;
        }
    }
}

// A rod handed to the rigid-body solver turns by its rule's own arithmetic on the single-precision
// angles of its bake, to the bit: the body it seeds would make any difference grow. A rod beside
// it that stays with its particles goes on from its rotation unrounded, within rounding of it.
TEST_F(RigidHandOff, ARodThatSeedsABodyTurnsByItsRuleToTheBit)
{
    PieceSpec body = rod({0, 0, 0}, {2, 0, 0});
    body.rigid = 1;
    body.spin = MVector(0.3, -0.2, 0.1);
    PieceSpec free = rod({0, 1, 0}, {2, 1, 0});
    source->script[2] = record({body, free}, MMatrix(), 5);
    at(1);
    at(2);
    MFloatVector rule[2];
    MVector last[2] = {MVector(2, 0, 0), MVector(2, 0, 0)};
    for (int f = 3; f <= 12; ++f) {
        const double t = 0.45 * (f - 2);
        const MVector ends[4] = {MVector(0, 0, 0), MVector(2 * std::cos(t), 2 * std::sin(t), 0.4 * t),
                                 MVector(0, 1, 0), MVector(2 * std::cos(-t), 1 + std::sin(t), 2 * std::sin(t))};
        for (int k = 0; k < 2; ++k) {
            const MVector dir = ends[2 * k + 1] - ends[2 * k];
            const MVector cur(rule[k].x, rule[k].y, rule[k].z);
            const MEulerRotation current(cur, MEulerRotation::kXYZ);
            MEulerRotation r = current * MQuaternion(last[k], dir, 1.0);
            if (cur.x != 0.0 || cur.y != 0.0 || cur.z != 0.0)
                r = r.closestSolution(current);
            rule[k] = MFloatVector(r.asVector());
            last[k] = dir;
        }
        feed({ends[0], ends[1], ends[2], ends[3]}, {MVector(), MVector(), MVector(), MVector()}, {0, 0, 0, 0});
        at(f);
        EXPECT_EQ(engine().bake.rotations[0], rule[0]) << "the body's rod at frame " << f;
        for (unsigned c = 0; c < 3; ++c)
            EXPECT_NEAR(engine().bake.rotations[1][c], rule[1][c], 1e-5) << "the free rod at frame " << f;
    }
    EXPECT_GT(MVector(rule[0].x, rule[0].y, rule[0].z).length(), 0.5) << "the rods turned";
}

TEST_F(RigidHandOff, NonRigidPiecesFillNoRecordButCount)
{
    source->script[2] = record({rod({0, 0, 0}, {1, 0, 0}), rod({0, 0, 0}, {0, 1, 0})});
    PieceSpec rigid = rod({0, 0, 0}, {0, 0, 1});
    rigid.rigid = 1;
    source->script[3] = record({rigid});
    at(1);
    at(2);
    EXPECT_TRUE(info()->active);
    EXPECT_EQ(info()->pieceCount, 0);
    EXPECT_EQ(engine().handOffCursor, 2);
    at(3);
    EXPECT_EQ(info()->pieceCount, 1);
    EXPECT_EQ(info()->pool()->get(0)->pieceIndex, 2) << "its number among every piece read";
}

TEST_F(RigidHandOff, SolverOptionTakesEffectAtTheNextStartFrame)
{
    ok("setAttr solver1.SolverOption 0");
    PieceSpec rigid = rod({0, 0, 0}, {0, 0, 1});
    rigid.rigid = 1;
    source->script[2] = record({rigid});
    source->script[3] = record({rigid});
    at(1);
    ok("setAttr solver1.SolverOption 1");
    at(2);
    at(3);
    EXPECT_EQ(info()->pieceCount, 0);
    EXPECT_FALSE(info()->active);
    at(1);
    at(2);
    EXPECT_EQ(info()->pieceCount, 1);
}

} // namespace
