// Iteration orders: creation order with filters, graph walks depth and breadth first.
#include "TestNodes.h"

#include "dg/Graph.h"

#include <maya/MFnDependencyNode.h>
#include <maya/MItDependencyGraph.h>
#include <maya/MItDependencyNodes.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace dgtest;
using kx::dg::Graph;

namespace {

// Takes the iterator by reference and runs it to its end, so the caller needs a new iterator or a
// resetTo before walking again.
std::vector<std::string> walk(MItDependencyGraph& it)
{
    std::vector<std::string> names;
    for (; !it.isDone(); it.next())
        names.push_back(MFnDependencyNode(it.currentItem()).name().asChar());
    return names;
}

class Iterators : public ::testing::Test {
protected:
    // a -> b -> d, a -> c -> d, d -> e
    void SetUp() override
    {
        registerTestTypes();
        Graph::instance().newScene();
        // Created in alphabetical order, which is what makes the expected creation order easy to
        // read.
        for (const char* n : {"a", "b", "c", "d", "e"})
            nodes.emplace_back(Graph::instance().createNode("AddNode", n));
        link("a", "output", "b", "input");
        link("a", "side", "c", "input");
        link("b", "output", "d", "input");
        link("d", "output", "e", "input");
        link("c", "output", "b", "input", true); // c feeds b as well; b now from c
        // Input d already hangs on b, so this needs force. It leaves b with nothing downstream and
        // makes a the direct source of d.
        link("a", "output", "d", "input", true);
    }
    void link(const char* s, const char* sa, const char* d, const char* da, bool force = false)
    {
        // Nodes are looked up by name, so all of them must exist before the first link is made.
        MFnDependencyNode src(Graph::instance().findNode(s)), dst(Graph::instance().findNode(d));
        ASSERT_TRUE(Graph::instance().connect(src.findPlug(sa), dst.findPlug(da), force));
    }
    std::vector<MFnDependencyNode> nodes;
};

TEST_F(Iterators, NodesComeInCreationOrderAndFilterByKind)
{
    std::vector<std::string> names;
    for (MItDependencyNodes it; !it.isDone(); it.next())
        names.push_back(MFnDependencyNode(it.item()).name().asChar());
    // The scene's default nodes come first because newScene has already made them when the fixture
    // adds its own.
    EXPECT_EQ(names, (std::vector<std::string>{"time1", "initialShadingGroup", "initialParticleSE", "a", "b", "c", "d", "e"}));

    names.clear();
    // The filter passes over the three default nodes, which do not come from a plug-in.
    for (MItDependencyNodes it(MFn::kPluginDependNode); !it.isDone(); it.next()) {
        names.push_back(MFnDependencyNode(it.item()).name().asChar());
        // At this moment c is the next node due, so the walk has to step over a node that vanished
        // and still go on to d.
        if (names.back() == "b")
            Graph::instance().deleteNode(Graph::instance().findNode("c")); // deleted ahead of the walk
    }
    EXPECT_EQ(names, (std::vector<std::string>{"a", "b", "d", "e"}));
    MItDependencyNodes times(MFn::kTime);
    EXPECT_EQ(MFnDependencyNode(times.item()).name(), MString("time1"));
}

TEST_F(Iterators, GraphWalksStartAtTheRootAndVisitEachNodeOnce)
{
    // Connections now: a.side -> c, c -> b, a.output -> d (forced over b), d -> e.
    MObject a = Graph::instance().findNode("a");
    MItDependencyGraph dfs(a);
    // Depth first follows the branch through c down to b before it turns to d, the other neighbour
    // of a.
    EXPECT_EQ(walk(dfs), (std::vector<std::string>{"a", "c", "b", "d", "e"}));
    MItDependencyGraph bfs(a, MFn::kInvalid, MItDependencyGraph::kDownstream, MItDependencyGraph::kBreadthFirst);
    // Breadth first takes both neighbours of a, c and d, before anything two steps away.
    EXPECT_EQ(walk(bfs), (std::vector<std::string>{"a", "c", "d", "b", "e"}));
    MObject e = Graph::instance().findNode("e");
    MItDependencyGraph up(e, MFn::kInvalid, MItDependencyGraph::kUpstream);
    // Upstream of d there is only a since the forced connection, so b and c do not appear.
    EXPECT_EQ(walk(up), (std::vector<std::string>{"e", "d", "a"}));

    // resetTo drops what was pending; next moves past the new root.
    MItDependencyGraph it(a);
    // The walk now stands on c with more of the graph still to visit, which gives resetTo
    // something to drop.
    it.next();
    MObject d = Graph::instance().findNode("d");
    it.resetTo(d);
    EXPECT_EQ(MFnDependencyNode(it.currentItem()).name(), MString("d"));
    it.next();
    EXPECT_EQ(MFnDependencyNode(it.currentItem()).name(), MString("e"));
    it.next();
    EXPECT_TRUE(it.isDone());

    // A filter keeps the root and only matching nodes after it.
    MItDependencyGraph times(a, MFn::kTime);
    // Nothing downstream of a is a time node, so the root is left alone; it is reported although
    // it does not match the filter itself.
    EXPECT_EQ(walk(times), (std::vector<std::string>{"a"}));
}

TEST_F(Iterators, PlugLevelWalksFollowAttributeAffects)
{
    // From a.side only c and what c feeds (b) are reached, not d through a.output.
    MFnDependencyNode fa(Graph::instance().findNode("a"));
    MPlug side = fa.findPlug("side");
    MItDependencyGraph it(side, MFn::kInvalid, MItDependencyGraph::kDownstream,
                          MItDependencyGraph::kDepthFirst, MItDependencyGraph::kPlugLevel);
    EXPECT_EQ(walk(it), (std::vector<std::string>{"a", "c", "b"}));
}

TEST_F(Iterators, APlugRootWalksAtPlugLevelUnlessToldOtherwise)
{
    MObject a = Graph::instance().findNode("a");
    MPlug side = MFnDependencyNode(a).findPlug("side");
    // No level is given here, so it follows from the root being a plug.
    MItDependencyGraph fromPlug(side);
    EXPECT_EQ(fromPlug.currentLevel(), MItDependencyGraph::kPlugLevel);
    EXPECT_EQ(walk(fromPlug), (std::vector<std::string>{"a", "c", "b"}));

    MItDependencyGraph fromNode(a);
    fromNode.resetTo(side);
    EXPECT_EQ(fromNode.currentLevel(), MItDependencyGraph::kPlugLevel);
    // The level follows the new root in both directions: the plug above switched it to plug level,
    // the node switches it back and the walk covers all five nodes again.
    fromNode.resetTo(a);
    EXPECT_EQ(fromNode.currentLevel(), MItDependencyGraph::kNodeLevel);
    EXPECT_EQ(walk(fromNode), (std::vector<std::string>{"a", "c", "b", "d", "e"}));
}

} // namespace
