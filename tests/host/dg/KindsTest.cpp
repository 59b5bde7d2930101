// Node kinds, compound values through handles, dynamic attributes, scene messages.
#include "TestNodes.h"

#include "dg/Graph.h"
#include "dg/Messages.h"
#include "dg/Registry.h"

#include <maya/MDGModifier.h>
#include <maya/MDoubleArray.h>
#include <maya/MFnArrayAttrsData.h>
#include <maya/MFnDependencyNode.h>
#include <maya/MFnDoubleArrayData.h>
#include <maya/MFnEnumAttribute.h>
#include <maya/MFnPlugin.h>
#include <maya/MFnTypedAttribute.h>
#include <maya/MPxEmitterNode.h>
#include <maya/MPxLocatorNode.h>
#include <maya/MSceneMessage.h>
#include <maya/MVector.h>

#include <gtest/gtest.h>

using namespace dgtest;
using kx::dg::Graph;

namespace {

// An emitter that writes one position per existing output element.
class TestEmitter : public MPxEmitterNode {
public:
    static void* creator() { return new TestEmitter(); }
    static MStatus initialize()
    {
        MFnEnumAttribute e;
        mode = e.create("mode", "md", 0);
        e.addField("off", 0);
        e.addField("on", 1);
        addAttribute(mode);
        // The output attribute is inherited from the emitter base class, so only the relation to
        // the new input is declared here.
        return attributeAffects(mode, mOutput);
    }
    MStatus compute(const MPlug& plug, MDataBlock& block) override
    {
        if (plug != mOutput)
            return MS::kUnknownParameter;
        ++computes;
        MVector dir = block.inputValue(mDirection).asVector();
        // Gives access to elements that already exist and adds none; in the test they exist
        // because something is connected to them.
        MArrayDataHandle out = block.outputArrayValue(mOutput);
        for (unsigned i = 0; i < out.elementCount(); ++i, out.next()) {
            MFnArrayAttrsData fn;
            // A new data object for every element, so that each connected node gets its own
            // arrays.
            MObject data = fn.create();
            // Uses the logical index, not the loop counter: with elements 0 and 3 the second pass
            // multiplies by 3, so a direction of (1, 2, 0) gives (3, 6, 0).
            fn.vectorArray("position").append(dir * double(out.elementIndex()));
            out.outputValue().set(data);
        }
        // All elements were filled in this one call. Without cleaning them all, reading a second
        // element could run the compute again.
        out.setAllClean();
        return MS::kSuccess;
    }
    static MObject mode;
    int computes = 0;
};
MObject TestEmitter::mode;

class TestLocator : public MPxLocatorNode {
public:
    static void* creator() { return new TestLocator(); }
    static MStatus initialize() { return MS::kSuccess; }
    bool isBounded() const override { return true; }
};

// Takes per-particle arrays.
class Sink : public MPxNode {
public:
    static void* creator() { return new Sink(); }
    static MStatus initialize()
    {
        MFnTypedAttribute t;
        in = t.create("newParticles", "npt", MFnData::kDynArrayAttrs);
        return addAttribute(in);
    }
    static MObject in;
};
MObject Sink::in;

// The types stay registered for the whole process, so the static flag lets every test's SetUp call
// this freely.
void registerKinds()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    MObject plugin = kx::dg::Registry::pluginObject("kinds");
    MFnPlugin fn(plugin);
    // The last argument sets the kind of node. It is what gives the type its emitter function sets
    // and attributes; Sink leaves it out and is an ordinary dependency node.
    fn.registerNode("TestEmitter", MTypeId(0x7f201), TestEmitter::creator, TestEmitter::initialize,
                    MPxNode::kEmitterNode);
    fn.registerNode("TestLocator", MTypeId(0x7f202), TestLocator::creator, TestLocator::initialize,
                    MPxNode::kLocatorNode);
    fn.registerNode("Sink", MTypeId(0x7f203), Sink::creator, Sink::initialize);
}

class Kinds : public ::testing::Test {
protected:
    void SetUp() override
    {
        registerTestTypes();
        registerKinds();
        Graph::instance().newScene();
    }
};

TEST_F(Kinds, EmittersCarryTheEmitterAttributesAndFillExistingOutputs)
{
    MFnDependencyNode em(Graph::instance().createNode("TestEmitter"));
    EXPECT_TRUE(em.object().hasFn(MFn::kEmitter));
    EXPECT_TRUE(em.object().hasFn(MFn::kPluginEmitterNode));
    // hasFn answers for the general and the plug-in kind alike, while apiType names just the most
    // specific one.
    EXPECT_EQ(em.object().apiType(), MFn::kPluginEmitterNode);
    for (const char* name : {"currentTime", "startTime", "deltaTime", "seed", "isFull", "inheritFactor",
                             "speed", "direction", "dx", "textureRate", "particleColor", "normalSpeed",
                             "minDistance", "maxDistance", "enableTextureRate", "emitFromDark", "nodeState"})
        EXPECT_TRUE(em.hasAttribute(name)) << name;

    MFnDependencyNode a(Graph::instance().createNode("Sink")), b(Graph::instance().createNode("Sink"));
    MPlug out = em.findPlug("output");
    // Connecting brings elements 0 and 3 into being, and these are the ones the compute will find
    // and fill.
    ASSERT_TRUE(Graph::instance().connect(out.elementByLogicalIndex(0), a.findPlug("newParticles")));
    ASSERT_TRUE(Graph::instance().connect(out.elementByLogicalIndex(3), b.findPlug("newParticles")));
    em.findPlug("directionY").setValue(2.0);

    // Element 3 is pulled first, which fills element 0 along with it; the later read of a then
    // finds its data ready.
    MObject data = b.findPlug("newParticles").asMObject();
    MFnArrayAttrsData fn(data);
    MFnArrayAttrsData::Type type;
    ASSERT_TRUE(fn.checkArrayExist("position", type));
    EXPECT_EQ(type, MFnArrayAttrsData::kVectorArray);
    MVectorArray pos = fn.getVectorData("position");
    ASSERT_EQ(pos.length(), 1u);
    EXPECT_EQ(pos[0], MVector(3.0, 6.0, 0.0));
    a.findPlug("newParticles").asMObject();
    EXPECT_EQ(static_cast<TestEmitter*>(em.userNode())->computes, 1) << "one compute fills both";
}

TEST_F(Kinds, LocatorsAreRegisteredAsLocators)
{
    MFnDependencyNode loc(Graph::instance().createNode("TestLocator"));
    EXPECT_EQ(loc.object().apiType(), MFn::kPluginLocatorNode);
    EXPECT_TRUE(loc.object().hasFn(MFn::kLocator));
    EXPECT_EQ(loc.userNode()->type(), MPxNode::kLocatorNode);
    // Called through the base class pointer, so the answer has to come from the plug-in's
    // override.
    EXPECT_TRUE(static_cast<MPxLocatorNode*>(loc.userNode())->isBounded());
    EXPECT_EQ(kx::dg::Registry::instance().findType("TestLocator")->kind, MPxNode::kLocatorNode);
}

TEST_F(Kinds, EnumsKeepValuesThatAreNotFields)
{
    MFnDependencyNode em(Graph::instance().createNode("TestEmitter"));
    // The enum declares only 0 and 1, so a 4 has to be stored as it is, neither clamped nor
    // refused.
    em.findPlug("mode").setValue(4);
    EXPECT_EQ(em.findPlug("mode").asShort(), 4);
}

TEST_F(Kinds, DynamicAttributesBelongToOneNode)
{
    MFnDependencyNode a(Graph::instance().createNode("AddNode")), b(Graph::instance().createNode("AddNode"));
    MFnTypedAttribute t;
    MObject attr = t.create("event", "evt", MFnData::kDoubleArray);
    ASSERT_TRUE(a.addAttribute(attr));
    EXPECT_FALSE(a.addAttribute(MFnTypedAttribute().create("input", "in2", MFnData::kDoubleArray)))
        << "a taken name";
    EXPECT_TRUE(a.hasAttribute("event"));
    EXPECT_FALSE(b.hasAttribute("event"));

    MDoubleArray values;
    values.append(1.5);
    values.append(2.5);
    MObject data = MFnDoubleArrayData().create(values);
    // Set through the short name and read back through the long one, so both must lead to the same
    // plug.
    ASSERT_TRUE(a.findPlug("evt").setValue(data));
    MFnDoubleArrayData back(a.findPlug("event").asMObject());
    ASSERT_EQ(back.length(), 2u);
    EXPECT_DOUBLE_EQ(back.array()[1], 2.5);

    // Added through a modifier, a second attribute goes away again on undo; the first and
    // the static attributes keep working.
    MDGModifier mod;
    MObject second = MFnTypedAttribute().create("justCreated", "jc", MFnData::kDoubleArray);
    mod.addAttribute(a.object(), second);
    ASSERT_TRUE(mod.doIt());
    EXPECT_TRUE(a.hasAttribute("justCreated"));
    // Undo has to take away exactly the attribute this modifier added; the one added directly to
    // the node is removed by hand below.
    mod.undoIt();
    EXPECT_FALSE(a.hasAttribute("justCreated"));
    ASSERT_TRUE(a.removeAttribute(attr));
    EXPECT_FALSE(a.hasAttribute("event"));
    // With both dynamic attributes gone the node still evaluates from its static ones: 4 + 1 = 5.
    a.findPlug("input").setValue(4.0);
    EXPECT_DOUBLE_EQ(a.findPlug("output").asDouble(), 5.0);
    EXPECT_FALSE(a.removeAttribute(AddNode::input)) << "static attributes stay";
}

// A plain function serves as the callback and gets no fixture, so it counts in a global.
int g_newScenes = 0;
void onNew(void*)
{
    ++g_newScenes;
}

TEST_F(Kinds, NewSceneKeepsTimeAndRaisesAfterNew)
{
    MCallbackId id = MSceneMessage::addCallback(MSceneMessage::kAfterNew, onNew);
    Graph::instance().createNode("AddNode");
    // The counter lives as long as the process, so the test compares against its value just before
    // the new scene and not against zero.
    int before = g_newScenes;
    Graph::instance().newScene();
    EXPECT_EQ(g_newScenes, before + 1);
    // What stays is the default nodes: time1 and the two initial shading groups.
    EXPECT_EQ(Graph::instance().nodes().size(), 3u);
    EXPECT_FALSE(Graph::instance().findNode("time1").isNull());
    // The callback would otherwise outlive this test and go on counting new scenes made by later
    // SetUp calls.
    MMessage::removeCallback(id);
}

} // namespace

namespace {

std::vector<std::string> g_evaluated;
void recordFrame(const MObject& node)
{
    g_evaluated.push_back(MFnDependencyNode(node).name().asChar());
}

TEST_F(Kinds, FrameEvaluationVisitsNodesWithAHookInCreationOrder)
{
    // This is the registry's own type record, shared by all Sink nodes and by later tests, so the
    // hook set here has to be cleared again at the end.
    kx::dg::NodeType* sink = kx::dg::Registry::instance().findType("Sink");
    sink->evaluateFrame = recordFrame;
    Graph::instance().createNode("Sink", "s1");
    // Placed between the two sinks but without a hook, so it must be passed over without
    // disturbing their order.
    Graph::instance().createNode("AddNode");
    Graph::instance().createNode("Sink", "s2");
    g_evaluated.clear();
    // The argument is in seconds, as the check on timeSeconds shows.
    Graph::instance().setTimeAndEvaluate(1.0);
    EXPECT_DOUBLE_EQ(Graph::instance().timeSeconds(), 1.0);
    EXPECT_EQ(g_evaluated, (std::vector<std::string>{"s1", "s2"}));
    // Stays set if an ASSERT added above were to end the test early, so the checks before it use
    // EXPECT.
    sink->evaluateFrame = nullptr;
}

} // namespace
