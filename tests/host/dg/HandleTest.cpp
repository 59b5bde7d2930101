// A node handle does not own its node: a plug-in node that keeps a function set on itself is
// still destroyed when it leaves the scene, and handles to it then fail cleanly.
#include "dg/Graph.h"
#include "dg/Registry.h"

#include <maya/MDGModifier.h>
#include <maya/MDataBlock.h>
#include <maya/MFnDependencyNode.h>
#include <maya/MFnNumericAttribute.h>
#include <maya/MFnPlugin.h>
#include <maya/MGlobal.h>
#include <maya/MPlug.h>
#include <maya/MPxNode.h>

#include <gtest/gtest.h>

#include <memory>

using kx::dg::Graph;

namespace {

// Keeps a function set on itself across computes, as ordinary plug-in code does.
class SelfNode : public MPxNode {
public:
    static void* creator() { return new SelfNode(); }
    static MStatus initialize()
    {
        MFnNumericAttribute n;
        input = n.create("input", "in", MFnNumericData::kDouble, 0.0);
        output = n.create("output", "out", MFnNumericData::kDouble, 0.0);
        n.setWritable(false);
        addAttribute(input);
        addAttribute(output);
        return attributeAffects(input, output);
    }
    ~SelfNode() override { ++destroyed; }
    void postConstructor() override { self.setObject(thisMObject()); }
    MStatus compute(const MPlug& plug, MDataBlock& block) override
    {
        if (plug != output)
            return MS::kUnknownParameter;
        // Reads its own name through the kept function set, so the set must work while alive.
        const double bonus = self.name().length() > 0 ? 1.0 : 0.0;
        block.outputValue(output).set(block.inputValue(input).asDouble() + bonus);
        block.setClean(plug);
        return MS::kSuccess;
    }

    MFnDependencyNode self;
    MObject selfObject; // filled in by the test: a handle kept on itself too
    static MObject input, output;
    static int destroyed;
};
MObject SelfNode::input, SelfNode::output;
int SelfNode::destroyed = 0;

class Handles : public ::testing::Test {
protected:
    void SetUp() override
    {
        static bool registered = false;
        if (!registered) {
            MObject plugin = kx::dg::Registry::pluginObject("handleTest");
            MFnPlugin fn(plugin, "kolvex tests", "1.0");
            ASSERT_TRUE(fn.registerNode("SelfNode", MTypeId(0x7fb41), SelfNode::creator, SelfNode::initialize));
            registered = true;
        }
        Graph::instance().newScene();
        SelfNode::destroyed = 0;
    }

    // Makes a node, keeps a handle to itself in it and computes it once.
    static MObject makeAndCompute()
    {
        MObject node = Graph::instance().createNode("SelfNode");
        EXPECT_FALSE(node.isNull());
        MFnDependencyNode fn(node);
        static_cast<SelfNode*>(fn.userNode())->selfObject = node;
        EXPECT_TRUE(fn.findPlug("input").setValue(2.0));
        EXPECT_DOUBLE_EQ(fn.findPlug("output").asDouble(), 3.0);
        return node;
    }

    // Everything a stale handle can be used for fails without touching the freed node.
    static void expectDead(const MObject& node)
    {
        EXPECT_TRUE(node.isNull());
        EXPECT_FALSE(node.hasFn(MFn::kDependencyNode));
        MStatus st;
        MFnDependencyNode fn(node, &st);
        EXPECT_FALSE(st);
        fn.name(&st);
        EXPECT_FALSE(st);
        EXPECT_EQ(fn.userNode(&st), nullptr);
        MPlug plug(node, SelfNode::output);
        EXPECT_TRUE(plug.isNull());
        double v = 0.0;
        EXPECT_FALSE(plug.getValue(v));
        EXPECT_FALSE(MPlug(node, SelfNode::input).setValue(1.0));
        EXPECT_FALSE(Graph::instance().deleteNode(node));
        EXPECT_FALSE(Graph::instance().renameNode(node, "again"));
        EXPECT_FALSE(Graph::instance().restoreNode(node));
    }
};

TEST_F(Handles, DeletedNodeIsDestroyedAndItsHandlesFailCleanly)
{
    MObject node = makeAndCompute();
    MObject input = MFnDependencyNode(node).findPlug("input").node();
    auto mod = std::make_unique<MDGModifier>();
    ASSERT_TRUE(mod->deleteNode(node));
    ASSERT_TRUE(mod->doIt());
    EXPECT_EQ(SelfNode::destroyed, 0) << "the modifier's undo must still be able to bring it back";
    ASSERT_TRUE(mod->undoIt());
    EXPECT_FALSE(node.isNull());
    MFnDependencyNode back(node);
    EXPECT_EQ(static_cast<SelfNode*>(back.userNode())->selfObject, node);
    ASSERT_TRUE(back.findPlug("input").setValue(5.0));
    EXPECT_DOUBLE_EQ(back.findPlug("output").asDouble(), 6.0);
    ASSERT_TRUE(mod->doIt());
    EXPECT_EQ(SelfNode::destroyed, 0);
    mod.reset(); // nothing can bring it back now
    EXPECT_EQ(SelfNode::destroyed, 1);
    expectDead(node);
    expectDead(input);
}

TEST_F(Handles, DirectDeletionAndNewSceneDestroyNodesThatHoldThemselves)
{
    MObject a = makeAndCompute();
    ASSERT_TRUE(Graph::instance().deleteNode(a));
    EXPECT_EQ(SelfNode::destroyed, 1);
    expectDead(a);

    MObject b = makeAndCompute();
    MObject c = makeAndCompute();
    // Made by an undoable command: its undo record holds it until the new scene drops the queue.
    ASSERT_TRUE(MGlobal::executeCommand("createNode -n keptByUndo SelfNode", false, true));
    MObject d = Graph::instance().findNode("keptByUndo");
    ASSERT_FALSE(d.isNull());
    ASSERT_TRUE(MGlobal::executeCommand("file -f -new"));
    EXPECT_EQ(SelfNode::destroyed, 4);
    expectDead(d);
    expectDead(b);
    expectDead(c);
    EXPECT_NE(b, c);
}

} // namespace
