// setKeyframe and keyframe -q over the animation curve nodes.
#include "MelFixture.h"

#include <cmath>

using AnimCommands = MelFixture;

TEST_F(AnimCommands, KeysMakeOneCurvePerPlugAndDriveIt)
{
    ok("createNode transform -n box");
    // The result is the number of keys set. The two calls reach the same plug by different
    // spellings, -at with the long name and a plug path with the short one, and must share one
    // curve.
    EXPECT_EQ(ok("setKeyframe -at translateX -t 1 -v 0 -itt linear -ott linear box").asInt(), 1);
    EXPECT_EQ(ok("setKeyframe -t 11 -v 10 -itt linear -ott linear box.tx").asInt(), 1);
    EXPECT_EQ(ok("nodeType box_translateX").asString(), "animCurveTL");
    EXPECT_EQ(ok("keyframe -q -kc box.translateX").asInt(), 2);
    EXPECT_EQ(numbers("keyframe -q -tc -at tx box"), (std::vector<double>{1, 11}));
    EXPECT_EQ(numbers("keyframe -q -vc box.tx"), (std::vector<double>{0, 10}));

    ok("currentTime 6");
    // Five tenths of the way from time 1 to time 11: 0 + (6 - 1) / (11 - 1) * 10 = 5.
    EXPECT_NEAR(ok("getAttr box.tx").asFloat(), 5.0, 1e-9) << "linear between the keys";
    ok("currentTime 20");
    EXPECT_NEAR(ok("getAttr box.tx").asFloat(), 10.0, 1e-9) << "held after the last key";

    // A key at an existing time replaces it; the curve keeps its keys in time order.
    ok("setKeyframe -at tx -t 11 -v 4 box; setKeyframe -at tx -t 5 -v 2 box");
    EXPECT_EQ(numbers("keyframe -q -tc box.tx"), (std::vector<double>{1, 5, 11}));
    EXPECT_EQ(numbers("keyframe -q -vc box.tx"), (std::vector<double>{0, 2, 4}));
    // A node without -at: every animated plug.
    ok("setKeyframe -at ty -t 1 -v 3 -at tz box");
    // Three keys on tx plus one each on ty and tz, since a repeated -at keys several attributes in
    // one call.
    EXPECT_EQ(ok("keyframe -q -kc box").asInt(), 5);
}

TEST_F(AnimCommands, ValuesAndTimesAreInUiUnits)
{
    ok("createNode transform -n box; currentUnit -l m -a deg -t pal");
    // With these units the values mean 2 metres and 90 degrees, and time 25 is one second, as pal
    // runs at 25 frames a second.
    ok("setKeyframe -at tx -t 25 -v 2 box; setKeyframe -at rx -t 25 -v 90 box; setKeyframe -at v -t 25 -v 0 box");
    EXPECT_EQ(ok("nodeType box_rotateX").asString(), "animCurveTA");
    EXPECT_EQ(ok("nodeType box_visibility").asString(), "animCurveTU");
    ok("currentTime 25");
    EXPECT_NEAR(ok("getAttr box.rx").asFloat(), 90.0, 1e-9);
    EXPECT_EQ(numbers("keyframe -q -vc box.tx"), (std::vector<double>{2}));
    EXPECT_EQ(numbers("keyframe -q -tc box.tx"), (std::vector<double>{25}));
    // Switching units must change how the stored key reads, not the key itself: 2 m becomes 200 cm
    // and frame 25 becomes frame 24. Both are measured after the switch.
    ok("currentUnit -l cm -t film");
    EXPECT_NEAR(ok("getAttr box.tx").asFloat(), 200.0, 1e-9) << "stored in centimetres";
    EXPECT_NEAR(numbers("keyframe -q -tc box.tx")[0], 24.0, 1e-9) << "one second is 24 film frames";
}

TEST_F(AnimCommands, MissingTimeAndValueComeFromTheScene)
{
    ok("createNode transform -n box; setAttr box.ty 7; currentTime 3");
    // With neither -t nor -v, the key takes the current time, 3, and the plug's present value, 7.
    ok("setKeyframe box.ty");
    EXPECT_EQ(numbers("keyframe -q -tc box.ty"), (std::vector<double>{3}));
    EXPECT_EQ(numbers("keyframe -q -vc box.ty"), (std::vector<double>{7}));
    EXPECT_EQ(ok("keyframe -q -kc box.tz").asInt(), 0) << "an unanimated plug has no keys";
}

TEST_F(AnimCommands, UndoTakesBackKeysAndCurves)
{
    ok("createNode transform -n box");
    ok("setKeyframe -at tx -t 1 -v 1 box");
    ok("setKeyframe -at tx -t 2 -v 2 box");
    // This replaces the key at time 1, so undoing it has to bring back the old value 1 and not
    // just remove a key.
    ok("setKeyframe -at tx -t 1 -v 5 box");
    ok("undo");
    EXPECT_EQ(numbers("keyframe -q -vc box.tx"), (std::vector<double>{1, 2})) << "the replaced key is back";
    ok("undo");
    EXPECT_EQ(numbers("keyframe -q -vc box.tx"), (std::vector<double>{1}));
    ok("redo");
    EXPECT_EQ(numbers("keyframe -q -vc box.tx"), (std::vector<double>{1, 2}));
    // The first undo removes the key at 2, the second the very first key. That first setKeyframe
    // also made the curve node, so the node must go with it.
    ok("undo; undo");
    EXPECT_EQ(ok("objExists box_translateX").asInt(), 0);
    EXPECT_EQ(ok("keyframe -q -kc box.tx").asInt(), 0);
}

TEST_F(AnimCommands, BadInputFailsWithAMessage)
{
    ok("createNode transform -n box; createNode transform -n other");
    fails("setKeyframe -at tx -itt wobbly box", "not a tangent type");
    fails("setKeyframe -at noSuch box", "no attribute matches");
    fails("setKeyframe -at tx nobody", "no object matches");
    fails("setKeyframe box", "give an attribute");
    fails("setKeyframe -at tx", "name the objects");
    ok("setAttr -l true box.tz");
    fails("setKeyframe box.tz", "locked");
    // An incoming connection from a plain attribute leaves no curve to add keys to, so setKeyframe
    // must refuse rather than break the connection.
    ok("connectAttr other.tx box.ty");
    fails("setKeyframe box.ty", "driven by something other than a curve");
    fails("keyframe -kc box.tx", "only -q");
    fails("keyframe -q -kc -tc box.tx", "one of");
    // The refused calls above must leave nothing behind: box.tx still has no keys.
    EXPECT_EQ(ok("keyframe -q -kc box.tx").asInt(), 0);
}
