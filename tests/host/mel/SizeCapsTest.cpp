// Geometry sizes past the documented caps are refused with a message before anything is built,
// from the creation commands and from their history nodes alike.
#include "MelSceneFixture.h"

TEST_F(MelScene, CreationCommandsRefuseSizesPastTheirCaps)
{
    const struct {
        const char* command;
        const char* message;
    } cases[] = {
        {"circle -s 100001", "circle: -s must be from 1 to 100000"},
        {"circle -s 1e12", "needs an integer"},
        {"nurbsPlane -u 2147483647 -v 2147483647", "nurbsPlane: -u must be from 1 to 1000"},
        {"nurbsPlane -v 1001", "nurbsPlane: -v must be from 1 to 1000"},
        {"nurbsPlane -d 8", "nurbsPlane: -d must be from 1 to 7"},
        {"polyPlane -sx 2001", "polyPlane: -sx must be from 1 to 2000"},
        {"polyPlane -sy -1e20", "needs an integer"},
        {"polyPlane -sy -7", "polyPlane: -sy must be from 1 to 2000"},
        {"polyCube -sz 501", "polyCube: -sz must be from 1 to 500"},
        {"curve -d 8 -p 0 0 0 -p 1 0 0", "curve: -d must be from 1 to 7"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        fails(c.command, c.message);
    }
    EXPECT_EQ(list("ls -type transform"), Names{}) << "nothing was made";
    // The caps themselves are allowed.
    EXPECT_EQ(list("polyPlane -sx 2000 -sy 1 -ch 0")[0], "pPlane1");
    EXPECT_EQ(list("circle -s 100000")[0], "nurbsCircle1");
}

TEST_F(MelScene, HistoryNodesRefuseSizesPastTheCaps)
{
    ok("polyPlane -n grid; circle -n ring; nurbsPlane -n sheet; polyCube -n box");
    const struct {
        const char* set;
        const char* read;
    } cases[] = {
        {"setAttr polyPlane1.subdivisionsWidth 1000000000", "getAttr gridShape.outMesh"},
        {"setAttr makeNurbCircle1.sections 2147483647", "getAttr ringShape.local"},
        {"setAttr makeNurbPlane1.patchesV 100000", "getAttr sheetShape.local"},
        {"setAttr polyCube1.subdivisionsDepth 100000", "getAttr boxShape.outMesh"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.set);
        ok(c.set);
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(ok(std::string("catch(`") + c.read + "`)"), "1");
        const std::string message = ::testing::internal::GetCapturedStderr();
        EXPECT_NE((message + errors).find("past the largest"), std::string::npos) << message << errors;
    }
}

TEST_F(MelScene, FluidResolutionIsClampedToItsCap)
{
    ok("createNode fluidShape -n smoke; setAttr smoke.resolutionW 100000; setAttr smoke.resolutionH 2147483647");
    EXPECT_EQ(ok("getAttr smoke.resolutionW"), "256");
    EXPECT_EQ(ok("getAttr smoke.resolutionH"), "256");
}
