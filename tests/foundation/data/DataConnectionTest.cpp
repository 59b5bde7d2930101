// Each data type travels over a real connection: the object a node sets on its output is the
// object the node downstream reads, and a publisher that refills its object in place is seen
// downstream without a new connection value.
#include "foundation/BakeData.h"
#include "foundation/DebrisData.h"
#include "foundation/DebrisSolverData.h"
#include "foundation/RecordData.h"
#include "foundation/ZqConstraintData.h"
#include "foundation/ZqExplosiveData.h"
#include "foundation/ZqRigidBodyData.h"

#include "dg/Graph.h"
#include "dg/Registry.h"

#include <maya/MDataBlock.h>
#include <maya/MDataHandle.h>
#include <maya/MFnDependencyNode.h>
#include <maya/MFnNumericAttribute.h>
#include <maya/MFnPlugin.h>
#include <maya/MFnPluginData.h>
#include <maya/MFnTypedAttribute.h>
#include <maya/MPlug.h>
#include <maya/MPxNode.h>

#include <gtest/gtest.h>

using kx::dg::Graph;

namespace {

// One field of each type carries the publisher's input downstream.
void stamp(BakeData& d, int v) { d.pieceCount = v; }
// These overloads let the templated nodes work with any of the types without knowing which field
// holds the number. A new type needs both a stamp and a readStamp on the same field.
void stamp(DebrisData& d, int v) { d.pieceCount = v; }
void stamp(DebrisSolverData& d, int v) { d.pieceCount = v; }
void stamp(ZqConstraintData& d, int v) { d.bodyIdA = v; }
void stamp(ZqRigidBodyData& d, int v) { d.bodyId = v; }
void stamp(ZqExplosiveData& d, int v) { d.roundsPerMinute = v; }
void stamp(RecordData& d, int v) { d.fileId = v; }
int readStamp(const BakeData& d) { return d.pieceCount; }
int readStamp(const DebrisData& d) { return d.pieceCount; }
int readStamp(const DebrisSolverData& d) { return d.pieceCount; }
int readStamp(const ZqConstraintData& d) { return d.bodyIdA; }
int readStamp(const ZqRigidBodyData& d) { return d.bodyId; }
int readStamp(const ZqExplosiveData& d) { return d.roundsPerMinute; }
int readStamp(const RecordData& d) { return d.fileId; }

// Publishes one `Data` on "data": made through the registered creator at the first compute,
// then refilled in place from the node's staging record, as the producing nodes do.
template <typename Data>
class Publisher : public MPxNode
{
public:
    // Maya creates nodes through a function that returns an untyped pointer, and the graph takes
    // over the new node.
    static void* creator() { return new Publisher(); }
    static MStatus initialize()
    {
        MFnNumericAttribute n;
        input = n.create("input", "in", MFnNumericData::kInt, 0);
        MFnTypedAttribute t;
        data = t.create("data", "dat", Data::id);
        // Not writable makes this an output that only compute() fills, and not storable keeps its
        // value out of scene files.
        t.setWritable(false);
        t.setStorable(false);
        addAttribute(input);
        addAttribute(data);
        // Without this link a change of the input would not mark the output dirty, and the reader
        // would go on seeing the first stamp.
        attributeAffects(input, data);
        return MS::kSuccess;
    }
    MStatus compute(const MPlug& plug, MDataBlock& block) override
    {
        // Returning kUnknownParameter tells Maya that this node does not compute the plug, so it
        // can fall back on its own handling.
        if (plug != data)
            return MS::kUnknownParameter;
        stamp(staging, block.inputValue(input).asInt());
        MDataHandle out = block.outputValue(data);
        if (!published) {
            MFnPluginData fn;
            // Creating by id works only after registerData has run for this type, which
            // registerPair does before it registers the nodes.
            fn.create(Data::id);
            published = static_cast<Data*>(fn.data());
            published->copy(staging);
            // The object is handed over to the data block here; the node keeps a bare pointer to
            // it, which it does not delete.
            out.set(fn.object());
        } else {
            published->copy(staging);
            // The same pointer is set again, so the address that downstream nodes hold stays the
            // same while the contents change.
            out.set(published);
        }
        out.setClean();
        return MS::kSuccess;
    }

    // Each instantiation has its own attribute objects, so the nodes for different data types do
    // not overwrite each other's.
    static MObject input, data;
    Data staging;
    Data* published = nullptr;
};

// Reads a `Data` from "data" and reports the stamp it carries.
template <typename Data>
class Reader : public MPxNode
{
public:
    static void* creator() { return new Reader(); }
    static MStatus initialize()
    {
        MFnTypedAttribute t;
        data = t.create("data", "dat", Data::id);
        t.setStorable(false);
        MFnNumericAttribute n;
        // The default of -1 is also what compute() writes when no object arrives, so a missing
        // connection cannot look like a stamp of 7 or 9.
        seen = n.create("seen", "sn", MFnNumericData::kInt, -1);
        n.setWritable(false);
        addAttribute(data);
        addAttribute(seen);
        // Passes the dirty state on, so a change of the publisher's input reaches "seen" through
        // "data".
        attributeAffects(data, seen);
        return MS::kSuccess;
    }
    MStatus compute(const MPlug& plug, MDataBlock& block) override
    {
        if (plug != seen)
            return MS::kUnknownParameter;
        // Asking for the input makes the publisher compute if its output is dirty. The cast is not
        // checked at run time and relies on the attribute being declared with Data::id. The
        // pointer is kept so the test can compare addresses.
        last = static_cast<const Data*>(block.inputValue(data).asPluginData());
        block.outputValue(seen).set(last ? readStamp(*last) : -1);
        block.setClean(plug);
        return MS::kSuccess;
    }

    static MObject data, seen;
    const Data* last = nullptr;
};

template <typename Data> MObject Publisher<Data>::input;
template <typename Data> MObject Publisher<Data>::data;
template <typename Data> MObject Reader<Data>::data;
template <typename Data> MObject Reader<Data>::seen;

// The static object is made on the first call and then shared, so all the data types and nodes are
// registered under one plug-in.
MObject plugin()
{
    static MObject object = kx::dg::Registry::pluginObject("datatest");
    return object;
}

// Takes two node ids, nodeId for the publisher and nodeId + 1 for the reader. The data type goes
// first, because the typed attributes made in initialize() refer to its id.
template <typename Data>
void registerPair(unsigned int nodeId)
{
    MObject object = plugin();
    MFnPlugin fn(object, "kolvex tests", "1.0");
    ASSERT_EQ(fn.registerData(Data::typeName, Data::id, Data::creator), MS::kSuccess);
    const std::string name = Data::typeName;
    ASSERT_EQ(fn.registerNode((name + "Publisher").c_str(), nodeId, Publisher<Data>::creator,
                              Publisher<Data>::initialize),
              MS::kSuccess);
    ASSERT_EQ(fn.registerNode((name + "Reader").c_str(), nodeId + 1, Reader<Data>::creator,
                              Reader<Data>::initialize),
              MS::kSuccess);
}

// Registration runs once for each type, before its tests. The low byte of the type id is doubled
// to leave room for two ids: 0x107383 gives 2 * 0x83 = 0x106, so its nodes are 0x7f306 and
// 0x7f307. Types whose low bytes are equal would collide.
template <typename Data>
class DataConnection : public testing::Test
{
protected:
    // Test node ids follow the data type's id, so each pair has its own.
    static void SetUpTestSuite() { registerPair<Data>(0x7f200 + 2 * (Data::id.id() & 0xffu)); }
};

using DataTypes = testing::Types<BakeData, DebrisData, DebrisSolverData, ZqConstraintData,
                                 ZqRigidBodyData, ZqExplosiveData, RecordData>;
TYPED_TEST_SUITE(DataConnection, DataTypes);

TYPED_TEST(DataConnection, DownstreamReadsThePublishedObject)
{
    using Data = TypeParam;
    // Starts from an empty scene, so nodes made for the type tested before are not in the graph.
    Graph::instance().newScene();
    const std::string name = Data::typeName;
    MFnDependencyNode pub(Graph::instance().createNode((name + "Publisher").c_str()));
    MFnDependencyNode reader(Graph::instance().createNode((name + "Reader").c_str()));
    ASSERT_EQ(Graph::instance().connect(pub.findPlug("data"), reader.findPlug("data")), MS::kSuccess);

    pub.findPlug("input").setValue(7);
    // Evaluation is by demand: setting the input only marks plugs dirty, and this read runs the
    // reader, which in turn runs the publisher.
    EXPECT_EQ(reader.findPlug("seen").asInt(), 7);
    auto* p = static_cast<Publisher<Data>*>(pub.userNode());
    auto* r = static_cast<Reader<Data>*>(reader.userNode());
    ASSERT_NE(p->published, nullptr);
    // Equal addresses show that the connection passes the object itself and not a copy.
    EXPECT_EQ(r->last, p->published);
    EXPECT_EQ(r->last->typeId(), Data::id);

    // Refilled in place: the same object, carrying the new value.
    pub.findPlug("input").setValue(9);
    EXPECT_EQ(reader.findPlug("seen").asInt(), 9);
    EXPECT_EQ(r->last, p->published);
}

}  // namespace
