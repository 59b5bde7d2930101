// Pull evaluation and dirty propagation: a chain A -> B -> C of small plug-in nodes.
#include "TestNodes.h"

#include "dg/Graph.h"
#include "dg/Registry.h"

#include <maya/MFnDependencyNode.h>
#include <maya/MFnPlugin.h>
#include <maya/MFnUnitAttribute.h>
#include <maya/MTime.h>

#include <gtest/gtest.h>

using namespace dgtest;
using kx::dg::Graph;

namespace {

// Three nodes in a row, each adding one to its input, so a value set on node 0 leaves node 2 three
// higher. The compute counters tell a fresh evaluation from a stored value.
class Chain : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Node types are looked up by name in createNode, so they have to be registered first.
        registerTestTypes();
        Graph::instance().newScene();
        for (int i = 0; i < 3; ++i) {
            nodes[i] = Graph::instance().createNode("AddNode");
            fn[i].setObject(nodes[i]);
        }
        connect(0, 1);
        connect(1, 2);
    }
    void connect(int a, int b)
    {
        // A failed ASSERT returns from this helper only, so SetUp would still go on to its next
        // step.
        ASSERT_TRUE(Graph::instance().connect(fn[a].findPlug("output"), fn[b].findPlug("input")));
    }
    AddNode& node(int i) { return *static_cast<AddNode*>(fn[i].userNode()); }
    int computes(int i) { return node(i).computes; }

    MObject nodes[3];
    MFnDependencyNode fn[3];
};

TEST_F(Chain, ComputesOnlyWhenAnOutputIsPulledAndOncePerChange)
{
    MPlug in = fn[0].findPlug("input");
    ASSERT_TRUE(in.setValue(2.0));
    EXPECT_EQ(computes(0) + computes(1) + computes(2), 0) << "nothing computes until pulled";

    // The pull runs up the chain and the values come back down it: 2 becomes 3, 4 and then 5.
    EXPECT_DOUBLE_EQ(fn[2].findPlug("output").asDouble(), 5.0);
    EXPECT_EQ(computes(0), 1);
    EXPECT_EQ(computes(1), 1);
    EXPECT_EQ(computes(2), 1);

    // Clean: reading again computes nothing; the side output was computed in the same call.
    EXPECT_DOUBLE_EQ(fn[2].findPlug("output").asDouble(), 5.0);
    // Node 2 has an input of 4, from which the same compute filled both output (5) and side (8).
    // Reading side therefore leaves the counter at 1.
    EXPECT_DOUBLE_EQ(fn[2].findPlug("side").asDouble(), 8.0);
    EXPECT_EQ(computes(2), 1);

    ASSERT_TRUE(in.setValue(10.0));
    EXPECT_DOUBLE_EQ(fn[2].findPlug("output").asDouble(), 13.0);
    EXPECT_EQ(computes(0), 2);
    EXPECT_EQ(computes(1), 2);
    EXPECT_EQ(computes(2), 2);
}

TEST_F(Chain, SettingAnInputDirtiesExactlyWhatItAffectsAndDownstream)
{
    // Pulled once so that the chain starts clean; otherwise the dirty flags checked below could be
    // left over from creation.
    fn[2].findPlug("output").asDouble();
    // Looks at the stored flag directly, since reading the value through the plug would evaluate
    // it and clear the very flag under test.
    auto dirty = [&](int i, const char* attr) {
        return Graph::instance().cellOf(fn[i].findPlug(attr), false)->dirty;
    };
    ASSERT_FALSE(dirty(0, "output"));

    ASSERT_TRUE(fn[1].findPlug("input").setValue(1.0) == MS::kFailure)
        << "a connected destination cannot be set";
    MPlug in0 = fn[0].findPlug("input");
    in0.setValue(4.0);
    // The plug that was set holds its new value and is clean; what depends on it is dirty, down to
    // the end of the chain.
    EXPECT_FALSE(dirty(0, "input"));
    EXPECT_TRUE(dirty(0, "output"));
    EXPECT_TRUE(dirty(0, "side"));
    EXPECT_TRUE(dirty(1, "input"));
    EXPECT_TRUE(dirty(1, "output"));
    EXPECT_TRUE(dirty(2, "side"));

    // Pulling only node 1 leaves node 2 dirty.
    EXPECT_DOUBLE_EQ(fn[1].findPlug("output").asDouble(), 6.0);
    EXPECT_EQ(computes(2), 1);
    EXPECT_TRUE(dirty(2, "output"));
}

TEST_F(Chain, BlockingNodeStateKeepsLastValues)
{
    fn[0].findPlug("input").setValue(1.0);
    EXPECT_DOUBLE_EQ(fn[2].findPlug("output").asDouble(), 4.0);
    // State 2 blocks the node: it stops computing and its output stays at the 3 it reached from
    // the first pull.
    fn[1].findPlug("nodeState").setValue(2);
    fn[0].findPlug("input").setValue(100.0);
    EXPECT_DOUBLE_EQ(fn[2].findPlug("output").asDouble(), 4.0) << "node 1 keeps its output: 3 + 1";
    EXPECT_EQ(computes(1), 1);
    EXPECT_EQ(computes(2), 2) << "node 2 still evaluates from node 1's kept value";

    fn[1].findPlug("nodeState").setValue(0);
    // Unblocking is enough to bring in the change made meanwhile, with no new set on the input:
    // 100 + 3 = 103.
    EXPECT_DOUBLE_EQ(fn[2].findPlug("output").asDouble(), 103.0);
}

TEST_F(Chain, ACycleEvaluatesOnceWithoutRecursion)
{
    // Close the loop C -> A: every node still computes once per pull.
    ASSERT_TRUE(Graph::instance().connect(fn[2].findPlug("output"), fn[0].findPlug("input")));
    double v = fn[2].findPlug("output").asDouble();
    EXPECT_EQ(computes(0), 1);
    EXPECT_EQ(computes(1), 1);
    EXPECT_EQ(computes(2), 1);
    // With the loop closed, node 0 does not wait for node 2 but starts from a stored 0, so one
    // trip round the chain gives 3.
    EXPECT_DOUBLE_EQ(v, 3.0);
    EXPECT_FALSE(Graph::instance().connect(fn[0].findPlug("output"), fn[0].findPlug("output")))
        << "a plug cannot feed itself";
}

TEST(Data, PluginDataArrivesDownstreamAsTheSameObject)
{
    registerTestTypes();
    Graph::instance().newScene();
    MFnDependencyNode pub(Graph::instance().createNode("PublisherNode"));
    MFnDependencyNode r1(Graph::instance().createNode("ReaderNode"));
    MFnDependencyNode r2(Graph::instance().createNode("ReaderNode"));
    ASSERT_TRUE(Graph::instance().connect(pub.findPlug("data"), r1.findPlug("data")));
    ASSERT_TRUE(Graph::instance().connect(pub.findPlug("data"), r2.findPlug("data")));

    pub.findPlug("input").setValue(7);
    EXPECT_EQ(r1.findPlug("seen").asInt(), 7);
    EXPECT_EQ(r2.findPlug("seen").asInt(), 7);
    auto* p = static_cast<PublisherNode*>(pub.userNode());
    auto* a = static_cast<ReaderNode*>(r1.userNode());
    auto* b = static_cast<ReaderNode*>(r2.userNode());
    // Pointers are compared and not contents, so a copy made on the way to a reader would fail
    // here even if it carried the right number.
    EXPECT_EQ(a->last, p->published);
    EXPECT_EQ(b->last, p->published);

    // Refilled in place: the same object again, carrying the new value.
    pub.findPlug("input").setValue(9);
    EXPECT_EQ(r1.findPlug("seen").asInt(), 9);
    EXPECT_EQ(a->last, p->published);
    // Two changes, two computes: the first one served both readers, the second was pulled by r1.
    EXPECT_EQ(p->computes, 2);

    // r2 has not been read since the second change. Taking the data straight from its plug still
    // yields the one published object.
    MObject held;
    ASSERT_TRUE(r2.findPlug("data").getValue(held));
    EXPECT_EQ(MFnPluginData(held).data(), p->published);
}

} // namespace

namespace {

// Declares its time input as affecting itself, so that reading the time downstream runs it.
class Ticker : public MPxNode {
public:
    static void* creator() { return new Ticker(); }
    static MStatus initialize()
    {
        MFnUnitAttribute u;
        time = u.create("Time", "tm", MFnUnitAttribute::kTime, 0.0);
        addAttribute(time);
        // There is no output attribute. This relation is what makes the input itself a plug that
        // compute is called for.
        return attributeAffects(time, time);
    }
    MStatus compute(const MPlug& plug, MDataBlock& block) override
    {
        ++ticks;
        // Reads the same attribute that compute was called for, which must deliver the connected
        // time and not start another compute. The value is in frames, so 2 seconds at 24 fps reads
        // as 48.
        seen = block.inputValue(time).asTime().value();
        return MS::kSuccess;
    }
    static MObject time;
    int ticks = 0;
    // Starts at a value the test never expects from a compute, so an untouched node can be told
    // from one that ran.
    double seen = -1;
};
MObject Ticker::time;

TEST(Evaluation, AnInputAffectingItselfComputesWhenReadDownstream)
{
    registerTestTypes();
    static bool registered = false;
    if (!registered) {
        MObject plugin = kx::dg::Registry::pluginObject("ticker");
        MFnPlugin(plugin).registerNode("Ticker", MTypeId(0x7f010), Ticker::creator, Ticker::initialize);
        registered = true;
    }
    Graph& g = Graph::instance();
    g.newScene();
    MFnDependencyNode tick(g.createNode("Ticker"));
    MFnDependencyNode reader(g.createNode("AddNode"));
    ASSERT_TRUE(g.connect(MFnDependencyNode(g.timeNode()).findPlug("outTime"), tick.findPlug("Time")));
    // The ticker sits between the time node and the reader, so pulling the reader has to pass
    // through its input: 48 + 1 = 49.
    ASSERT_TRUE(g.connect(tick.findPlug("Time"), reader.findPlug("input")));
    auto* t = static_cast<Ticker*>(tick.userNode());
    g.setTimeSeconds(2.0); // frame 48 at 24 fps
    EXPECT_DOUBLE_EQ(reader.findPlug("output").asDouble(), 49.0);
    EXPECT_EQ(t->ticks, 1);
    EXPECT_DOUBLE_EQ(t->seen, 48.0);
    reader.findPlug("output").asDouble();
    EXPECT_EQ(t->ticks, 1);
}

} // namespace

namespace {

// output = input + 1, unless busy: then its compute returns at once, neither writing nor
// cleaning the plug it was asked for.
class Busy : public MPxNode {
public:
    static void* creator() { return new Busy(); }
    static MStatus initialize()
    {
        MFnNumericAttribute n;
        input = n.create("input", "in", MFnNumericData::kDouble, 0.0);
        // The default of -1 marks an output that was never computed; with the input at its default
        // of 0 a finished compute would give 1.
        output = n.create("output", "out", MFnNumericData::kDouble, -1.0);
        n.setWritable(false);
        addAttribute(input);
        addAttribute(output);
        return attributeAffects(input, output);
    }
    MStatus compute(const MPlug& plug, MDataBlock& block) override
    {
        if (plug != output)
            return MS::kUnknownParameter;
        // Counted before the busy check, so passes that give up early are counted too.
        ++computes;
        // Reports success although nothing was written. The reader then gets the stored value, and
        // the plug stays dirty because setClean was not reached.
        if (busy)
            return MS::kSuccess;
        block.outputValue(output).set(block.inputValue(input).asDouble() + 1.0);
        block.setClean(plug);
        return MS::kSuccess;
    }
    static MObject input, output;
    // Shared by every node of this type, so a test can switch it without a node pointer, and the
    // fixture has to reset it around each test.
    static bool busy;
    int computes = 0;
};
MObject Busy::input, Busy::output;
bool Busy::busy = false;

class BusyPass : public ::testing::Test {
protected:
    void SetUp() override
    {
        registerTestTypes();
        static bool registered = false;
        if (!registered) {
            MObject plugin = kx::dg::Registry::pluginObject("busy");
            MFnPlugin(plugin).registerNode("Busy", MTypeId(0x7f011), Busy::creator, Busy::initialize);
            registered = true;
        }
        Graph::instance().newScene();
        busy.setObject(Graph::instance().createNode("Busy"));
        reader.setObject(Graph::instance().createNode("AddNode"));
        Busy::busy = false;
    }
    // Runs even when a failed ASSERT ends the test early, so the busy state does not leak into
    // later tests.
    void TearDown() override { Busy::busy = false; }
    int computes() { return static_cast<Busy*>(busy.userNode())->computes; }
    MFnDependencyNode busy, reader;
};

// A plug its compute did not set clean stays dirty, and the node is asked again at the next
// read: once no longer busy, it computes without any input having changed.
TEST_F(BusyPass, APlugItsComputeLeftDirtyIsAskedForAgain)
{
    ASSERT_TRUE(busy.findPlug("input").setValue(2.0));
    Busy::busy = true;
    EXPECT_DOUBLE_EQ(busy.findPlug("output").asDouble(), -1.0);
    EXPECT_DOUBLE_EQ(busy.findPlug("output").asDouble(), -1.0);
    EXPECT_EQ(computes(), 2) << "asked again at every read while it is left dirty";
    Busy::busy = false;
    // The input has not been touched since the busy passes, so this 2 + 1 comes only from the plug
    // having stayed dirty.
    EXPECT_DOUBLE_EQ(busy.findPlug("output").asDouble(), 3.0);
    EXPECT_DOUBLE_EQ(busy.findPlug("output").asDouble(), 3.0);
    EXPECT_EQ(computes(), 3) << "clean once computed";
}

// What read a plug that was left dirty hears of the next change upstream, although the plug
// was dirty already when the change came.
TEST_F(BusyPass, AChangeStillReachesWhatReadAPlugLeftDirty)
{
    ASSERT_TRUE(Graph::instance().connect(busy.findPlug("output"), reader.findPlug("input")));
    Busy::busy = true;
    EXPECT_DOUBLE_EQ(reader.findPlug("output").asDouble(), 0.0) << "-1 + 1 from the busy pass";
    Busy::busy = false;
    // The output is already dirty at this point. If propagation stopped at dirty plugs, the reader
    // would keep its stale 0 and not reach 5 + 1 + 1 = 7.
    ASSERT_TRUE(busy.findPlug("input").setValue(5.0));
    EXPECT_DOUBLE_EQ(reader.findPlug("output").asDouble(), 7.0);
}

} // namespace
