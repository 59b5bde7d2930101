// Handing debris solvers and glued pieces to the current solver, all at once or by name.
#include "RigidFixture.h"

#include <gtest/gtest.h>

namespace {

using Strings = std::vector<std::string>;

class RigidAttach : public RigidScene {
protected:
    // A debris solver whose baked pieces feed an emitter.
    void debris(const std::string& name)
    {
        ok("createNode DebrisSolver -n " + name);
        ok("createNode DebrisEmit -n " + name + "Emit");
        ok("connectAttr " + name + ".BakeInfo " + name + "Emit.BakeInfo");
    }
    // A glue solver with pieces at the given elements, each driving a glue object, with a
    // rigid body feeding the element.
    void glue(const std::string& name, std::initializer_list<int> elements)
    {
        ok("createNode GlueSolver -n " + name);
        for (int k : elements) {
            const std::string piece = name + "Obj" + std::to_string(k), body = name + "Body" + std::to_string(k);
            const std::string e = "[" + std::to_string(k) + "]";
            ok("createNode GlueObject -n " + piece);
            ok("createNode ZqRigidBody -n " + body);
            ok("connectAttr " + name + ".OutTranslate" + e + " " + piece + ".InTranslate");
            ok("connectAttr " + body + ".RigidBodyInfo " + name + ".InDetailInfo" + e);
        }
    }
};

TEST_F(RigidAttach, EverythingFreeGoesToTheLowestFreeElementsInScanOrderOnce)
{
    debris("d1");
    debris("d2");
    glue("g", {0, 1, 4});
    ok("rbhook -new");
    // A gap at 0 is filled first, a taken element is passed over.
    debris("taken");
    ok("connectAttr taken.DebrisSolverInfo ZqSolver1.DebrisNodeInfo[1]");
    ok("createNode ZqRigidBody -n extra");
    ok("connectAttr extra.RigidBodyInfo ZqSolver1.InDetailInfo[1]");

    ok("rbhook -attachsolver");
    EXPECT_EQ(source("ZqSolver1.DebrisNodeInfo[0]"), "d1.DebrisSolverInfo");
    EXPECT_EQ(source("d1Emit.DebrisSolverInfo"), "ZqSolver1.DebrisEmitInfo[0]");
    EXPECT_EQ(source("ZqSolver1.DebrisNodeInfo[2]"), "d2.DebrisSolverInfo");
    EXPECT_EQ(source("d2Emit.DebrisSolverInfo"), "ZqSolver1.DebrisEmitInfo[2]");
    const char* const pieces[][2] = {{"g.OutDetailInfo[0]", "0"}, {"g.OutDetailInfo[1]", "2"}, {"g.OutDetailInfo[4]", "3"}};
    for (const auto& p : pieces) {
        SCOPED_TRACE(p[0]);
        EXPECT_EQ(source(std::string("ZqSolver1.InDetailInfo[") + p[1] + "]"), p[0]);
    }
    EXPECT_EQ(source("gObj0.InDetailInfo"), "ZqSolver1.OutDetailInfo[0]");
    EXPECT_EQ(source("gObj4.InDetailInfo"), "ZqSolver1.OutDetailInfo[3]");

    const std::string before = ok("listConnections -c 1 -p 1 ZqSolver1");
    ok("rbhook -as");
    EXPECT_EQ(ok("listConnections -c 1 -p 1 ZqSolver1"), before);

    // Undo takes the connections back.
    ok("undo");
    ok("undo");
    EXPECT_EQ(source("ZqSolver1.DebrisNodeInfo[0]"), "");
    EXPECT_EQ(source("ZqSolver1.InDetailInfo[0]"), "");
}

TEST_F(RigidAttach, AttachingLeavesEveryNodeRunningAndOtherSolversAttachmentsAlone)
{
    debris("d1");
    debris("d2");
    ok("createNode ZqSolver -n other");
    ok("connectAttr d2.DebrisSolverInfo other.DebrisNodeInfo[0]");
    ok("setAttr d1Emit.ActiveFlag 0");
    ok("setAttr d2.BlockFlag 1");
    ok("rbhook -new -as");
    EXPECT_EQ(source("ZqSolver1.DebrisNodeInfo[0]"), "d1.DebrisSolverInfo");
    EXPECT_EQ(source("other.DebrisNodeInfo[0]"), "d2.DebrisSolverInfo");
    EXPECT_EQ(source("ZqSolver1.DebrisNodeInfo[1]"), "");
    EXPECT_EQ(ok("getAttr d1Emit.ActiveFlag"), "1");
    EXPECT_EQ(ok("getAttr d2.BlockFlag"), "0");
    EXPECT_EQ(ok("getAttr d2.nodeState"), "0");
}

TEST_F(RigidAttach, NamedObjectsAttachWhatTheyLeadToAndReportTheRest)
{
    debris("d1");
    ok("createNode DebrisSolver -n bare");
    glue("g", {0, 1});
    ok("createNode ZqRigidBody -n loose");
    ok("polyCube -n cube");
    ok("rbhook -new");

    // What is left out gets one warning naming the solver; nothing goes to standard output.
    struct Case {
        const char* names;
        const char* warned;
    };
    const Case cases[] = {
        // A debris solver named twice (once through its emitter, upstream) is attached once.
        {"d1 d1Emit", ""},
        {"d1", "rbhook: d1 already connected to Solver ZqSolver1"},
        {"gBody1", ""},
        {"gBody1", "rbhook: gBody1 already connected to Solver ZqSolver1"},
        {"bare", "rbhook: bare missing bake node: it is not attached to ZqSolver1"},
        {"loose", "rbhook: loose not connected to ZqGlueSolverNode: it is not attached to ZqSolver1"},
        {"cube", "rbhook: cube has no GlueSolverNode or DebrisNode: nothing of it is attached to ZqSolver1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.names);
        messages.clear();
        EXPECT_EQ(stdoutOf(std::string("rbhook -aos ") + c.names), "");
        EXPECT_EQ(messages, *c.warned ? std::string(c.warned) + "\n" : "");
    }
    // A name that names nothing fails, before anything is attached.
    EXPECT_EQ(stdoutOfRefused("rbhook -aos d1 ghost"), "");
    EXPECT_EQ(errors.rfind("rbhook: -attachObjectToSolver: ghost Not Found: no node has that name\n", 0), 0u) << errors;
    EXPECT_EQ(source("ZqSolver1.DebrisNodeInfo[0]"), "d1.DebrisSolverInfo");
    EXPECT_EQ(source("ZqSolver1.DebrisNodeInfo[1]"), "");
    EXPECT_EQ(source("ZqSolver1.InDetailInfo[0]"), "g.OutDetailInfo[1]");
    EXPECT_EQ(source("gObj1.InDetailInfo"), "ZqSolver1.OutDetailInfo[0]");
    EXPECT_EQ(source("g.OutDetailInfo[0]"), "");
}

TEST_F(RigidAttach, EmptyObjectListStillFindsTheSolverAndThawsTheScene)
{
    debris("d1");
    ok("setAttr d1Emit.ActiveFlag 0");
    ok("rbhook -aos");
    EXPECT_EQ(ofType("ZqSolver"), Strings{"ZqSolver1"});
    EXPECT_EQ(ok("getAttr d1Emit.ActiveFlag"), "1");
    EXPECT_EQ(source("ZqSolver1.DebrisNodeInfo[0]"), "");
}

} // namespace
