// rbmerge: every solver's attachments folded into the first solver.
#include "RigidFixture.h"

#include <gtest/gtest.h>

namespace {

using Strings = std::vector<std::string>;

std::string at(int i) { return "[" + std::to_string(i) + "]"; }

// Nodes are wired as the set-up commands wire them, so that the clean-up that follows the
// deletion of the merged solvers finds none of them orphaned.
class RigidMerge : public RigidScene {
protected:
    void debris(const std::string& name, const std::string& solver, int i)
    {
        ok("createNode DebrisSolver -n " + name);
        ok("createNode DebrisEmit -n " + name + "Emit");
        ok("connectAttr " + name + ".BakeInfo " + name + "Emit.BakeInfo");
        ok("connectAttr " + name + ".DebrisSolverInfo " + solver + ".DebrisNodeInfo" + at(i));
        ok("connectAttr " + solver + ".DebrisEmitInfo" + at(i) + " " + name + "Emit.DebrisSolverInfo");
    }
    // A glued piece at element x of the glue solver and element i of the solver.
    void piece(const std::string& name, const std::string& glue, int x, const std::string& solver, int i)
    {
        if (!exists(glue)) ok("createNode GlueSolver -n " + glue);
        ok("createNode ZqRigidBody -n " + name + "Body");
        ok("polyCube -n " + name + "Rock");
        ok("connectAttr " + name + "Rock.matrix " + name + "Body.GeometryMatrix");
        ok("createNode GlueObject -n " + name);
        ok("connectAttr " + name + "Body.RigidBodyInfo " + glue + ".InDetailInfo" + at(x));
        ok("connectAttr " + glue + ".OutDetailInfo" + at(x) + " " + solver + ".InDetailInfo" + at(i));
        ok("connectAttr " + solver + ".OutDetailInfo" + at(i) + " " + name + ".InDetailInfo");
        ok("connectAttr " + glue + ".OutTranslate" + at(x) + " " + name + ".InTranslate");
        ok("connectAttr " + glue + ".OutRotate" + at(x) + " " + name + ".InRotate");
    }
    void bridge(const std::string& name, const std::string& solver, int i)
    {
        ok("createNode ZqField -n " + name);
        ok("connectAttr " + solver + ".FieldOutputData" + at(i) + " " + name + ".FieldData");
        ok("connectAttr " + name + ".OutRigidBodyIDs " + solver + ".FieldRigidBodyIDs" + at(i));
        ok("connectAttr " + name + ".FieldForce " + solver + ".FieldInputData" + at(i));
    }
    // The piece's links all sit at element g of the glue solver and of the kept solver.
    void expectPieceAt(const std::string& name, const std::string& glue, int g)
    {
        SCOPED_TRACE(name);
        EXPECT_EQ(source(glue + ".InDetailInfo" + at(g)), name + "Body.RigidBodyInfo");
        EXPECT_EQ(source("sA.InDetailInfo" + at(g)), glue + ".OutDetailInfo" + at(g));
        EXPECT_EQ(source(name + ".InDetailInfo"), "sA.OutDetailInfo" + at(g));
        EXPECT_EQ(source(name + ".InTranslate"), glue + ".OutTranslate" + at(g));
        EXPECT_EQ(source(name + ".InRotate"), glue + ".OutRotate" + at(g));
    }
};

TEST_F(RigidMerge, ThreeSolversFoldIntoTheFirstAtFreeElements)
{
    for (const char* s : {"sA", "sB", "sC"}) ok(std::string("createNode ZqSolver -n ") + s);
    debris("d0", "sA", 0);
    piece("p0", "gk", 0, "sA", 0);
    bridge("f0", "sA", 0);
    debris("d1", "sB", 0);
    piece("p1", "g", 0, "sB", 0);
    piece("p2", "g", 1, "sB", 1);
    bridge("f1", "sB", 0);
    ok("polyCube -n wall");
    ok("select -r wall");
    ok("rbhook -setsolver sB -external");
    ok("connectAttr time1.outTime sB.Time");
    debris("d2", "sC", 2);
    // This piece sits at a different element on its glue solver than on its solver.
    piece("p3", "g", 3, "sC", 0);
    ok("setAttr d0.BlockFlag 1");

    ok("rbmerge");
    EXPECT_EQ(ofType("ZqSolver"), Strings{"sA"});
    // Debris continues after the kept solver's highest element.
    EXPECT_EQ(source("sA.DebrisNodeInfo[0]"), "d0.DebrisSolverInfo");
    EXPECT_EQ(source("sA.DebrisNodeInfo[1]"), "d1.DebrisSolverInfo");
    EXPECT_EQ(source("d1Emit.DebrisSolverInfo"), "sA.DebrisEmitInfo[1]");
    EXPECT_EQ(source("sA.DebrisNodeInfo[2]"), "d2.DebrisSolverInfo");
    EXPECT_EQ(source("d2Emit.DebrisSolverInfo"), "sA.DebrisEmitInfo[2]");
    // Glue continues after the highest element of any solver, skipping elements the glue
    // solver still uses: p2 cannot take 3, where p3 sits on g.
    expectPieceAt("p0", "gk", 0);
    expectPieceAt("p1", "g", 2);
    expectPieceAt("p2", "g", 4);
    expectPieceAt("p3", "g", 5);
    EXPECT_EQ(source("g.InDetailInfo[0]"), "");
    EXPECT_EQ(source("g.InDetailInfo[1]"), "");
    EXPECT_EQ(source("g.InDetailInfo[3]"), "");
    // Bridges take the kept solver's free field elements; colliders stay colliders.
    EXPECT_EQ(source("sA.FieldInputData[0]"), "f0.FieldForce");
    EXPECT_EQ(source("sA.FieldInputData[1]"), "f1.FieldForce");
    EXPECT_EQ(source("sA.FieldRigidBodyIDs[1]"), "f1.OutRigidBodyIDs");
    EXPECT_EQ(source("f1.FieldData"), "sA.FieldOutputData[1]");
    const Strings bodies = list("listConnections -s 1 -d 0 -p 1 sA.ExtRigidBodyInfo[0]");
    ASSERT_EQ(bodies.size(), 1u);
    EXPECT_EQ(source(bodies[0].substr(0, bodies[0].find('.')) + ".GeometryMatrix"), "wall.worldMatrix[0]");
    // The merged solver was current: the kept one takes over, flag and global alike.
    EXPECT_EQ(flagged(), Strings{"sA"});
    EXPECT_EQ(global(), "sA");
    // Every plug-in node runs again, also one that was blocked before.
    EXPECT_EQ(ok("getAttr d0.BlockFlag"), "0");
}

TEST_F(RigidMerge, FewerThanTwoSolversLeaveTheSceneAlone)
{
    ok("createNode DebrisSolver -n d");
    ok("setAttr d.BlockFlag 1");
    ok("rbmerge");
    ok("createNode ZqSolver -n only");
    ok("rbmerge");
    EXPECT_EQ(ofType("ZqSolver"), Strings{"only"});
    EXPECT_EQ(ok("getAttr d.BlockFlag"), "1");
    EXPECT_TRUE(flagged().empty());
}

} // namespace
