// A "delete" callback that deletes more nodes through undoable MEL, the way a plug-in tidies up
// after a deletion: what it deletes belongs to the undo entry of the delete that caused it.
#include "MelDagFixture.h"

#include <maya/MConditionMessage.h>

namespace {

bool g_tidying = false;
int g_tidyRuns = 0;
bool g_undoableTidy = true;

// Deletes "follow" once its translateX has lost its source.
void tidyAfterDelete(bool state, void*)
{
    if (state || g_tidying)
        return;
    ++g_tidyRuns;
    g_tidying = true;
    int fed = 1;
    MGlobal::executeCommand("objExists follow", fed);
    if (fed && kx::dg::Graph::instance().findPlug("follow.translateX").isConnected())
        fed = 0;
    else if (fed)
        MGlobal::executeCommand("delete follow", true, g_undoableTidy);
    g_tidying = false;
}

class DeleteCallbackUndo : public MelDag {
protected:
    void SetUp() override
    {
        MelDag::SetUp();
        g_tidyRuns = 0;
        g_undoableTidy = true;
        callback_ = MConditionMessage::addConditionCallback("delete", tidyAfterDelete);
        ok("createNode transform -n lead");
        ok("createNode transform -n follow");
        ok("createNode transform -n watcher");
        ok("setAttr follow.translateY 5");
        ok("connectAttr lead.translateX follow.translateX");
        ok("connectAttr follow.translateY watcher.translateY");
    }
    void TearDown() override
    {
        MMessage::removeCallback(callback_);
        MelDag::TearDown();
    }
    bool exists(const char* name) { return ok(std::string("objExists ") + name) == "1"; }
    bool connected(const std::string& src, const std::string& dst)
    {
        return list("listConnections -s true -d false -p true " + dst) == Names{src};
    }

    MCallbackId callback_ = 0;
};

TEST_F(DeleteCallbackUndo, OneUndoBringsBackTheDeletedNodeAndWhatTheCallbackDeleted)
{
    const size_t entries = host().undoQueue().undoCount();
    ok("delete lead");
    EXPECT_FALSE(exists("lead"));
    EXPECT_FALSE(exists("follow"));
    EXPECT_EQ(host().undoQueue().undoCount(), entries + 1);

    ok("undo");
    ASSERT_TRUE(exists("lead"));
    ASSERT_TRUE(exists("follow"));
    EXPECT_EQ(ok("getAttr follow.translateY"), "5");
    // The link between the two and the tidied node's own links are back.
    EXPECT_TRUE(connected("lead.translateX", "follow.translateX"));
    EXPECT_TRUE(connected("follow.translateY", "watcher.translateY"));

    // Redo replays both deletions without running the callback's clean-up again.
    const int runs = g_tidyRuns;
    ok("redo");
    EXPECT_FALSE(exists("lead"));
    EXPECT_FALSE(exists("follow"));
    EXPECT_EQ(g_tidyRuns, runs);
    ok("undo");
    EXPECT_TRUE(connected("lead.translateX", "follow.translateX"));
}

TEST_F(DeleteCallbackUndo, WhatADeletionWithoutUndoCausesIsNotRecordedEither)
{
    const size_t entries = host().undoQueue().undoCount();
    ASSERT_TRUE(host().run("delete lead", false).ok);
    EXPECT_FALSE(exists("follow"));
    EXPECT_EQ(host().undoQueue().undoCount(), entries);
    // Nor does a delete that is refused.
    fails("delete initialShadingGroup", "default node");
    EXPECT_EQ(host().undoQueue().undoCount(), entries);
}

TEST_F(DeleteCallbackUndo, AnUndoThatCannotRestoreEverythingReportsFailure)
{
    // The callback's deletion is not recorded here: undo brings "lead" back but cannot link it
    // to a "follow" it cannot bring back.
    g_undoableTidy = false;
    ok("delete lead");
    kx::mel::MelRunResult r = run("undo");
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.error.find("could not be undone completely"), std::string::npos) << r.error;
    EXPECT_TRUE(exists("lead"));
    EXPECT_FALSE(exists("follow"));

    // A plug that took another source outside the queue cannot get its old one back either.
    ok("createNode transform -n feeder");
    ok("connectAttr feeder.translateX watcher.translateX");
    ok("delete feeder");
    ASSERT_TRUE(host().run("connectAttr lead.translateX watcher.translateX", false).ok);
    EXPECT_FALSE(run("undo").ok);
    EXPECT_TRUE(exists("feeder"));
    EXPECT_TRUE(connected("lead.translateX", "watcher.translateX"));
}

} // namespace
