// Scenes run on every engine the build carries, with checks that hold whatever the engine does
// inside: how many objects the scene holds, which outputs are published as live, where bodies
// come to rest, and which values are refused before they reach the engine.
#include "SolverFixture.h"

#include "BuildConfig.h"
#include "rigid/solver/EngineLeaves.h"

#include <cmath>
#include <cstdio>
#include <vector>

namespace {

constexpr double kTolerance = 1e-4;

std::vector<int> enginesOfTheBuild()
{
    if (KOLVEX_WITH_PHYSX)
        return {ZqScene::kBullet, ZqScene::kPhysx};
    return {ZqScene::kBullet};
}

std::string engineName(const testing::TestParamInfo<int>& info)
{
    return info.param == ZqScene::kPhysx ? "PhysX" : "Bullet";
}

class SolverOnEachEngine : public SolverScene, public testing::WithParamInterface<int>
{
protected:
    void SetUp() override
    {
        SolverScene::SetUp();
        if (!EngineLeaves::available(GetParam()))
            GTEST_SKIP() << "engine not set up";
        ok("setAttr solver.SolverOption " + std::to_string(GetParam()));
    }
    void freshScene()
    {
        ok("file -f -new");
        SetUp();
    }
    bool physx() const { return GetParam() == ZqScene::kPhysx; }

    int objects() { return solver().scene()->objectCount(); }

    // A static floor collider whose top is at y = 0.
    ZqRigidBodyData& floorBody()
    {
        ZqRigidBodyData& d = externalBody("floor", 0);
        d.valid = true;
        d.bodyId = 900;
        d.enabled = true;
        d.standInOption = 2;
        d.boxDimensions = MFloatVector(20.0f, 0.5f, 20.0f);
        d.geometryMatrix(3, 1) = -0.5;
        d.density = 0.0f;
        d.bounciness = 0.0f;
        return d;
    }

    // A glued box of half size 1, released into free flight at its first evaluation.
    ZqRigidBodyData& releasedBox(const std::string& name, int index, int id)
    {
        ZqRigidBodyData& d = gluedBody(name, index);
        d.valid = true;
        d.bodyId = id;
        d.state = 1;
        d.standInOption = 2;
        d.boxDimensions = MFloatVector(1, 1, 1);
        d.density = 1.0f;
        d.maxLinearVelocity = -1.0f;
        d.maxAngularVelocity = 100.0f;
        return d;
    }

    // Runs the frames, each evaluated once through the output named, and returns what the
    // solver said meanwhile.
    std::string framesPrinting(int first, int last, const std::string& output = "solver.OutDetailInfo[0]")
    {
        warnings.clear();
        std::fflush(stderr);
        testing::internal::CaptureStderr();
        for (int f = first; f <= last; ++f) {
            frame(f);
            MObject data;
            plug(output).getValue(data);
        }
        std::fflush(stderr);
        // A setting's own check may say it on the error stream.
        return testing::internal::GetCapturedStderr() + warnings;
    }
};

TEST_P(SolverOnEachEngine, ADroppedPieceLeavesNothingForOthersToLandOn)
{
    const char* const drops[] = {"its pool started over", "its DebrisSolver gone"};
    for (const char* drop : drops) {
        SCOPED_TRACE(drop);
        freshScene();
        ok("setAttr solver.GravityFlag 1");
        floorBody();
        KxRigidSource& first = debrisSource("first", 0);
        readyPiece(first, 0, MVector(0, 0.5, 0), MVector()).bounciness = 0.0f;
        KxRigidSource& second = debrisSource("second", 1);
        DebrisPiece& falling = readyPiece(second, 0, MVector(0, 3, 0), MVector());
        falling.bounciness = 0.0f;
        falling.ready = 0;
        frame(1);
        debrisOut(0);
        debrisOut(1);
        frame(2);
        debrisOut(0);
        ASSERT_EQ(objects(), 2);

        if (drop == drops[0]) {
            first.pool->resetAll();
        } else {
            first.debrisData.piecePool.reset();
            first.pool.reset();
        }
        frame(3);
        debrisOut(0);
        debrisOut(1);
        EXPECT_EQ(objects(), 1);  // the floor alone

        // A piece falling where the dropped one lay comes to rest on the floor.
        falling.ready = 1;
        for (int f = 4; f <= 72; ++f) {
            frame(f);
            debrisOut(1);
        }
        EXPECT_EQ(objects(), 2);
        const DebrisSolverData* out = debrisOut(1);
        ASSERT_EQ(out->simulated[0], 1);
        EXPECT_NEAR(out->positions[0].y, 0.5, 0.05);
    }
}

TEST_P(SolverOnEachEngine, ABodyWhoseInputGoesLeavesTheScene)
{
    // A shelf whose top is at y = 2 above the floor, first as a collider, then as a glued piece
    // that follows its animation; a piece rests on it until the shelf's input is disconnected.
    for (const bool glued : {false, true}) {
        SCOPED_TRACE(glued ? "glued piece" : "collider");
        freshScene();
        ok("setAttr solver.GravityFlag 1");
        floorBody();
        ZqRigidBodyData& shelf = glued ? gluedBody("shelf", 0) : externalBody("shelf", 1);
        shelf.valid = true;
        shelf.bodyId = 5;
        shelf.enabled = true;
        shelf.collision = true;
        shelf.response = true;
        shelf.standInOption = 2;
        shelf.boxDimensions = MFloatVector(2.0f, 0.5f, 2.0f);
        shelf.geometryMatrix(3, 1) = 1.5;
        shelf.density = glued ? 1.0f : 0.0f;
        shelf.bounciness = 0.0f;
        shelf.maxLinearVelocity = -1.0f;
        KxRigidSource& s = debrisSource("debris", 0);
        readyPiece(s, 0, MVector(0, 2.5, 0), MVector()).bounciness = 0.0f;
        for (int f = 1; f <= 24; ++f) {
            frame(f);
            debrisOut(0);
        }
        EXPECT_NEAR(debrisOut(0)->positions[0].y, 2.5, 0.05);
        ASSERT_EQ(objects(), 3);

        ok(std::string("disconnectAttr shelf.body solver.") + (glued ? "InDetailInfo[0]" : "ExtRigidBodyInfo[1]"));
        for (int f = 25; f <= 72; ++f) {
            frame(f);
            debrisOut(0);
        }
        EXPECT_EQ(objects(), 2);
        EXPECT_NEAR(debrisOut(0)->positions[0].y, 0.5, 0.05);
    }
}

TEST_P(SolverOnEachEngine, ABodyWithoutAnEngineBodyIsNotPublished)
{
    enum Kind { kGlued, kCollider, kPiece };
    struct Case
    {
        const char* name;
        Kind kind;
        bool refused;  // on every engine
        std::string message;
        float height = 1.0f;    // the box's half extent along y
        bool hull = false;      // a debris hull, its box when the hull is refused
        float density = 10.0f;  // the ZqRigidBody node's default (glued boxes and colliders)
        double solverScale = 1.0;
        double y = 2.0;         // where the body is placed
        float width = 1.0f;     // the box's half extent along x
        short standIn = 2;      // a box; 3 a sphere of radius 1
        double scaleY = 1.0;    // the pose's y axis
        bool keepsPose = false; // refused after it was published: its outputs stay as they were
    };
    // A density asks for a weight: a shape without volume, or one whose weight no float holds
    // or is beyond what the engines carry (1e30), cannot have it. Bullet would keep such a body
    // as a collider of no weight and PhysX refuses it: both refuse it. Density 0 asks for none.
    // The messages name the node that feeds the body ("body") and what left it without a weight:
    // the size that gives it no volume, or the density (at the solver's scale) too heavy to carry.
    // Positions and sizes beyond what the engines simulate (1e5 units) are refused alike, named.
    const std::string refused = "ZqSolver solver: body refused: ";
    const std::string beyondFloat = refused + "its GeometryMatrix holds a number beyond what a float holds\n";
    const std::string tooHeavy = refused.substr(0, refused.size() - 2) +
                                 " by the engine: no body could be made of its shape (Density 2e+30)\n";
    const std::string tooHeavyScaled = "ZqSolver solver: body refused by the engine: no body could be made of its "
                                       "shape (Density 1e+19 at SolverScale 10000)\n";
    const std::string flatRefused = "ZqSolver solver: body refused by the engine: no body could be made of its shape "
                                    "(StandInBoxDimY 0)\n";
    const std::string pieceRefused =
        "ZqSolver solver: debris piece 100 of debris refused by the engine: no body could be made of its shape\n";
    const std::string beyondReach = " is beyond the 100000 units the engines simulate\n";
    const Case cases[] = {
        {"glued box placed beyond the float range", kGlued, true, beyondFloat, 1.0f, false, 10.0f, 1.0, 1e39},
        {"collider placed beyond the float range", kCollider, true, beyondFloat, 1.0f, false, 10.0f, 1.0, 1e39},
        {"glued box without volume", kGlued, true, flatRefused, 0.0f},
        {"collider without volume", kCollider, true, flatRefused, 0.0f},
        {"collider without volume or density", kCollider, false, "", 0.0f, false, 0.0f},
        {"debris box without volume", kPiece, true, pieceRefused, 0.0f},
        // Lengths that fit a float but a weight that does not.
        {"glued box at SolverScale 1e4", kGlued, true, tooHeavyScaled, 1.0f, false, 1e19f, 1e4},
        {"debris box at SolverScale 1e4", kPiece, true, pieceRefused, 1.0f, false, 1e19f, 1e4},
        // Half extents 1: Bullet weighs the product of the half extents, PhysX the whole box.
        {"glued box heavier than the engines carry", kGlued, true, tooHeavy, 1.0f, false, 2e30f},
        {"glued box as heavy as the engines carry", kGlued, false, "", 1.0f, false, 1e9f},
        // Within what the engines carry, but Bullet's turning of a body that heavy (its inertia
        // cubed) is no number: the body leaves the simulation before anything takes its motion.
        {"glued box whose motion the engine cannot work out", kGlued, true,
         refused + "the engine gave it a pose or motion that is not a finite number; it keeps its last pose\n", 1.0f,
         false, 1e29f, 1.0, 2.0, 1.0f, 2, 1.0, true},
        {"debris hull heavier than the engines carry", kPiece, true, pieceRefused, 1.0f, true, 2e30f},
        // A sphere of radius 1 weighs 4.19 times its density.
        {"glued sphere heavier than the engines carry", kGlued, true, tooHeavy, 1.0f, false, 2e30f, 1.0, 2.0, 1.0f,
         3},
        // Beyond what the engines simulate: too large, too far, or scaled to nothing.
        {"glued box larger than the engines simulate", kGlued, true, refused + "its StandInBoxDimX 1e+06" + beyondReach,
         1.0f, false, 10.0f, 1.0, 2.0, 1e6f},
        {"collider larger than the engines simulate", kCollider, true,
         refused + "its StandInBoxDimX 2.14748e+09" + beyondReach, 1.0f, false, 10.0f, 1.0, 2.0, 2147483648.0f},
        {"glued box as large as the engines simulate", kGlued, false, "", 1.0f, false, 1e-10f, 1.0, 2.0, 1e5f},
        {"glued box placed beyond what the engines simulate", kGlued, true,
         refused + "its GeometryMatrix 1e+09" + beyondReach, 1.0f, false, 10.0f, 1.0, 1e9},
        {"glued box placed beyond them at SolverScale 100", kGlued, true,
         refused + "its GeometryMatrix 2000 is beyond the 100000 units the engines simulate at SolverScale 100\n",
         1.0f, false, 10.0f, 100.0, 2000.0},
        {"glued box scaled to nothing", kGlued, true,
         refused + "its GeometryMatrix has no volume: it is scaled to 0 along some axis\n", 1.0f, false, 10.0f, 1.0,
         2.0, 1.0f, 2, 0.0},
        {"debris box placed beyond what the engines simulate", kPiece, true,
         "ZqSolver solver: debris piece 100 of debris refused: its position or size" + beyondReach, 1.0f, false,
         10.0f, 1.0, 1e9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        freshScene();
        ok("setAttr solver.SolverScale " + std::to_string(c.solverScale));
        if (c.kind == kPiece) {
            KxRigidSource& s = debrisSource("debris", 0);
            DebrisPiece& piece = readyPiece(s, 0, MVector(0, c.y, 0), MVector());
            piece.halfExtents = MFloatVector(c.width, c.height, 1.0f);
            piece.density = c.density;
            if (c.hull)
                pyramidMesh(piece, 0);
        } else {
            ZqRigidBodyData& d = c.kind == kGlued ? releasedBox("body", 0, 7) : externalBody("body", 0);
            if (c.kind == kCollider) {
                // Something downstream pulls the solver, as a glued piece's output would.
                ok("createNode kxRigidSource -n sink");
                ok("connectAttr solver.OutDetailInfo[0] sink.inBody");
                d.valid = true;
                d.bodyId = 7;
                d.standInOption = 2;
            }
            d.density = c.density;
            d.boxDimensions = MFloatVector(c.width, c.height, 1.0f);
            d.standInOption = c.standIn;
            d.sphereRadius = 1.0f;
            d.geometryMatrix(3, 1) = c.y;
            d.geometryMatrix(1, 1) = c.scaleY;
        }
        // Said once, however many evaluations follow.
        const std::string printed =
            framesPrinting(1, 4, c.kind == kPiece ? "solver.DebrisEmitInfo[0]" : "solver.OutDetailInfo[0]");
        EXPECT_EQ(printed, c.message);
        EXPECT_EQ(objects(), c.refused ? 0 : 1);
        if (c.kind == kGlued) {
            EXPECT_EQ(solver().bodies()[0].valid, !c.refused);
            const ZqRigidBodyData* out = bodyOut(0);
            EXPECT_EQ(out->valid, !c.refused || c.keepsPose);
            if (!c.refused) {
                EXPECT_NEAR(out->outTranslation.y, 2.0, kTolerance);
            }
            if (out->valid) {
                EXPECT_TRUE(std::isfinite(out->outTranslation.y) && std::isfinite(out->outRotation.x));
                for (const MFloatVector& v : {out->outVelocity, out->outAngularVelocity, out->outMomentum,
                                              out->outAngularMomentum})
                    EXPECT_TRUE(std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z));
            }
        } else if (c.kind == kCollider) {
            EXPECT_EQ(solver().externalBodies()[0].valid, !c.refused);
        } else {
            const DebrisSolverData* out = debrisOut(0);
            ASSERT_EQ(out->pieceCount, 1);
            EXPECT_EQ(out->simulated[0], c.refused ? 0 : 1);
            EXPECT_EQ(solver().handedOverCount(), c.refused ? 0u : 1u);
        }
    }
}

TEST_P(SolverOnEachEngine, ValuesTheEngineCannotHoldAreRefusedWithOneMessage)
{
    struct Case
    {
        const char* mel;
        const char* message;
        bool pushed;  // the field still pushes the body along +x
    };
    const Case cases[] = {
        {"setAttr solver.SolverScale 1e39",
         "ZqSolver solver: SolverScale 1e+39 refused (outside 2.941176471e-39 to 3.4e+38); using 1\n", true},
        {"setAttr solver.GravityFlag 1; setAttr solver.Gravity 0 -1e39 0",
         "ZqSolver solver: Gravity1 -inf refused (not a finite number); using 0\n", true},
        {"setAttr wind.magnitude 1e300",
         "ZqSolver solver: field forces from zf refused: they are not finite numbers the engine can hold\n", false},
        {"setAttr wind.magnitude 1e39",
         "ZqSolver solver: field forces from zf refused: they are not finite numbers the engine can hold\n", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mel);
        freshScene();
        // One released box that a uniform field pushes along +x through a ZqField.
        ok("createNode ZqRigidBody -n rb");
        ok("connectAttr time1.outTime rb.Time");
        MObject rbData;
        plug("rb.RigidBodyInfo").getValue(rbData);
        releasedBox("box", 0, plug("rb.RigidBodyID").asInt()).geometryMatrix(3, 0) = 3.0;
        ok("createNode ZqField -n zf");
        ok("connectAttr time1.outTime zf.Time");
        ok("connectAttr rb.RigidBodyID zf.InRigidBodyIDs[0]");
        ok("connectAttr zf.OutRigidBodyIDs solver.FieldRigidBodyIDs[0]");
        ok("connectAttr solver.FieldOutputData[0] zf.FieldData");
        ok("connectAttr zf.FieldForce solver.FieldInputData[0]");
        ok("uniform -n wind -m 5 -dx 1 -dy 0 -dz 0 -att 0");
        ok("connectAttr zf.FieldData wind.inputData[0]");
        ok("connectAttr wind.outputForce[0] zf.FieldForce");
        ok(c.mel);

        EXPECT_EQ(framesPrinting(1, 8), c.message);
        const ZqRigidBodyData* out = bodyOut(0);
        ASSERT_TRUE(out && out->valid);
        EXPECT_TRUE(std::isfinite(out->outTranslation.x) && std::isfinite(out->outTranslation.y));
        EXPECT_NEAR(out->outTranslation.y, 0.0, kTolerance);  // no gravity reached the scene
        if (c.pushed)
            EXPECT_GT(out->outTranslation.x, 3.0 + 0.01);
        else
            EXPECT_NEAR(out->outTranslation.x, 3.0, kTolerance);
    }
}

TEST_P(SolverOnEachEngine, EachFieldLinkPushesOnlyItsOwnBodies)
{
    // Link 0 selects body A but its field gives no force (the field has no input for it); link 1
    // selects body B and pushes it along +x.
    for (const char* rb : {"rbA", "rbB"}) {
        ok(std::string("createNode ZqRigidBody -n ") + rb);
        ok(std::string("connectAttr time1.outTime ") + rb + ".Time");
        MObject data;
        plug(std::string(rb) + ".RigidBodyInfo").getValue(data);
    }
    releasedBox("a", 0, plug("rbA.RigidBodyID").asInt());
    releasedBox("b", 1, plug("rbB.RigidBodyID").asInt()).geometryMatrix(3, 2) = 10.0;
    ok("uniform -n wind -m 5 -dx 1 -dy 0 -dz 0 -att 0");
    for (int link : {0, 1}) {
        const std::string zf = "zf" + std::to_string(link);
        const std::string n = std::to_string(link);
        ok("createNode ZqField -n " + zf);
        ok("connectAttr time1.outTime " + zf + ".Time");
        ok("connectAttr " + std::string(link == 0 ? "rbA" : "rbB") + ".RigidBodyID " + zf + ".InRigidBodyIDs[0]");
        ok("connectAttr " + zf + ".OutRigidBodyIDs solver.FieldRigidBodyIDs[" + n + "]");
        ok("connectAttr solver.FieldOutputData[" + n + "] " + zf + ".FieldData");
        ok("connectAttr " + zf + ".FieldForce solver.FieldInputData[" + n + "]");
        if (link == 1)
            ok("connectAttr " + zf + ".FieldData wind.inputData[" + n + "]");
        ok("connectAttr wind.outputForce[" + n + "] " + zf + ".FieldForce");
    }
    for (int f = 1; f <= 8; ++f) {
        frame(f);
        bodyOut(0);
        bodyOut(1);
    }
    EXPECT_NEAR(bodyOut(0)->outTranslation.x, 0.0, kTolerance);
    EXPECT_GT(bodyOut(1)->outTranslation.x, 0.01);
}

TEST_P(SolverOnEachEngine, CollidersAreMovedToTheirAnimationEveryEvaluation)
{
    ZqRigidBodyData& d = floorBody();
    d.geometryMatrix(3, 0) = 2.0;
    frame(1);
    bodyOut(0);
    // Something else moves the collider (a constraint that released it, say); its animation
    // did not change, and the next evaluation puts it back.
    ZqActor& actor = *solver().externalBodies()[0].actor;
    Zq::ZqMatrix<float> elsewhere;
    elsewhere.at(3, 0) = 7.0f;
    actor.setGlobalPose(elsewhere);
    frame(2);
    bodyOut(0);
    const Zq::ZqMatrix<float> pose = actor.getGlobalPose();
    EXPECT_NEAR(pose.at(3, 0), 2.0, kTolerance);
    EXPECT_NEAR(pose.at(3, 1), -0.5, kTolerance);
}

INSTANTIATE_TEST_SUITE_P(Engines, SolverOnEachEngine, testing::ValuesIn(enginesOfTheBuild()), engineName);

} // namespace
