// Node names, registration and the plug-in record.
#include "TestNodes.h"

#include "dg/Graph.h"
#include "dg/Registry.h"

#include <maya/MFnDependencyNode.h>
#include <maya/MFnPlugin.h>

#include <gtest/gtest.h>

using namespace dgtest;
using kx::dg::Graph;
using kx::dg::Registry;

namespace {

class Names : public ::testing::Test {
protected:
    void SetUp() override
    {
        registerTestTypes();
        Graph::instance().newScene();
    }
    MString make(const char* name)
    {
        MFnDependencyNode fn;
        fn.create("AddNode", name);
        return fn.name();
    }
};

TEST_F(Names, HashTakesTheLowestFreeNumber)
{
    EXPECT_EQ(make("Wave#"), MString("Wave1"));
    EXPECT_EQ(make("Wave#"), MString("Wave2"));
    EXPECT_EQ(make("Wave#"), MString("Wave3"));
    Graph::instance().deleteNode(Graph::instance().findNode("Wave2"));
    EXPECT_EQ(make("Wave#"), MString("Wave2"));
    EXPECT_EQ(make("Wave#"), MString("Wave4"));
}

TEST_F(Names, CollidingPlainNameGetsTheLowestFreeNumber)
{
    EXPECT_EQ(make("Profiles"), MString("Profiles"));
    EXPECT_EQ(make("Profiles"), MString("Profiles1"));
    EXPECT_EQ(make("Profiles"), MString("Profiles2"));
    EXPECT_EQ(make("Profiles1"), MString("Profiles3")) << "trailing digits give way to the free number";
    EXPECT_EQ(make(""), MString("AddNode1")) << "no name: the type name numbered";
}

TEST_F(Names, InvalidNamesAreRefused)
{
    MFnDependencyNode fn;
    fn.create("AddNode", "good_name");
    const char* bad[] = {"", "#", "1abc", "a b", "a;delete", "a.b", "a|b", "a#b", "ns:node", "caf\xc3\xa9", "a\"b"};
    for (const char* name : bad) {
        MStatus st;
        MString result = fn.setName(name, false, &st);
        EXPECT_FALSE(st) << name;
        EXPECT_EQ(result, MString("good_name")) << name;
    }
    MStatus st;
    MFnDependencyNode().create("AddNode", "x y", &st);
    EXPECT_FALSE(st) << "creation with an invalid name fails";
    EXPECT_TRUE(Graph::instance().findNode("x y").isNull());
    EXPECT_EQ(fn.setName("_ok9"), MString("_ok9"));
    EXPECT_EQ(fn.setName("_ok9"), MString("_ok9")) << "a node's own name is not a collision";
}

MStatus noAttributes()
{
    return MS::kSuccess;
}

TEST_F(Names, SecondRegistrationOfATakenTypeIdFailsAlone)
{
    // (Initializers that would re-create AddNode's static attributes are not run: the
    // registrations below fail before initializing, or use an initializer of their own.)
    MObject other = Registry::pluginObject("otherPlugin");
    MFnPlugin fn(other, "someone", "2.0");
    EXPECT_FALSE(fn.registerNode("Impostor", AddNode::id, AddNode::creator, AddNode::initialize));
    EXPECT_FALSE(fn.registerNode("AddNode", MTypeId(0x7f0ff), AddNode::creator, AddNode::initialize))
        << "a taken type name fails too";
    EXPECT_FALSE(fn.registerData("OtherData", TestData::id, TestData::creator));
    EXPECT_TRUE(fn.registerNode("Newcomer", MTypeId(0x7f0fe), AddNode::creator, noAttributes));

    const kx::dg::PluginRecord* rec = Registry::instance().findPlugin("otherPlugin");
    ASSERT_NE(rec, nullptr);
    EXPECT_EQ(rec->nodeTypes, std::vector<std::string>{"Newcomer"});
    EXPECT_EQ(Registry::instance().findType(AddNode::id.id())->name, "AddNode");
    MFnDependencyNode node(Graph::instance().createNode("Newcomer"));
    EXPECT_EQ(node.typeName(), MString("Newcomer"));

    EXPECT_TRUE(Graph::instance().pluginInUse("otherPlugin"));
    Graph::instance().deleteNode(node.object());
    EXPECT_FALSE(Graph::instance().pluginInUse("otherPlugin"));
    EXPECT_TRUE(fn.deregisterNode(MTypeId(0x7f0fe)));
    EXPECT_TRUE(rec->nodeTypes.empty());
    MStatus st;
    Graph::instance().createNode("Newcomer", "", &st);
    EXPECT_FALSE(st) << "a deregistered type cannot be created";
}

TEST_F(Names, PluginRecordListsWhatWasRegistered)
{
    const kx::dg::PluginRecord* rec = Registry::instance().findPlugin("dgtest");
    ASSERT_NE(rec, nullptr);
    EXPECT_EQ(rec->vendor, "kolvex tests");
    EXPECT_EQ(rec->dataTypes, std::vector<std::string>{"TestData"});
    EXPECT_EQ(rec->nodeTypes.size(), 4u);
    EXPECT_EQ(rec->nodeTypes.front(), "AddNode");
}

TEST_F(Names, TimeNodeDrivesItsConnections)
{
    MObject time = Graph::instance().findNode("time1");
    ASSERT_FALSE(time.isNull());
    EXPECT_TRUE(time.hasFn(MFn::kTime));
    MFnDependencyNode fn(Graph::instance().createNode("AddNode"));
    ASSERT_TRUE(Graph::instance().connect(MFnDependencyNode(time).findPlug("outTime"), fn.findPlug("input")));
    Graph::instance().setTimeSeconds(0.5);
    // A time into a unitless input arrives in UI units (film: 24 frames per second).
    EXPECT_DOUBLE_EQ(fn.findPlug("output").asDouble(), 13.0);
}

} // namespace
