// Compound values: numeric triples, colours, arrays of compounds filled from inside compute.
#include "dg/Graph.h"
#include "dg/Registry.h"

#include <maya/MArrayDataHandle.h>
#include <maya/MDataBlock.h>
#include <maya/MFnCompoundAttribute.h>
#include <maya/MFnDependencyNode.h>
#include <maya/MFnEnumAttribute.h>
#include <maya/MFnNumericAttribute.h>
#include <maya/MFnPlugin.h>
#include <maya/MPxNode.h>
#include <maya/MVector.h>

#include <gtest/gtest.h>

using kx::dg::Graph;

namespace {

// Like a ramp node: writes default keys into its own empty ramp from inside compute, then
// publishes the sum of the key values and the origin's length.
class RampNode : public MPxNode {
public:
    static void* creator() { return new RampNode(); }
    static MStatus initialize()
    {
        MFnNumericAttribute n;
        origin = n.create("origin", "org", MFnNumericData::k3Double, 0.0);
        colour = n.createColor("tint", "tn");
        // The function set works on the attribute it created last, so this default lands on the
        // colour and has to come before the next create call. Its blue of 1.0 is what the length
        // output shows while the origin is still zero.
        n.setDefault(0.25f, 0.5f, 1.0f);
        position = n.create("ramp_Position", "rp", MFnNumericData::kFloat, 0.0);
        value = n.create("ramp_FloatValue", "rv", MFnNumericData::kFloat, 0.0);
        MFnEnumAttribute e;
        interp = e.create("ramp_interp", "ri", 0);
        MFnCompoundAttribute c;
        ramp = c.create("ramp", "rmp");
        c.addChild(position);
        c.addChild(value);
        c.addChild(interp);
        c.setArray(true);
        sum = n.create("sum", "sm", MFnNumericData::kDouble, 0.0);
        n.setWritable(false);
        length = n.create("length", "len", MFnNumericData::kDouble, 0.0);
        n.setWritable(false);
        // Both ends of an attributeAffects relation must already belong to the node type, so all
        // eight are added before the relations below are declared.
        for (MObject* a : {&position, &value, &interp, &ramp, &origin, &colour, &sum, &length})
            addAttribute(*a);
        attributeAffects(ramp, sum);
        attributeAffects(origin, length);
        attributeAffects(colour, length);
        return MS::kSuccess;
    }
    MStatus compute(const MPlug& plug, MDataBlock& block) override
    {
        ++computes;
        if (plug == length) {
            MVector o = block.inputValue(origin).asVector();
            float3& c = block.inputValue(colour).asFloat3();
            // Origin length plus the blue component: an origin of (3, 0, 4) with the default tint
            // gives 5 + 1 = 6.
            block.outputValue(length).set(o.length() + c[2]);
            return MS::kSuccess;
        }
        MPlug rampPlug(thisMObject(), ramp);
        // Any plug other than length ends up here. The keys are written only while the ramp is
        // empty, so a later compute leaves edited keys alone.
        if (rampPlug.numElements() == 0) {
            for (unsigned i = 0; i < 2; ++i) {
                // The logical indices are 0 and 5, leaving a gap on purpose. Element 0 gets value
                // 1 at position 0, element 5 gets value 2 at position 0.5, and both get interp 2.
                MPlug e = rampPlug.elementByLogicalIndex(i * 5);
                e.child(interp).setValue(2);
                e.child(value).setValue(float(i + 1));
                e.child(position).setValue(0.5f * float(i));
            }
        }
        // Fetched after the keys are written, so that the first compute already sums the two new
        // elements.
        MArrayDataHandle h = block.inputArrayValue(ramp);
        double total = 0.0;
        // Counts through the elements that exist, not through logical indices, so the gap between
        // 0 and 5 costs nothing. The default keys give (1 * 10 + 2) + (2 * 10 + 2) = 34.
        for (unsigned i = 0; i < h.elementCount(); ++i, h.next())
            total += h.inputValue().child(value).asFloat() * 10.0 + h.inputValue().child(interp).asShort();
        block.outputValue(sum).set(total);
        return MS::kSuccess;
    }
    static MObject origin, colour, position, value, interp, ramp, sum, length;
    // Counts calls for length as well as for sum, so a test that checks it must mind which outputs
    // it has pulled.
    int computes = 0;
};
MObject RampNode::origin, RampNode::colour, RampNode::position, RampNode::value, RampNode::interp,
    RampNode::ramp, RampNode::sum, RampNode::length;

class Compounds : public ::testing::Test {
protected:
    void SetUp() override
    {
        // gtest builds a new fixture for every test while the node type stays registered, so the
        // flag has to outlive the fixture.
        static bool registered = false;
        if (!registered) {
            MObject plugin = kx::dg::Registry::pluginObject("compounds");
            MFnPlugin(plugin).registerNode("RampNode", MTypeId(0x7f301), RampNode::creator, RampNode::initialize);
            registered = true;
        }
        Graph::instance().newScene();
        node.setObject(Graph::instance().createNode("RampNode"));
    }
    // The cast holds because SetUp attaches the function set to a node of this very type.
    RampNode& ramp() { return *static_cast<RampNode*>(node.userNode()); }
    MFnDependencyNode node;
};

TEST_F(Compounds, DefaultKeysWrittenInsideComputeBecomeElements)
{
    EXPECT_DOUBLE_EQ(node.findPlug("sum").asDouble(), 10.0 + 2 + 20.0 + 2);
    EXPECT_EQ(ramp().computes, 1) << "writing its own inputs does not recompute the node";
    MPlug r = node.findPlug("ramp");
    EXPECT_EQ(r.numElements(), 2u);
    EXPECT_FLOAT_EQ(r.elementByLogicalIndex(5).child(RampNode::position).asFloat(), 0.5f);
    // The plug is reached through its logical index, and its partial name is built from short
    // attribute names.
    EXPECT_EQ(r.elementByLogicalIndex(5).child(RampNode::value).partialName(), MString("rmp[5].rv"));

    // Editing one key dirties the sum through the compound's attributeAffects.
    node.findPlug("ramp[0].ramp_FloatValue").setValue(3.0f);
    // The ramp is no longer empty, so this compute writes no keys: element 0 now gives 32 and
    // element 5 still gives 22.
    EXPECT_DOUBLE_EQ(node.findPlug("sum").asDouble(), 30.0 + 2 + 20.0 + 2);
    EXPECT_EQ(ramp().computes, 2);
}

TEST_F(Compounds, TriplesAndColoursReadThroughTheirChildren)
{
    EXPECT_DOUBLE_EQ(node.findPlug("length").asDouble(), 1.0) << "colour default blue is 1";
    // A component can be named by the short or the long attribute name plus its index. Together
    // these two lines make the origin (3, 0, 4).
    node.findPlug("org0").setValue(3.0);
    node.findPlug("origin2").setValue(4.0);
    EXPECT_DOUBLE_EQ(node.findPlug("length").asDouble(), 6.0);
    EXPECT_EQ(node.findPlug("origin").numChildren(), 3u);
    EXPECT_TRUE(node.findPlug("tintB").isChild());

    // A whole triple connected into another node's triple.
    MFnDependencyNode other(Graph::instance().createNode("RampNode"));
    ASSERT_TRUE(Graph::instance().connect(node.findPlug("origin"), other.findPlug("origin")));
    EXPECT_DOUBLE_EQ(other.findPlug("length").asDouble(), 6.0);
    node.findPlug("origin1").setValue(12.0);
    // One component changed on the source side reaches the connected triple: (3, 12, 4) has length
    // 13, plus the other node's own blue of 1.
    EXPECT_DOUBLE_EQ(other.findPlug("length").asDouble(), 14.0);
    EXPECT_FALSE(Graph::instance().connect(node.findPlug("sum"), other.findPlug("origin0")))
        << "its parent is connected";
    // A double triple feeds a float colour: numbers flow between numeric kinds.
    ASSERT_TRUE(Graph::instance().connect(node.findPlug("origin"), other.findPlug("tint")));
    // Blue is the third component, so it takes the 4.0 from the origin's third component,
    // converted from double to float.
    EXPECT_FLOAT_EQ(other.findPlug("tintB").asFloat(), 4.0f);
}

} // namespace
