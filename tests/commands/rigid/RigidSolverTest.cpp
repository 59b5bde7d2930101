// rbhook's frame and the current solver: flag handling, which solver is current, and undo.
#include "RigidFixture.h"

#include "commands/SceneLookup.h"
#include "commands/ZqRigidHook.h"

#include <maya/MArgList.h>

#include <gtest/gtest.h>

namespace {

using Strings = std::vector<std::string>;

class RigidSolver : public RigidScene {};

TEST_F(RigidSolver, NewSolverIsNamedTemplatedLockedTimedAndCurrent)
{
    ok("rbhook -newsolver");
    EXPECT_EQ(ofType("ZqSolver"), Strings{"ZqSolver1"});
    // The command makes a transform and a shape with different names: ZqSolv1 above, ZqSolver1
    // below. The global and the flag belong to the shape.
    EXPECT_EQ(list("ls -l ZqSolver1"), Strings{"|ZqSolv1|ZqSolver1"});
    EXPECT_EQ(source("ZqSolver1.Time"), "time1.outTime");
    EXPECT_EQ(ok("getAttr ZqSolver1.template"), "1");
    for (const char* channel : {"translate", "rotate", "scale"})
        EXPECT_EQ(ok(std::string("getAttr -l ZqSolv1.") + channel), "1") << channel;
    EXPECT_EQ(global(), "ZqSolver1");
    EXPECT_EQ(flagged(), Strings{"ZqSolver1"});

    ok("rbhook -new");
    EXPECT_EQ(ofType("ZqSolver"), (Strings{"ZqSolver1", "ZqSolver2"}));
    // Exactly one solver may carry the flag, so making the second has to clear the first one's.
    EXPECT_EQ(flagged(), Strings{"ZqSolver2"});
    EXPECT_EQ(global(), "ZqSolver2");

    // Undo takes the solver away and gives the first its flag and the global back; redo makes
    // the second current again.
    ok("undo");
    EXPECT_EQ(ofType("ZqSolver"), Strings{"ZqSolver1"});
    EXPECT_EQ(flagged(), Strings{"ZqSolver1"});
    EXPECT_EQ(global(), "ZqSolver1");
    ok("redo");
    EXPECT_EQ(flagged(), Strings{"ZqSolver2"});
    EXPECT_EQ(global(), "ZqSolver2");
}

TEST_F(RigidSolver, CurrentSolverFollowsTheGlobalThenTheFlagsThenTheLastSolver)
{
    // One scene with two solvers, sA before sB. The count tells a lookup that picked one of them
    // (2) from one that had to make another (3).
    struct Case {
        const char* name;
        const char* global;
        const char* flaggedBefore; // "" for none
        const char* expected;
        size_t solvers;
    };
    const Case cases[] = {
        {"nothing flagged, empty global: last in scene order", "", "", "sB", 2},
        {"a flagged solver wins over the scan's last", "", "sA", "sA", 2},
        {"the global wins over another solver's flag", "sB", "sA", "sB", 2},
        {"a global naming a node that is gone falls back to the scan", "merged9", "sA", "sA", 2},
        {"a global naming a node of another type gives a new solver", "time1", "sA", "ZqSolver1", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ok("file -f -new");
        ok("createNode ZqSolver -n sA");
        ok("createNode ZqSolver -n sB");
        setGlobal(c.global);
        // An empty name leaves both solvers without the flag.
        if (*c.flaggedBefore) ok(std::string("setAttr ") + c.flaggedBefore + ".CurrentSolverFlag 1");
        // The flag serves here to make the hook settle on a current solver. Whatever it picks must
        // end up in both places: with sB in the global and sA flagged, sA has to lose its flag.
        ok("rbhook -ext");
        EXPECT_EQ(ofType("ZqSolver").size(), c.solvers);
        EXPECT_EQ(flagged(), Strings{c.expected});
        EXPECT_EQ(global(), c.expected);
    }
}

TEST_F(RigidSolver, SetSolverTakesOnlySolverShapesAndStoresTheNodesOwnName)
{
    ok("rbhook -new");
    ok("rbhook -new");
    // A name of something else, or of nothing, is said and fails: catch sees it.
    for (const char* name : {"ZqSolv1", "nothing", "ZqSolver1\\\"; delete -all; \\\""}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(stdoutOfRefused(std::string("rbhook -setsolver \"") + name + "\""), "");
        // rfind with position 0 can match at the very start only, so the message has to begin with
        // this text.
        EXPECT_EQ(errors.rfind("rbhook: Solver Not Found: ", 0), 0u) << errors;
        EXPECT_NE(errors.find("ZqSolver"), std::string::npos) << errors;
        EXPECT_EQ(flagged(), Strings{"ZqSolver2"});
        EXPECT_EQ(global(), "ZqSolver2");
    }
    // The failure must reach MEL as an error for catch to return 1; a printed message alone would
    // give 0.
    EXPECT_EQ(ok("catch(`rbhook -setsolver nothing`)"), "1");
    // The full path is accepted as input, but the global receives the node's own name without the
    // path.
    ok("rbhook -setsolver \"|ZqSolv1|ZqSolver1\"");
    EXPECT_EQ(flagged(), Strings{"ZqSolver1"});
    EXPECT_EQ(global(), "ZqSolver1");
    EXPECT_EQ(ofType("ZqSolver").size(), 2u);
}

// The flags run in their fixed order: the new solver is made first, then the named one chosen.
TEST_F(RigidSolver, NewSolverThenSetSolverLeavesTheNamedOneCurrent)
{
    ok("rbhook -newsolver");
    ok("rbhook -newsolver -setsolver ZqSolver1");
    EXPECT_EQ(ofType("ZqSolver"), (Strings{"ZqSolver1", "ZqSolver2"}));
    EXPECT_EQ(flagged(), Strings{"ZqSolver1"});
    EXPECT_EQ(global(), "ZqSolver1");
}

// Looking the current solver up echoes its name, as a line of its own.
TEST_F(RigidSolver, TheLookupEchoEndsItsLine)
{
    ok("rbhook -newsolver");
    // Drops what making the solver printed, so that the two lookups alone are compared.
    printed.clear();
    ok("rbhook -attachsolver");
    ok("rbhook -attachsolver");
    EXPECT_EQ(printed, "ZqSolver1\nZqSolver1\n");
    EXPECT_EQ(flagged(), Strings{"ZqSolver1"});
}

TEST_F(RigidSolver, ResetExcludesBlockAndTheGlueFlags)
{
    // Two bodies, because the reset has to reach both of them and not just the first one found.
    ok("createNode ZqRigidBody -n b1");
    ok("createNode ZqRigidBody -n b2");
    ok("createNode ZqSolver -n s");
    // With both flags given, -reset wins and the solver stays unblocked, in its own flag as well
    // as in Maya's nodeState.
    ok("rbhook -reset true -block true");
    EXPECT_EQ(ok("getAttr b1.ResetFlag"), "1");
    EXPECT_EQ(ok("getAttr b2.ResetFlag"), "1");
    EXPECT_EQ(ok("getAttr s.BlockFlag"), "0");
    EXPECT_EQ(ok("getAttr s.nodeState"), "0");
    ok("rbhook -reset false");
    EXPECT_EQ(ok("getAttr b1.ResetFlag"), "0");
    // Without -reset, -block runs.
    ok("rbhook -block true");
    EXPECT_EQ(ok("getAttr s.BlockFlag"), "1");
    ok("rbhook -block false");
    EXPECT_EQ(ok("getAttr s.BlockFlag"), "0");
}

TEST_F(RigidSolver, ObjectListThatDoesNotReadIsReportedAndTheOtherFlagsStillRun)
{
    // The argument list is built by hand and handed straight to doIt. One Arg is reused for all
    // entries, so its kind stays Flag until it is changed for the last one.
    MArgList args;
    MArgList::Arg a;
    a.kind = MArgList::Kind::Flag;
    a.text = "-new";
    args.append(a);
    a.text = "-aos";
    args.append(a);
    a.text = "-rst";
    args.append(a);
    a.kind = MArgList::Kind::String;
    a.text = "notABoolean";
    args.append(a);
    ZqRigidHook hook;
    ::testing::internal::CaptureStdout();
    // The unreadable list is reported on stdout without failing the command, and the solver asked
    // for by -new is still made.
    EXPECT_TRUE(hook.doIt(args));
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "ERROR: Could not parse object list \n");
    EXPECT_EQ(ofType("ZqSolver"), Strings{"ZqSolver1"});
}

TEST_F(RigidSolver, SolverDownstreamIsFoundThroughGlueSolvers)
{
    ok("createNode ZqRigidBody -n body");
    ok("createNode GlueSolver -n glue");
    ok("createNode ZqSolver -n solver");
    ok("createNode ZqRigidBody -n alone");
    // The path to find has two steps: body to glue on element 0, then glue to solver. The node
    // alone has no connection at all.
    ok("connectAttr body.RigidBodyInfo glue.InDetailInfo[0]");
    ok("connectAttr glue.OutDetailInfo[0] solver.InDetailInfo[0]");
    // A cycle between two glue solvers must not keep the walk going.
    ok("createNode GlueSolver -n glue2");
    // Closes a loop beside the real path: glue element 1 feeds glue2, which feeds element 1 of
    // glue again.
    ok("connectAttr glue.OutDetailInfo[1] glue2.InDetailInfo[0]");
    ok("connectAttr glue2.OutDetailInfo[0] glue.InDetailInfo[1]");
    MObject body, alone;
    ASSERT_TRUE(kx::commands::resolveNode("body", body));
    ASSERT_TRUE(kx::commands::resolveNode("alone", alone));
    EXPECT_EQ(kx::commands::nameOf(ZqRigidHook::findSolverDownstream(body)), MString("solver"));
    // With no solver downstream the result is a null object, which callers have to test for.
    EXPECT_TRUE(ZqRigidHook::findSolverDownstream(alone).isNull());
}

} // namespace
