// What the building commands take as a name prefix, and what they return when they build
// nothing.
#include "HookFixture.h"

#include <gtest/gtest.h>

namespace {

class CommandNames : public HookScene {
protected:
    void SetUp() override
    {
        HookScene::SetUp();
        ok("nurbsPlane -n plate -ch 0");
        ok("select -r plate");
        ok("quarbhook -newquarb");
        ok("polyCube -n rock1 -ch 0");
        ok("curveOnSurface -n rail -d 1 -uv 0.2 0.5 -uv 0.8 0.5 plate_lyr1_deformShape");
    }
};

TEST_F(CommandNames, ANameTheHostRefusesFailsBeforeAnythingIsBuilt)
{
    struct Case {
        const char* selection;
        const char* command;
    };
    const Case cases[] = {
        {"plate_lyr1", "damagehook -name \"a b\" -slab"},
        {"plate_lyr1", "damagehook -name \"w;delete plate\" -slab"},
        {"rail", "damagehook -name \"q\\\"q\" -sweep \"\""},
        {"rock1", "rbhook -name \"a b\" -glue plate_lyr1"},
        {"rock1", "rbhook -name \"1wall\" -newsolver -glue plate_lyr1"},
        {"rock1", "rbhook -name \"it's\" -glue plate_lyr1"},
    };
    for (const Case& c : cases) {
        ok(std::string("select -r ") + c.selection);
        const std::vector<std::string> before = sceneState();
        errors.clear();
        EXPECT_FALSE(run(c.command).ok) << c.command;
        EXPECT_NE(errors.find("-name"), std::string::npos) << c.command << ": " << errors;
        EXPECT_EQ(stateChanges(before), "") << c.command;
    }
    // A plain name still prefixes what is built.
    ok("select -r plate_lyr1");
    EXPECT_EQ(list("damagehook -name wall_2 -slab"), std::vector<std::string>{"wall_2_slab1"});
}

TEST_F(CommandNames, ACommandThatBuildsNothingReturnsAnEmptyStringArray)
{
    ok("select -cl");
    for (const char* command : {"damagehook -slab", "damagehook -sweep \"\"", "damagehook -defaultsweep 1",
                                "rbhook -glue plate_lyr1"}) {
        EXPECT_EQ(ok(std::string("string $r[] = `") + command + "`; size($r)"), "0") << command;
    }
}

} // namespace
