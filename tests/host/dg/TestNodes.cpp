/*
 * Defines four graph nodes and one custom data type; each node counts the compute calls it
 * accepts, so a test can tell how often the graph evaluated it. An initialize() creates
 * attributes, adds them and then declares which inputs dirty which outputs, while compute() reads
 * inputs from the data block, writes results and marks them clean. PublisherNode and ReaderNode
 * work as a pair around TestData: one keeps a pointer to the object it published and refills it,
 * the other records the pointer it received. registerTestTypes() has to run before the graph can
 * create these types by name.
 */
#include "TestNodes.h"

#include "dg/Registry.h"

#include <maya/MFnPlugin.h>

namespace dgtest {

MObject AddNode::input, AddNode::output, AddNode::side;
const MTypeId AddNode::id(0x7f001);
MObject ArrayNode::count, ArrayNode::first, ArrayNode::step, ArrayNode::values, ArrayNode::clip, ArrayNode::total;
const MTypeId ArrayNode::id(0x7f002);
const MTypeId TestData::id(0x7f100);
MObject PublisherNode::input, PublisherNode::data;
const MTypeId PublisherNode::id(0x7f003);
MObject ReaderNode::data, ReaderNode::seen;
const MTypeId ReaderNode::id(0x7f004);

MStatus AddNode::initialize()
{
    // The function set stays attached to the attribute it created last, so each setKeyable or
    // setWritable call applies to the create() just above it.
    MFnNumericAttribute n;
    input = n.create("input", "in", MFnNumericData::kDouble, 0.0);
    n.setKeyable(true);
    output = n.create("output", "out", MFnNumericData::kDouble, 0.0);
    n.setWritable(false);
    side = n.create("side", "sd", MFnNumericData::kDouble, 0.0);
    n.setWritable(false);
    addAttribute(input);
    addAttribute(output);
    addAttribute(side);
    attributeAffects(input, output);
    attributeAffects(input, side);
    return MS::kSuccess;
}

MStatus AddNode::compute(const MPlug& plug, MDataBlock& block)
{
    // Other plugs are turned away before the counter moves. A request for either output fills
    // both: input 3 gives output 4 and side 6 for one increment of computes.
    if (plug != output && plug != side)
        return MS::kUnknownParameter;
    ++computes;
    double v = block.inputValue(input).asDouble();
    block.outputValue(output).set(v + 1.0);
    block.outputValue(side).set(v * 2.0);
    block.setClean(output);
    block.setClean(side);
    return MS::kSuccess;
}

MStatus ArrayNode::initialize()
{
    MFnNumericAttribute n;
    count = n.create("count", "cnt", MFnNumericData::kInt, 0);
    n.setMin(0);
    n.setMax(100);
    first = n.create("first", "fst", MFnNumericData::kInt, 0);
    step = n.create("step", "stp", MFnNumericData::kInt, 1);
    values = n.create("values", "vals", MFnNumericData::kDouble, 0.0);
    n.setArray(true);
    // Needed for compute() to build the elements of this output through an MArrayDataBuilder.
    n.setUsesArrayDataBuilder(true);
    n.setWritable(false);
    MFnTypedAttribute t;
    clip = t.create("clip", "clp", TestData::id);
    t.setArray(true);
    // Breaking a connection removes the clip element itself, so no leftover element stays behind
    // for total to sum.
    t.setDisconnectBehavior(MFnAttribute::kDelete);
    total = n.create("total", "tot", MFnNumericData::kInt, 0);
    n.setWritable(false);
    for (MObject* a : {&count, &first, &step, &values, &clip, &total})
        addAttribute(*a);
    for (MObject* a : {&count, &first, &step}) {
        attributeAffects(*a, values);
        attributeAffects(*a, total);
    }
    // A change to clip dirties total but not values, although compute() refills both whichever one
    // was requested.
    attributeAffects(clip, total);
    return MS::kSuccess;
}

MStatus ArrayNode::compute(const MPlug& plug, MDataBlock& block)
{
    ++computes;
    int n = block.inputValue(count).asInt();
    int f = block.inputValue(first).asInt();
    int s = block.inputValue(step).asInt();
    MArrayDataHandle out = block.outputArrayValue(values);
    MArrayDataBuilder builder = out.builder();
    // With count 3, first 4 and step 2, logical elements 4, 6 and 8 receive 0, 1 and 2. A count of
    // zero adds nothing.
    for (int i = 0; i < n; ++i)
        builder.addElement(static_cast<unsigned>(f + i * s)).set(double(i));
    out.set(builder);
    // Marks the whole array clean, so that pulling one element after another does not run
    // compute() again.
    out.setAllClean();
    MArrayDataHandle clips = block.inputArrayValue(clip);
    int sum = 0;
    // The walk is by physical position, so gaps in the logical indices do not matter. Elements
    // without data are skipped, and an empty array gives a total of 0.
    for (unsigned i = 0; i < clips.elementCount(); ++i, clips.next())
        if (const auto* d = static_cast<const TestData*>(clips.inputValue().asPluginData()))
            sum += d->value;
    block.outputValue(total).set(sum);
    block.setClean(total);
    return MS::kSuccess;
}

MStatus PublisherNode::initialize()
{
    MFnNumericAttribute n;
    input = n.create("input", "in", MFnNumericData::kInt, 0);
    MFnTypedAttribute t;
    data = t.create("data", "dat", TestData::id);
    t.setWritable(false);
    t.setStorable(false);
    addAttribute(input);
    addAttribute(data);
    attributeAffects(input, data);
    return MS::kSuccess;
}

MStatus PublisherNode::compute(const MPlug& plug, MDataBlock& block)
{
    if (plug != data)
        return MS::kUnknownParameter;
    ++computes;
    int v = block.inputValue(input).asInt();
    MDataHandle out = block.outputValue(data);
    // The first compute creates the object and later ones reuse it. The member is a plain pointer
    // that this class does not delete; the object itself travels in the data handle.
    if (!published) {
        MFnPluginData fn;
        fn.create(TestData::id);
        published = static_cast<TestData*>(fn.data());
        published->value = v;
        out.set(fn.object());
    } else {
        published->value = v; // refilled in place: downstream holds this very object
        out.set(published);
    }
    out.setClean();
    return MS::kSuccess;
}

MStatus ReaderNode::initialize()
{
    MFnTypedAttribute t;
    data = t.create("data", "dat", TestData::id);
    MFnNumericAttribute n;
    seen = n.create("seen", "sn", MFnNumericData::kInt, -1);
    n.setWritable(false);
    addAttribute(data);
    addAttribute(seen);
    attributeAffects(data, seen);
    return MS::kSuccess;
}

MStatus ReaderNode::compute(const MPlug& plug, MDataBlock& block)
{
    if (plug != seen)
        return MS::kUnknownParameter;
    ++computes;
    const auto* d = static_cast<const TestData*>(block.inputValue(data).asPluginData());
    last = d;
    // Without data the result is -1, the same as the attribute's default. The stored pointer still
    // tells that case from an object whose value is -1.
    block.outputValue(seen).set(d ? d->value : -1);
    block.setClean(plug);
    return MS::kSuccess;
}

MObject testPlugin()
{
    // The static is initialised on the first call, so later callers get the same plug-in object.
    static MObject plugin = kx::dg::Registry::pluginObject("dgtest");
    return plugin;
}

void registerTestTypes()
{
    static bool done = false;
    if (done)
        return;
    // Raised before the work starts, so a repeated call returns at once and does not register the
    // same ids again.
    done = true;
    MObject plugin = testPlugin();
    MFnPlugin fn(plugin, "kolvex tests", "1.0");
    // The data type goes first because registering a node runs its initialize(), and three of
    // those create typed attributes from TestData::id.
    fn.registerData("TestData", TestData::id, TestData::creator);
    fn.registerNode("AddNode", AddNode::id, AddNode::creator, AddNode::initialize);
    fn.registerNode("ArrayNode", ArrayNode::id, ArrayNode::creator, ArrayNode::initialize);
    fn.registerNode("PublisherNode", PublisherNode::id, PublisherNode::creator, PublisherNode::initialize);
    fn.registerNode("ReaderNode", ReaderNode::id, ReaderNode::creator, ReaderNode::initialize);
}

} // namespace dgtest
