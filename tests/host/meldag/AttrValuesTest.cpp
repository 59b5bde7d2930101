// setAttr and getAttr on attributes of several values and on data, in the forms MEL writes.
#include "MelDagFixture.h"

TEST_F(MelDag, NumericCompoundsTakeAndGiveTheirValues)
{
    ok("createNode transform -n t");
    ok("setAttr t.translate 1 2 3");
    EXPECT_EQ(list("getAttr t.translate"), (Names{"1", "2", "3"}));
    ok("setAttr -type double3 t.s 4 5 6");
    EXPECT_EQ(list("getAttr t.scale"), (Names{"4", "5", "6"}));
    EXPECT_EQ(ok("getAttr t.sy"), "5");
    EXPECT_EQ(ok("getAttr -type t.translate"), "double3");
    EXPECT_EQ(ok("getAttr -type t.translateX"), "doubleLinear");
    ok("setAttr t.rotate 90 0 0"); // degrees in MEL, radians inside
    EXPECT_EQ(list("getAttr t.rotate"), (Names{"90", "0", "0"}));
    fails("setAttr t.translate 1 2", "takes 3 values, not 2");
    fails("setAttr t.translate 1 two 3", "not a number");
    EXPECT_EQ(list("getAttr t.translate"), (Names{"1", "2", "3"}));
    ok("undo");
    EXPECT_EQ(list("getAttr t.rotate"), (Names{"0", "0", "0"}));
    ok("undo");
    EXPECT_EQ(list("getAttr t.scale"), (Names{"1", "1", "1"}));

    // Locking a compound locks its children; -l with values sets them, then locks.
    ok("setAttr -l true t.translate");
    fails("setAttr t.tx 5", "locked");
    fails("setAttr t.translate 0 0 0", "locked");
    ok("setAttr -l false t.translate 7 8 9");
    EXPECT_EQ(list("getAttr t.translate"), (Names{"7", "8", "9"}));
    ok("setAttr -l true t.rotate 0 45 0");
    EXPECT_EQ(ok("getAttr -l t.rotate"), "1");
    EXPECT_EQ(ok("getAttr t.ry"), "45");
    ok("undo");
    EXPECT_EQ(ok("getAttr -l t.rotate"), "0");
    EXPECT_EQ(ok("getAttr t.ry"), "0");
}

TEST_F(MelDag, DataTypesRoundTrip)
{
    ok("createNode transform -n d");
    ok("addAttr -ln label -dt \"string\" d");
    ok("addAttr -ln weights -dt doubleArray d");
    ok("addAttr -ln ids -dt Int32Array d");
    ok("addAttr -ln dirs -dt vectorArray d");
    ok("addAttr -ln pts -dt pointArray d");
    ok("addAttr -ln xf -dt matrix d");
    const struct {
        const char* set;
        const char* get;
        Names values;
    } cases[] = {
        {"setAttr -type \"string\" d.label \"a b;c\"", "getAttr d.label", {"a b;c"}},
        {"setAttr d.weights -type doubleArray 2 0.5 -1", "getAttr d.weights", {"0.5", "-1"}},
        {"setAttr d.weights -type doubleArray 0", "getAttr d.weights", {}},
        {"setAttr -type Int32Array d.ids 3 7 8 9", "getAttr d.ids", {"7", "8", "9"}},
        {"setAttr -type vectorArray d.dirs 2 1 0 0 0 1 0", "getAttr d.dirs", {"1", "0", "0", "0", "1", "0"}},
        {"setAttr -type pointArray d.pts 1 1 2 3 1", "getAttr d.pts", {"1", "2", "3", "1"}},
        {"setAttr -type matrix d.xf 1 0 0 0 0 1 0 0 0 0 1 0 5 6 7 1", "getAttr d.xf",
         {"1", "0", "0", "0", "0", "1", "0", "0", "0", "0", "1", "0", "5", "6", "7", "1"}},
    };
    for (const auto& c : cases) {
        ok(c.set);
        EXPECT_EQ(list(c.get), c.values) << c.set;
    }
    EXPECT_EQ(ok("getAttr -type d.dirs"), "vectorArray");
    EXPECT_EQ(ok("getAttr -type d.pts"), "pointArray");
    // Counts that do not fit the values, and values that are not numbers, change nothing.
    fails("setAttr -type vectorArray d.dirs 2 1 0 0", "3 numbers for each element");
    fails("setAttr -type pointArray d.pts 1 1 2 3", "4 numbers for each element");
    fails("setAttr -type vectorArray d.dirs -1", "3 numbers for each element");
    fails("setAttr -type vectorArray d.dirs 1 1 x 0", "not a number");
    fails("setAttr -type doubleArray d.weights 2 1", "element count");
    fails("setAttr -type matrix d.xf 1 2 3", "16 values");
    fails("setAttr -type pointArray d.label 0", "does not take that type of data");
    EXPECT_EQ(list("getAttr d.dirs"), (Names{"1", "0", "0", "0", "1", "0"}));
    EXPECT_EQ(list("getAttr d.pts"), (Names{"1", "2", "3", "1"}));
    ok("undo"); // the matrix
    ok("undo"); // the points
    EXPECT_TRUE(list("getAttr d.pts").empty());
}
