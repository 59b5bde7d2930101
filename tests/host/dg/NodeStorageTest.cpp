// Where a node keeps its values: every plug of a node with nested compounds and arrays holds
// its own value, beside elements and dynamic attributes added later, through deletion and undo;
// staleness spreads through plugs that were never used; the names that find nodes follow renames.
#include "dg/Graph.h"
#include "dg/Registry.h"

#include <maya/MDGModifier.h>
#include <maya/MDataBlock.h>
#include <maya/MDataHandle.h>
#include <maya/MFnCompoundAttribute.h>
#include <maya/MFnDependencyNode.h>
#include <maya/MFnNumericAttribute.h>
#include <maya/MFnPlugin.h>
#include <maya/MPxNode.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using kx::dg::Graph;

namespace {

// No compute: only storage. "outer" holds a compound "inner" (a double triple) beside a float;
// "rows" is an array of compounds whose "pair" child is itself a compound of two ints; "list" is
// a plain array of doubles.
class ShelfNode : public MPxNode {
public:
    static void* creator() { return new ShelfNode(); }
    static MStatus initialize()
    {
        MFnNumericAttribute n;
        MFnCompoundAttribute c;
        first = n.create("first", "fi", MFnNumericData::kDouble, 1.5);
        inner = n.create("inner", "in", MFnNumericData::k3Double, 0.0);
        n.setDefault(2.0, 3.0, 4.0);
        weight = n.create("weight", "wt", MFnNumericData::kFloat, 0.25);
        outer = c.create("outer", "ou");
        c.addChild(inner);
        c.addChild(weight);
        left = n.create("left", "le", MFnNumericData::kInt, 7);
        right = n.create("right", "ri", MFnNumericData::kInt, 8);
        pair = c.create("pair", "pa");
        c.addChild(left);
        c.addChild(right);
        height = n.create("height", "he", MFnNumericData::kDouble, 9.0);
        rows = c.create("rows", "rw");
        c.addChild(pair);
        c.addChild(height);
        c.setArray(true);
        list = n.create("list", "li", MFnNumericData::kDouble, 5.0);
        n.setArray(true);
        last = n.create("last", "la", MFnNumericData::kDouble, -1.0);
        for (MObject* a : {&first, &outer, &rows, &list, &last})
            addAttribute(*a);
        return MS::kSuccess;
    }
    static MObject first, inner, weight, outer, left, right, pair, height, rows, list, last;
};
MObject ShelfNode::first, ShelfNode::inner, ShelfNode::weight, ShelfNode::outer, ShelfNode::left, ShelfNode::right,
    ShelfNode::pair, ShelfNode::height, ShelfNode::rows, ShelfNode::list, ShelfNode::last;

// "input" affects "level", a child of the array compound "levels", which affects "total"; total
// is computed as twice the input, read directly, so that computing it makes no element of levels.
class RelayNode : public MPxNode {
public:
    static void* creator() { return new RelayNode(); }
    static MStatus initialize()
    {
        MFnNumericAttribute n;
        MFnCompoundAttribute c;
        input = n.create("input", "i", MFnNumericData::kDouble, 1.0);
        level = n.create("level", "lv", MFnNumericData::kDouble, 0.0);
        levels = c.create("levels", "lvs");
        c.addChild(level);
        c.setArray(true);
        total = n.create("total", "t", MFnNumericData::kDouble, 0.0);
        n.setWritable(false);
        for (MObject* a : {&input, &levels, &total})
            addAttribute(*a);
        attributeAffects(input, level);
        attributeAffects(levels, total);
        return MS::kSuccess;
    }
    MStatus compute(const MPlug& plug, MDataBlock& block) override
    {
        if (!(plug == total))
            return MS::kUnknownParameter;
        ++computes;
        block.outputValue(total).set(2.0 * block.inputValue(input).asDouble());
        block.setClean(plug);
        return MS::kSuccess;
    }
    static MObject input, level, levels, total;
    int computes = 0;
};
MObject RelayNode::input, RelayNode::level, RelayNode::levels, RelayNode::total;

// Every numeric plug of a shelf outside its arrays, with its default.
struct Leaf {
    const char* plug;
    double value;
};
const std::vector<Leaf> kLeaves = {{"first", 1.5},   {"inner0", 2.0},  {"inner1", 3.0},
                                   {"inner2", 4.0},  {"weight", 0.25}, {"last", -1.0}};

class NodeStorage : public ::testing::Test {
protected:
    void SetUp() override
    {
        static bool registered = false;
        if (!registered) {
            MObject plugin = kx::dg::Registry::pluginObject("nodestorage");
            ASSERT_TRUE(MFnPlugin(plugin).registerNode("ShelfNode", MTypeId(0x7f311), ShelfNode::creator,
                                                       ShelfNode::initialize));
            ASSERT_TRUE(MFnPlugin(plugin).registerNode("RelayNode", MTypeId(0x7f312), RelayNode::creator,
                                                       RelayNode::initialize));
            registered = true;
        }
        Graph::instance().newScene();
    }
    static MFnDependencyNode shelf(const char* name = "")
    {
        return MFnDependencyNode(Graph::instance().createNode("ShelfNode", name));
    }
    static double value(const MFnDependencyNode& node, const std::string& plug)
    {
        return node.findPlug(plug.c_str()).asDouble();
    }
};

TEST_F(NodeStorage, EveryPlugStartsAtItsDefaultAndKeepsItsOwnValue)
{
    // Several nodes of the type, so that one node's values cannot stand in for another's.
    std::vector<MFnDependencyNode> nodes;
    for (int k = 0; k < 3; ++k)
        nodes.push_back(shelf());
    for (const MFnDependencyNode& node : nodes)
        for (const Leaf& leaf : kLeaves)
            EXPECT_EQ(value(node, leaf.plug), leaf.value) << leaf.plug;

    // A distinct value in every plug of every node, then every one read back.
    auto distinct = [](int node, std::size_t leaf) { return 100.0 * (node + 1) + double(leaf); };
    for (int k = 0; k < 3; ++k)
        for (std::size_t i = 0; i < kLeaves.size(); ++i)
            ASSERT_TRUE(nodes[static_cast<std::size_t>(k)].findPlug(kLeaves[i].plug).setValue(distinct(k, i)));
    for (int k = 0; k < 3; ++k)
        for (std::size_t i = 0; i < kLeaves.size(); ++i)
            EXPECT_EQ(value(nodes[static_cast<std::size_t>(k)], kLeaves[i].plug), distinct(k, i))
                << "node " << k << " " << kLeaves[i].plug;

    // A whole compound reads through its children.
    double triple[3] = {0, 0, 0};
    MPlug inner = nodes[1].findPlug("inner");
    for (unsigned c = 0; c < 3; ++c)
        triple[c] = inner.child(c).asDouble();
    EXPECT_EQ(triple[0], distinct(1, 1));
    EXPECT_EQ(triple[2], distinct(1, 3));
}

TEST_F(NodeStorage, ElementsOfCompoundArraysHoldTheirOwnNestedValues)
{
    MFnDependencyNode node = shelf();
    MPlug rows = node.findPlug("rows");
    EXPECT_EQ(rows.numElements(), 0u) << "no element before one is used";
    for (unsigned i : {4u, 1u, 9u}) {
        MPlug row = rows.elementByLogicalIndex(i);
        EXPECT_EQ(row.child(ShelfNode::height).asDouble(), 9.0) << "a new element starts at the defaults";
        EXPECT_EQ(row.child(ShelfNode::pair).child(1).asInt(), 8);
        row.child(ShelfNode::pair).child(0).setValue(int(10 * i));
        row.child(ShelfNode::pair).child(1).setValue(int(10 * i + 1));
        row.child(ShelfNode::height).setValue(0.5 * i);
    }
    node.findPlug("list").elementByLogicalIndex(3).setValue(33.0);
    EXPECT_EQ(rows.numElements(), 3u);
    for (unsigned i : {1u, 4u, 9u}) {
        MPlug row = rows.elementByLogicalIndex(i);
        EXPECT_EQ(row.child(ShelfNode::pair).child(0).asInt(), int(10 * i));
        EXPECT_EQ(row.child(ShelfNode::pair).child(1).asInt(), int(10 * i + 1));
        EXPECT_EQ(row.child(ShelfNode::height).asDouble(), 0.5 * i);
    }
    EXPECT_EQ(value(node, "list[3]"), 33.0);
    EXPECT_EQ(value(node, "weight"), 0.25) << "the plugs beside the arrays are untouched";
    EXPECT_EQ(value(node, "last"), -1.0);

    // A nested child of an element feeds a plug outside any array, and the other way round.
    MFnDependencyNode other = shelf();
    ASSERT_TRUE(Graph::instance().connect(rows.elementByLogicalIndex(4).child(ShelfNode::height),
                                          other.findPlug("inner1")));
    ASSERT_TRUE(Graph::instance().connect(other.findPlug("weight"),
                                          rows.elementByLogicalIndex(9).child(ShelfNode::height)));
    EXPECT_EQ(value(other, "inner1"), 2.0);
    other.findPlug("weight").setValue(6.5);
    EXPECT_EQ(rows.elementByLogicalIndex(9).child(ShelfNode::height).asDouble(), 6.5);
    EXPECT_EQ(value(other, "inner0"), 2.0) << "its neighbours keep their defaults";
    EXPECT_EQ(value(other, "inner2"), 4.0);
}

TEST_F(NodeStorage, DynamicAttributesComeAndGoBesideTheTypesOwn)
{
    MFnDependencyNode node = shelf();
    node.findPlug("inner1").setValue(-3.0);
    MFnNumericAttribute n;
    MFnCompoundAttribute c;
    MObject extraX = n.create("extraX", "exx", MFnNumericData::kDouble, 11.0);
    MObject extraY = n.create("extraY", "exy", MFnNumericData::kDouble, 12.0);
    MObject extra = c.create("extra", "ex");
    c.addChild(extraX);
    c.addChild(extraY);
    ASSERT_TRUE(node.addAttribute(extra));
    EXPECT_EQ(value(node, "extraY"), 12.0);
    node.findPlug("extraX").setValue(21.0);
    MFnDependencyNode other = shelf();
    ASSERT_TRUE(Graph::instance().connect(node.findPlug("extraX"), other.findPlug("first")));
    EXPECT_EQ(value(other, "first"), 21.0);

    ASSERT_TRUE(node.removeAttribute(extra));
    EXPECT_TRUE(node.findPlug("extraX").isNull());
    EXPECT_FALSE(other.findPlug("first").isConnected()) << "its connections went with it";
    for (const Leaf& leaf : kLeaves)
        if (std::string(leaf.plug) != "inner1") {
            EXPECT_EQ(value(node, leaf.plug), leaf.value) << leaf.plug;
        }
    EXPECT_EQ(value(node, "inner1"), -3.0);
    node.findPlug("last").setValue(2.0);
    EXPECT_EQ(value(node, "last"), 2.0);
}

TEST_F(NodeStorage, DeletedNodeComesBackWithItsValuesOnUndo)
{
    MFnDependencyNode node = shelf("kept");
    node.findPlug("inner2").setValue(40.0);
    node.findPlug("rows").elementByLogicalIndex(2).child(ShelfNode::height).setValue(-2.0);
    MFnDependencyNode source = shelf("source");
    ASSERT_TRUE(Graph::instance().connect(source.findPlug("first"), node.findPlug("weight")));

    MDGModifier modifier;
    ASSERT_TRUE(modifier.deleteNode(node.object()));
    ASSERT_TRUE(modifier.doIt());
    EXPECT_TRUE(Graph::instance().findNode("kept").isNull());
    ASSERT_TRUE(modifier.undoIt());
    MFnDependencyNode back(Graph::instance().findNode("kept"));
    ASSERT_FALSE(back.object().isNull());
    EXPECT_EQ(value(back, "inner2"), 40.0);
    EXPECT_EQ(back.findPlug("rows").elementByLogicalIndex(2).child(ShelfNode::height).asDouble(), -2.0);
    source.findPlug("first").setValue(0.75);
    EXPECT_EQ(value(back, "weight"), 0.75) << "its connection came back with it";
}

TEST_F(NodeStorage, ValuesSpreadStalenessThroughArraysWithNoElementYet)
{
    MFnDependencyNode node(Graph::instance().createNode("RelayNode"));
    auto& relay = *static_cast<RelayNode*>(node.userNode());
    EXPECT_EQ(value(node, "total"), 2.0);
    // The input reaches total only through the array, untouched so far and without elements:
    // its holder turns stale, and with it what it affects.
    node.findPlug("input").setValue(5.0);
    EXPECT_EQ(value(node, "total"), 10.0);
    EXPECT_EQ(relay.computes, 2);
    EXPECT_EQ(value(node, "total"), 10.0);
    EXPECT_EQ(relay.computes, 2) << "clean once computed";
    EXPECT_EQ(node.findPlug("levels").numElements(), 0u);
}

TEST_F(NodeStorage, NamesFollowRenames)
{
    MFnDependencyNode a = shelf("alpha");
    MFnDependencyNode b = shelf("beta");
    Graph& g = Graph::instance();

    // Renamed: found under the new name only, and the old name is free again.
    EXPECT_EQ(a.setName("gamma"), MString("gamma"));
    EXPECT_EQ(g.findNode("gamma"), a.object());
    EXPECT_TRUE(g.findNode("alpha").isNull());
    EXPECT_EQ(shelf("alpha").name(), MString("alpha"));

    // Refused: the node keeps its name and is still found by it; the name stays taken.
    MStatus st;
    EXPECT_EQ(b.setName("not valid", false, &st), MString("beta"));
    EXPECT_FALSE(st);
    EXPECT_EQ(g.findNode("beta"), b.object());
    EXPECT_EQ(shelf("beta").name(), MString("beta1"));

    // Onto a taken name: numbered, and both nodes found by their own names.
    EXPECT_EQ(b.setName("gamma"), MString("gamma1"));
    EXPECT_EQ(g.findNode("gamma"), a.object());
    EXPECT_EQ(g.findNode("gamma1"), b.object());
    EXPECT_TRUE(g.findNode("beta").isNull()) << "the name b gave up is free";
    EXPECT_FALSE(g.findNode("beta1").isNull());

    // Numbered renames of many nodes take the lowest free numbers, each found by its name.
    std::vector<MFnDependencyNode> pieces;
    for (int i = 0; i < 5; ++i) {
        pieces.push_back(shelf());
        EXPECT_EQ(pieces.back().setName("Piece#"), MString(("Piece" + std::to_string(i + 1)).c_str()));
    }
    g.deleteNode(pieces[1].object());
    EXPECT_EQ(pieces[3].setName("Piece#"), MString("Piece2")) << "the number a deleted node freed";
    EXPECT_EQ(shelf("Piece#").name(), MString("Piece4")) << "and the one the rename freed";
    for (int i : {0, 2, 4})
        EXPECT_EQ(g.findNode(("Piece" + std::to_string(i + 1)).c_str()), pieces[static_cast<std::size_t>(i)].object());
    EXPECT_EQ(g.findNode("Piece2"), pieces[3].object());
}

} // namespace
