// Names, full paths and partial paths as MEL and the selection list resolve them.
#include "MelDagFixture.h"

#include <maya/MSelectionList.h>

TEST_F(MelDag, PathsNameANodeOnlyWhenTheyAreItsOwn)
{
    buildGroup();
    const struct {
        const char* name;
        bool exists;
    } cases[] = {
        {"box", true},
        {"|grp|box", true},
        {"grp|box", true},
        {"|grp|box|boxShape", true},
        {"box|boxShape", true},
        {"grp|box|boxShape", true},
        {"|box", false},           // not at the top level
        {"|nope|box", false},      // wrong parent
        {"other|box", false},
        {"|grp|box|", false},      // a trailing bar
        {"grp||box", false},
        {"|grp|b*", true},         // patterns part by part
        {"|g*|box|*Shape", true},
        {"|*|boxShape", false},    // one level short
        {"box.translateX", true},
        {"|grp|box.translateX", true},
        {"|grp|box|boxShape.visibility", true},
        {"|nope|box.translateX", false},
        {"time1", true},
        {"|time1", false},         // not a DAG node
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ok(std::string("objExists \"") + c.name + "\""), c.exists ? "1" : "0") << c.name;
        MSelectionList sel;
        EXPECT_EQ(bool(sel.add(c.name)), c.exists) << c.name;
    }
    EXPECT_EQ(ok("nodeType \"|grp|box|boxShape\""), "mesh");
    EXPECT_EQ(ok("nodeType grp|box"), "transform");
    fails("nodeType \"|box\"", "No object matches name: |box");
    // Commands that take a plug by path check the path as well.
    ok("setAttr |grp|box.translateX 2");
    EXPECT_EQ(ok("getAttr grp|box.tx"), "2");
    fails("setAttr |other|box.translateX 3", "No object matches name");
    EXPECT_EQ(ok("getAttr box.tx"), "2");
}

TEST_F(MelDag, LsListsLongNamesPathPatternsAndTypes)
{
    buildGroup();
    EXPECT_EQ(list("ls -type transform"), (Names{"grp", "box", "other"}));
    EXPECT_EQ(list("ls -type shape"), (Names{"boxShape"}));
    EXPECT_EQ(list("ls -l -type dagNode"), (Names{"|grp", "|grp|box", "|grp|box|boxShape", "|grp|other"}));
    EXPECT_EQ(list("ls \"|grp|*\""), (Names{"box", "other"}));
    EXPECT_EQ(list("ls -l \"*Shape\" time1"), (Names{"time1", "|grp|box|boxShape"}));
    EXPECT_TRUE(list("ls \"|box\"").empty());
    ok("select -r \"|grp|box\" other");
    EXPECT_EQ(list("ls -sl -l"), (Names{"|grp|box", "|grp|other"}));
    // Paths follow a move.
    ok("parent -w box");
    EXPECT_EQ(list("ls -l -sl"), (Names{"|box", "|grp|other"}));
    EXPECT_EQ(ok("objExists \"|box|boxShape\""), "1");
    EXPECT_EQ(ok("objExists \"|grp|box\""), "0");
}
