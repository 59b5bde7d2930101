// Selection lists and the active selection as the API sees them.
#include "MelSceneFixture.h"

#include <maya/MFnDependencyNode.h>
#include <maya/MItSelectionList.h>
#include <maya/MSelectionList.h>

TEST_F(MelScene, SelectionListAddsNamesPathsPatternsAndPlugs)
{
    ok("createNode kxDoubler -n rockA");
    ok("createNode kxDoubler -n rockB");
    ok("createNode kxDoubler -n tree");
    MSelectionList list;
    EXPECT_TRUE(list.add("rockB"));
    EXPECT_TRUE(list.add("|group|tree")); // a path names the node of its last part
    EXPECT_TRUE(list.add("rock*"));       // every match, in creation order, no duplicates
    EXPECT_FALSE(list.add("nothing*"));
    EXPECT_FALSE(list.add("ghost"));
    EXPECT_TRUE(list.add("rockA.input"));
    EXPECT_FALSE(list.add("rockA.noSuch"));
    ASSERT_EQ(list.length(), 4u);
    MStringArray names;
    list.getSelectionStrings(names);
    EXPECT_EQ(names[0], "rockB");
    EXPECT_EQ(names[1], "tree");
    EXPECT_EQ(names[2], "rockA");
    EXPECT_EQ(names[3], "rockA.input");
    MPlug plug;
    EXPECT_TRUE(list.getPlug(3, plug));
    EXPECT_FALSE(list.getPlug(0, plug));
    MObject node;
    EXPECT_TRUE(list.getDependNode(3, node));
    EXPECT_EQ(MFnDependencyNode(node).name(), "rockA");
    EXPECT_FALSE(list.getDependNode(9, node));

    MItSelectionList it(list, MFn::kDependencyNode);
    int count = 0;
    for (; !it.isDone(); it.next())
        ++count;
    EXPECT_EQ(count, 4);
    MItSelectionList times(list, MFn::kTime);
    EXPECT_TRUE(times.isDone());
}

TEST_F(MelScene, ActiveSelectionThroughTheApiAndMel)
{
    ok("createNode kxDoubler -n a");
    ok("createNode kxDoubler -n b");
    ok("select -cl");
    ASSERT_TRUE(MGlobal::selectByName("b", MGlobal::kReplaceList));
    ASSERT_TRUE(MGlobal::selectByName("a", MGlobal::kAddToList));
    EXPECT_FALSE(MGlobal::selectByName("nobody"));
    EXPECT_EQ(list("ls -sl"), (Names{"b", "a"}));
    MSelectionList active;
    MGlobal::getActiveSelectionList(active);
    EXPECT_EQ(active.length(), 2u);
    MGlobal::clearSelectionList();
    EXPECT_TRUE(list("ls -sl").empty());
    MSelectionList one;
    one.add("a");
    MGlobal::setActiveSelectionList(one);
    EXPECT_EQ(list("ls -sl"), (Names{"a"}));
    ok("delete a");
    MGlobal::getActiveSelectionList(active);
    EXPECT_EQ(active.length(), 0u);
}
