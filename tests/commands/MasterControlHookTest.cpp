// mchook: one clock for every playback node, wiring only inputs that are still free.
#include "HookFixture.h"

#include <gtest/gtest.h>

namespace {

class MasterControlHook : public HookScene {};

TEST_F(MasterControlHook, AnEmptySceneGetsAClockOnTheSceneTime)
{
    ok("mchook");
    EXPECT_EQ(ofType("MasterControl"), std::vector<std::string>{"MasterControl"});
    EXPECT_EQ(source("MasterControl.Time"), "time1.outTime");
    EXPECT_TRUE(list("listConnections -s 0 -d 1 MasterControl").empty());
}

TEST_F(MasterControlHook, FeedsPlaybackNodesAndASecondRunOnlyFreeInputs)
{
    ok("createNode DebrisEmit -n de");
    ok("createNode GlueObject -n glue");
    ok("particle -n pt -p 0 0 0");
    ok("connectDynamic -em de pt");
    // An input the user wired stays with its source.
    ok("createNode transform -n user; addAttr -ln stretch -at double user");
    ok("connectAttr user.stretch de.TimeStretch");
    ok("mchook");

    EXPECT_EQ(source("de.PlayBackStart"), "MasterControl.QuarbStartTime");
    EXPECT_EQ(source("de.TimeStretch"), "user.stretch");
    EXPECT_EQ(source("de.MotionBlurFlag"), "MasterControl.MotionBlurFlag");
    EXPECT_EQ(source("de.ShutterTiming"), "MasterControl.ShutterTiming");
    EXPECT_EQ(source("glue.PlayBackStart"), "MasterControl.QuarbStartTime");
    EXPECT_EQ(source("glue.TimeStretch"), "MasterControl.QuarbTimeStretch");
    // Particles of a debris emitter keep their own start frame.
    EXPECT_EQ(source("ptShape.startFrame"), "");

    ok("createNode DebrisEmit -n later");
    ok("mchook");
    EXPECT_EQ(ofType("MasterControl"), (std::vector<std::string>{"MasterControl", "MasterControl1"}));
    EXPECT_EQ(source("MasterControl1.Time"), "time1.outTime");
    EXPECT_EQ(source("de.PlayBackStart"), "MasterControl.QuarbStartTime");
    EXPECT_EQ(source("glue.TimeStretch"), "MasterControl.QuarbTimeStretch");
    EXPECT_EQ(source("later.PlayBackStart"), "MasterControl1.QuarbStartTime");
    EXPECT_EQ(source("later.TimeStretch"), "MasterControl1.QuarbTimeStretch");
    EXPECT_EQ(source("later.ShutterTiming"), "MasterControl1.ShutterTiming");

    ok("undo");
    EXPECT_FALSE(exists("MasterControl1"));
    EXPECT_EQ(source("later.PlayBackStart"), "");
    ok("redo");
    EXPECT_EQ(source("later.PlayBackStart"), "MasterControl1.QuarbStartTime");
}

TEST_F(MasterControlHook, DamageEmittersHandTheStartFrameToTheirParticlesOnly)
{
    ok("createNode DamageEmit -n burst");
    ok("createNode DamageObject -n dent");
    ok("createNode DebrisEmit -n de");
    ok("particle -n sparks -p 0 0 0");
    ok("particle -n keyed -p 0 0 0");
    ok("particle -n dust -p 0 0 0");
    ok("connectDynamic -em burst sparks keyed");
    ok("connectDynamic -em de dust");
    ok("createNode transform -n user; addAttr -ln frame -at double user");
    ok("connectAttr user.frame keyedShape.startFrame");
    ok("mchook");

    for (const char* node : {"burst", "dent"}) {
        SCOPED_TRACE(node);
        const std::string n = node;
        EXPECT_EQ(source(n + ".PlayBackStart"), "MasterControl.QuarbStartTime");
        EXPECT_EQ(source(n + ".TimeStretch"), "MasterControl.QuarbTimeStretch");
        EXPECT_EQ(source(n + ".MotionBlurFlag"), "MasterControl.MotionBlurFlag");
        EXPECT_EQ(source(n + ".ShutterTiming"), "MasterControl.ShutterTiming");
    }
    EXPECT_EQ(source("sparksShape.startFrame"), "MasterControl.QuarbStartFrame");
    EXPECT_EQ(source("keyedShape.startFrame"), "user.frame");
    EXPECT_EQ(source("dustShape.startFrame"), "");
}

} // namespace
