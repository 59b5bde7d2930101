// Misuse gets a failing status and a message, never a crash.
#include "TestNodes.h"

#include "dg/Graph.h"

#include <maya/MFnDependencyNode.h>
#include <maya/MFnStringData.h>
#include <maya/MItDependencyGraph.h>

#include <gtest/gtest.h>

using namespace dgtest;
using kx::dg::Graph;

namespace {

class BadInput : public ::testing::Test {
protected:
    // Makes one fresh node of each test type, so that a test can pair any two plugs without setup
    // of its own.
    void SetUp() override
    {
        registerTestTypes();
        Graph::instance().newScene();
        add.setObject(Graph::instance().createNode("AddNode"));
        arr.setObject(Graph::instance().createNode("ArrayNode"));
        pub.setObject(Graph::instance().createNode("PublisherNode"));
        rd.setObject(Graph::instance().createNode("ReaderNode"));
    }
    MFnDependencyNode add, arr, pub, rd;
};

TEST_F(BadInput, WrongPlugTypes)
{
    MString s;
    EXPECT_FALSE(add.findPlug("input").getValue(s));
    // Both directions are refused for a numeric plug: it neither reads as a string nor takes one.
    EXPECT_FALSE(add.findPlug("input").setValue(MString("text")));
    EXPECT_FALSE(pub.findPlug("data").setValue(1.0));
    MObject text = MFnStringData().create("x");
    EXPECT_FALSE(rd.findPlug("data").setValue(text)) << "string data into plug-in data";
    EXPECT_FALSE(arr.findPlug("values").setValue(1.0)) << "an array plug holds no single value";
    MStatus st;
    // The returned object is ignored on purpose, since only the status tells that a number is no
    // data object.
    add.findPlug("input").asMObject(MDGContext::fsNormal, &st);
    EXPECT_FALSE(st);
    EXPECT_TRUE(MPlug().isNull());
    // A default plug belongs to no node, and setting it has to fail without touching one.
    EXPECT_FALSE(MPlug().setValue(1.0));
}

TEST_F(BadInput, ElementIndexBelowZero)
{
    MStatus st;
    // The cast turns -1 into the largest unsigned value. It must be refused and not taken for a
    // very high index.
    MPlug p = arr.findPlug("values").elementByLogicalIndex(static_cast<unsigned>(-1), &st);
    EXPECT_FALSE(st);
    EXPECT_TRUE(p.isNull());
    // Passes when the plug is null or the status is a failure. The left side of && runs first, so
    // st is already set when it is read.
    EXPECT_FALSE(add.findPlug("input").elementByLogicalIndex(0, &st).isNull() && st) << "not an array";
    // The same index written as text goes through the name parser, which has to refuse it too.
    EXPECT_TRUE(Graph::instance().findPlug(arr.name() + ".values[-1]", &st).isNull());
    EXPECT_FALSE(st);
    EXPECT_TRUE(Graph::instance().findPlug(arr.name() + ".nothing", &st).isNull());
    EXPECT_FALSE(st);
    EXPECT_TRUE(Graph::instance().findPlug("nosuchnode.input", &st).isNull());
}

TEST_F(BadInput, IncompatibleConnections)
{
    Graph& g = Graph::instance();
    EXPECT_FALSE(g.connect(pub.findPlug("data"), add.findPlug("input"))) << "data into a number";
    EXPECT_FALSE(g.connect(add.findPlug("output"), rd.findPlug("data"))) << "a number into data";
    EXPECT_FALSE(g.connect(add.findPlug("output"), arr.findPlug("clip").elementByLogicalIndex(0)));
    EXPECT_FALSE(g.connect(add.findPlug("output"), arr.findPlug("values"))) << "into an array plug";
    EXPECT_FALSE(g.connect(add.findPlug("output"), add.findPlug("output"))) << "not writable";
    EXPECT_FALSE(g.connect(add.findPlug("message"), add.findPlug("input"))) << "message into a number";
    // A fractional output may feed an integer input. This connection also sets up the occupied
    // input that the next lines need.
    ASSERT_TRUE(g.connect(add.findPlug("output"), arr.findPlug("count")));
    EXPECT_FALSE(g.connect(add.findPlug("side"), arr.findPlug("count"))) << "already fed";
    // The last argument lets the new source replace the old one. The old connection is then gone,
    // so disconnecting it fails.
    EXPECT_TRUE(g.connect(add.findPlug("side"), arr.findPlug("count"), true)) << "unless forced";
    EXPECT_FALSE(g.disconnect(add.findPlug("output"), arr.findPlug("count"))) << "no longer connected";
    EXPECT_TRUE(arr.findPlug("values").elementByLogicalIndex(0).isNull() == false);
}

TEST_F(BadInput, DeletedNodesAndStaleObjects)
{
    // The object and the plug are taken before the deletion, so that both are stale when used
    // below.
    MObject gone = add.object();
    MPlug in = add.findPlug("input");
    ASSERT_TRUE(Graph::instance().deleteNode(gone));
    EXPECT_FALSE(Graph::instance().deleteNode(gone)) << "deleting twice";
    EXPECT_FALSE(Graph::instance().connect(in, arr.findPlug("count")));
    MStatus st;
    // An iterator on a deleted node reports the failure and starts out done, so a loop over it
    // runs zero times.
    MItDependencyGraph it(gone, MFn::kInvalid, MItDependencyGraph::kDownstream,
                          MItDependencyGraph::kDepthFirst, MItDependencyGraph::kNodeLevel, &st);
    EXPECT_FALSE(st);
    EXPECT_TRUE(it.isDone());
    EXPECT_FALSE(Graph::instance().deleteNode(Graph::instance().timeNode())) << "time1 stays";
}

} // namespace
