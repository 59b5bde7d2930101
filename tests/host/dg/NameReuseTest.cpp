// A number a rename gives up is free again for "#": the next numbered name takes the lowest free
// number, whichever way the names were given up (renamed away, renamed back by undo).
#include "dg/Graph.h"

#include <maya/MDGModifier.h>
#include <maya/MFnDependencyNode.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using kx::dg::Graph;

namespace {

class NameReuse : public ::testing::Test {
protected:
    void SetUp() override { Graph::instance().newScene(); }
    void TearDown() override { Graph::instance().newScene(); }
    static MObject make(const char* name) { return Graph::instance().createNode("transform", name); }
    static std::string nameOf(const MObject& node) { return MFnDependencyNode(node).name().asChar(); }
};

} // namespace

TEST_F(NameReuse, RenamedAwayNumbersAreTakenLowestFirst)
{
    std::vector<MObject> nodes;
    for (int i = 0; i < 12; ++i)
        nodes.push_back(make("Wave#")); // Wave1 .. Wave12
    ASSERT_EQ(nameOf(nodes[11]), "Wave12");
    Graph& g = Graph::instance();
    ASSERT_TRUE(g.renameNode(nodes[11], "Other"));
    ASSERT_TRUE(g.renameNode(nodes[9], "Spare#"));
    ASSERT_TRUE(g.renameNode(nodes[2], "Wave123456789")); // Wave3 given up for a long number
    EXPECT_EQ(nameOf(nodes[9]), "Spare1");

    struct Step {
        const char* wanted;
        const char* given;
    };
    for (const Step& s : {Step{"Wave#", "Wave3"}, Step{"Wave#", "Wave10"}, Step{"Wave#", "Wave12"},
                          Step{"Wave#", "Wave13"}, Step{"Wave5", "Wave14"}, Step{"Spare#", "Spare2"}})
        EXPECT_EQ(nameOf(make(s.wanted)), s.given) << s.wanted;
    // A number given up above every taken one leaves the lowest free where it was.
    ASSERT_TRUE(g.renameNode(nodes[2], "Back"));
    EXPECT_EQ(nameOf(make("Wave#")), "Wave15");
}

TEST_F(NameReuse, UndoingARenameGivesTheNewNameUpAndTakesTheOldOneBack)
{
    const MObject a = make("Tile#"), b = make("Tile#"); // Tile1, Tile2
    MDGModifier modifier;
    ASSERT_TRUE(modifier.renameNode(a, "Stone#"));
    ASSERT_TRUE(modifier.doIt());
    EXPECT_EQ(nameOf(a), "Stone1");
    EXPECT_EQ(nameOf(make("Tile#")), "Tile1") << "Tile1 was given up";
    ASSERT_TRUE(modifier.undoIt());
    EXPECT_EQ(nameOf(a), "Tile3") << "Tile1 is taken again: the old name takes the lowest free number";
    EXPECT_EQ(nameOf(make("Stone#")), "Stone1");
    (void)b;
}
