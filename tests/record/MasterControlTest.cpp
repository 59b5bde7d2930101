// The MasterControl node: the start frame it gives particle shapes and the shutter timing the
// renderer imposes on it and on the playback nodes connected to it.
#include "RecordFixture.h"

namespace {

class MasterControlNode : public RecordScene {
protected:
    void SetUp() override
    {
        RecordScene::SetUp();
        ok("createNode MasterControl -n mc");
        ok("connectAttr time1.outTime mc.Time");
        ok("createNode DebrisEmit -n e");
        ok("connectAttr mc.ShutterTiming e.ShutterTiming");
        ok("getAttr e.ShutterTiming"); // the first refresh of the new network
    }
};

TEST_F(MasterControlNode, RendererFixesTheShutterTiming)
{
    struct Case {
        int renderUsing, set, expected;
    } cases[] = {{0, 2, 0}, {0, 1, 0}, {1, 0, 1}, {1, 2, 1}, {2, 0, 0}, {2, 1, 1}, {2, 2, 2}};
    double t = 2;
    for (const Case& c : cases) {
        ok("setAttr mc.RenderUsing " + std::to_string(c.renderUsing));
        ok("setAttr mc.ShutterTiming " + std::to_string(c.set));
        ok("currentTime " + std::to_string(t++));
        EXPECT_EQ(ok("getAttr mc.ShutterTiming"), std::to_string(c.expected)) << "RenderUsing " << c.renderUsing << " set " << c.set;
        EXPECT_EQ(ok("getAttr e.ShutterTiming"), std::to_string(c.expected)) << "downstream, RenderUsing " << c.renderUsing;
    }
    // A forced value replaces the user's; "Other" afterwards keeps it.
    ok("setAttr mc.RenderUsing 1");
    ok("setAttr mc.ShutterTiming 2");
    ok("currentTime " + std::to_string(t++));
    ok("getAttr mc.ShutterTiming");
    ok("setAttr mc.RenderUsing 2");
    ok("currentTime " + std::to_string(t++));
    EXPECT_EQ(ok("getAttr mc.ShutterTiming"), "1");
}

TEST_F(MasterControlNode, StartFrameIsTheStartTimeInItsOwnUnit)
{
    double frame = 0.0;
    plug("mc.QuarbStartFrame").getValue(frame);
    EXPECT_DOUBLE_EQ(frame, 1.0) << "the default start";
    ok("setAttr mc.QuarbStartTime 12.5");
    plug("mc.QuarbStartFrame").getValue(frame);
    EXPECT_DOUBLE_EQ(frame, 12.5) << "no rounding";
    bool blur = false;
    ok("setAttr mc.MotionBlurFlag 0");
    ok("currentTime 3");
    plug("mc.MotionBlurFlag").getValue(blur);
    EXPECT_FALSE(blur) << "passed through as the user set it";
}

} // namespace
