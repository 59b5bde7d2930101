// Sparse arrays: logical indices, builder-added elements, kDelete elements on disconnect.
#include "TestNodes.h"

#include "dg/Graph.h"

#include <maya/MFnDependencyNode.h>
#include <maya/MIntArray.h>
#include <maya/MPlugArray.h>
#include "core/kxArrayAccess.h"

#include <gtest/gtest.h>

using namespace dgtest;
using kx::dg::Graph;

namespace {

class Arrays : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The types must be registered before the node is created from one of them. This runs
        // before each test, so registering again has to be harmless.
        registerTestTypes();
        Graph::instance().newScene();
        node.setObject(Graph::instance().createNode("ArrayNode"));
    }
    // Returns the logical indices of the elements that exist, as a vector that can be compared
    // with a literal list.
    std::vector<int> existing(MPlug array)
    {
        MIntArray idx;
        array.getExistingArrayAttributeIndices(idx);
        return std::vector<int>(kxVec(idx).begin(), kxVec(idx).end());
    }
    MFnDependencyNode node;
};

TEST_F(Arrays, BuilderElementsKeepTheirLogicalIndices)
{
    // The three inputs decide which elements are built: 2, 2 + 5 = 7 and 2 + 10 = 12.
    node.findPlug("count").setValue(3);
    node.findPlug("first").setValue(2);
    node.findPlug("step").setValue(5);
    MPlug values = node.findPlug("values");
    // Reading one element computes the array: elements 2, 7 and 12 exist, in that order.
    EXPECT_DOUBLE_EQ(values.elementByLogicalIndex(7).asDouble(), 1.0);
    EXPECT_EQ(existing(values), (std::vector<int>{2, 7, 12}));
    EXPECT_EQ(values.numElements(), 3u);
    // A physical index counts existing elements, so the third one, at position 2, is logical
    // element 12. The gaps between the indices take no place.
    EXPECT_EQ(values.elementByPhysicalIndex(2).logicalIndex(), 12u);
    // Each value is the element's position in the build, not its index: 7 holds 1 and 12 holds 2.
    EXPECT_DOUBLE_EQ(values.elementByLogicalIndex(12).asDouble(), 2.0);
    EXPECT_EQ(values.elementByLogicalIndex(12).name(), MString(node.name() + ".values[12]"));
}

TEST_F(Arrays, QueriesDoNotMakeElementsButReadsOfOutputsDo)
{
    MPlug values = node.findPlug("values");
    // Taking a plug for an element and asking about its connections must not add that element, or
    // mere queries would make the array grow.
    EXPECT_FALSE(values.elementByLogicalIndex(3).isConnected());
    MPlugArray none;
    EXPECT_FALSE(values.elementByLogicalIndex(4).connectedTo(none, true, true));
    EXPECT_EQ(values.numElements(), 0u) << "asking about an element does not make it";
    // Reading one computes it: the node is asked for that element.
    EXPECT_DOUBLE_EQ(values.elementByLogicalIndex(3).asDouble(), 0.0);
    EXPECT_EQ(existing(values), (std::vector<int>{3}));
    // One compute shows that the queries above did not evaluate the node and that the single read
    // did so once.
    EXPECT_EQ(static_cast<ArrayNode*>(node.userNode())->computes, 1);
}

TEST_F(Arrays, OutputArrayHandleListsConnectedAndBuiltElements)
{
    MFnDependencyNode reader(Graph::instance().createNode("AddNode"));
    MPlug values = node.findPlug("values");
    ASSERT_TRUE(Graph::instance().connect(values.elementByLogicalIndex(40), reader.findPlug("input")));
    EXPECT_EQ(existing(values), (std::vector<int>{40})) << "a connection makes the element exist";

    node.findPlug("count").setValue(2); // builds 0 and 1
    // Reading the far end pulls on element 40, and that computes the whole array. Elements 0 and 1
    // therefore appear in the list below though nobody read them.
    EXPECT_DOUBLE_EQ(reader.findPlug("output").asDouble(), 1.0) << "element 40 keeps its default 0";
    EXPECT_EQ(existing(values), (std::vector<int>{0, 1, 40}));
    EXPECT_EQ(values.numConnectedElements(), 1u);
    // This index counts connected elements only. Element 40 is third in the array but first among
    // the connected ones.
    EXPECT_EQ(values.connectionByPhysicalIndex(0).logicalIndex(), 40u);
}

TEST_F(Arrays, DeleteBehaviourElementVanishesOnDisconnect)
{
    MFnDependencyNode p1(Graph::instance().createNode("PublisherNode"));
    MFnDependencyNode p2(Graph::instance().createNode("PublisherNode"));
    MPlug clip = node.findPlug("clip");
    ASSERT_TRUE(Graph::instance().connect(p1.findPlug("data"), clip.elementByLogicalIndex(3)));
    ASSERT_TRUE(Graph::instance().connect(p2.findPlug("data"), clip.elementByLogicalIndex(8)));
    p1.findPlug("input").setValue(10);
    p2.findPlug("input").setValue(5);
    // The total adds up what arrives at the two elements: 10 + 5 = 15. The gap between 3 and 8
    // adds nothing.
    EXPECT_EQ(node.findPlug("total").asInt(), 15);
    EXPECT_EQ(existing(clip), (std::vector<int>{3, 8}));

    ASSERT_TRUE(Graph::instance().disconnect(p1.findPlug("data"), clip.elementByLogicalIndex(3)));
    // The element itself goes away with its connection, and the one left keeps logical index 8
    // instead of moving down.
    EXPECT_EQ(existing(clip), (std::vector<int>{8}));
    EXPECT_EQ(node.findPlug("total").asInt(), 5) << "the total is recomputed without the element";

    // Deleting the source node disconnects too.
    Graph::instance().deleteNode(p2.object());
    EXPECT_EQ(existing(clip), std::vector<int>{});
    // With no elements left the total must fall to 0 and not keep the last computed 5.
    EXPECT_EQ(node.findPlug("total").asInt(), 0);
}

TEST_F(Arrays, ConnectedToListsDestinationsInConnectionOrder)
{
    MFnDependencyNode pub(Graph::instance().createNode("PublisherNode"));
    MPlug clip = node.findPlug("clip");
    // The indices are connected out of numeric order, so the check below can tell connection order
    // from index order.
    for (unsigned i : {5u, 1u, 9u})
        ASSERT_TRUE(Graph::instance().connect(pub.findPlug("data"), clip.elementByLogicalIndex(i)));
    MPlugArray dests;
    // The two flags choose the direction: false, true lists the plugs this one feeds, and true,
    // false further down lists the plug feeding it.
    ASSERT_TRUE(pub.findPlug("data").connectedTo(dests, false, true));
    ASSERT_EQ(dests.length(), 3u);
    EXPECT_EQ(dests[0].logicalIndex(), 5u);
    EXPECT_EQ(dests[1].logicalIndex(), 1u);
    EXPECT_EQ(dests[2].logicalIndex(), 9u);
    MPlugArray srcs;
    ASSERT_TRUE(clip.elementByLogicalIndex(1).connectedTo(srcs, true, false));
    EXPECT_EQ(srcs[0], pub.findPlug("data"));
}

TEST_F(Arrays, HardLimitsClampOnSet)
{
    MPlug count = node.findPlug("count");
    count.setValue(1000);
    // A value beyond the limits is stored as the nearest limit, 100 at the top and 0 at the
    // bottom.
    EXPECT_EQ(count.asInt(), 100);
    count.setValue(-4);
    EXPECT_EQ(count.asInt(), 0);
    count.setValue(2.9);
    EXPECT_EQ(count.asInt(), 2) << "integers store truncated values";
}

} // namespace
