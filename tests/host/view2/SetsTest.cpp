// Shading groups, face groups and the sets command.
#include "MelFixture.h"

#include "dag/Hierarchy.h"
#include "dg/Graph.h"

#include <maya/MFnDependencyNode.h>
#include <maya/MPlug.h>
#include <maya/MPlugArray.h>

using kx::dg::Graph;

namespace {

class Sets : public MelFixture {
protected:
    void SetUp() override
    {
        // The base set-up must come first: it starts the new scene, which would drop nodes made
        // before it.
        MelFixture::SetUp();
        ok("polyPlane -n ground; polyPlane -n wall");
        // The two groups are made with the short and the long flag names, so both spellings are
        // exercised.
        ok("sets -r true -nss true -em -n redSG; sets -renderable true -noSurfaceShader true -empty -n blueSG");
    }

    static MPlug plug(const std::string& path) { return Graph::instance().findPlug(MString(path.c_str())); }

    // Takes the first child of the transform as its shape, and gives an empty string when there
    // are no children.
    static std::string shapeOf(const std::string& transform)
    {
        const auto children = kx::dag::Hierarchy::instance().children(Graph::instance().findNode(MString(transform.c_str())));
        return children.empty() ? std::string() : MFnDependencyNode(children.front()).name().asChar();
    }

    // "shape.instObjGroups[0]" feeds these set members, by name.
    static std::vector<std::string> membership(const std::string& transform)
    {
        MPlugArray to;
        // The flags ask for destinations only, so the list holds the plugs this element feeds and
        // not what feeds it. An object in no set gives an empty list.
        plug(shapeOf(transform) + ".instObjGroups[0]").connectedTo(to, false, true);
        std::vector<std::string> names;
        for (unsigned i = 0; i < to.length(); ++i)
            names.push_back(to[i].name().asChar());
        return names;
    }
};

} // namespace

TEST_F(Sets, EverySceneHasTheInitialShadingGroups)
{
    for (const char* name : {"initialShadingGroup", "initialParticleSE"}) {
        EXPECT_EQ(ok(std::string("nodeType ") + name).asString(), "shadingEngine");
        EXPECT_TRUE(Graph::instance().findNode(name).hasFn(MFn::kShadingEngine));
        fails(std::string("delete ") + name, "could not be deleted");
    }
    EXPECT_EQ(ok("nodeType redSG").asString(), "shadingEngine") << "made by sets -r";
    // A new scene drops redSG, made in SetUp, but has the initial groups again.
    ok("file -f -new");
    EXPECT_EQ(ok("objExists initialParticleSE").asInt(), 1);
    EXPECT_EQ(ok("objExists redSG").asInt(), 0);
}

TEST_F(Sets, ForceElementMovesObjectsBetweenShadingGroups)
{
    ok("sets -e -forceElement redSG ground wall");
    EXPECT_EQ(membership("ground"), (std::vector<std::string>{"redSG.dagSetMembers[0]"}));
    EXPECT_EQ(membership("wall"), (std::vector<std::string>{"redSG.dagSetMembers[1]"}));

    ok("sets -e -fe blueSG ground");
    EXPECT_EQ(membership("ground"), (std::vector<std::string>{"blueSG.dagSetMembers[0]"})) << "one shading group at a time";
    // Only wall is left, still at index 1: numElements counts the elements that exist, not the
    // highest index plus one.
    EXPECT_EQ(plug("redSG.dagSetMembers").numElements(), 1u) << "the old member element is gone";

    // One undo takes back the whole move, both the new membership in blueSG and the removal from
    // redSG.
    ok("undo");
    EXPECT_EQ(membership("ground"), (std::vector<std::string>{"redSG.dagSetMembers[0]"}));
    // The shape is named here, where -forceElement was given the transform: both reach the same
    // member.
    ok("sets -e -rm redSG " + shapeOf("wall"));
    EXPECT_TRUE(membership("wall").empty());
    ok("sets -e -fe redSG ground");
    // The undo had already put ground back and wall was removed, so a second entry for ground
    // would make this 2.
    EXPECT_EQ(plug("redSG.dagSetMembers").numElements(), 1u) << "adding a member twice changes nothing";
}

TEST_F(Sets, FaceGroupsJoinThroughObjectGroupsAndGroupIds)
{
    const std::string shape = shapeOf("ground");
    // The face group sits at element 2 with no groups made at 0 or 1, so the indices need not
    // start at zero or be contiguous.
    const std::string og = shape + ".instObjGroups[0].objectGroups[2]";
    EXPECT_EQ(ok("createNode groupId").asString(), "groupId1");
    ok("setAttr groupId1.groupId 7");
    ok("connectAttr groupId1.groupId " + og + ".objectGroupId");
    ok("connectAttr " + og + " redSG.dagSetMembers[0]");
    ok("connectAttr groupId1.message redSG.groupNodes[0]");
    // The 7 was set on groupId1 only, so reading it here shows that the value comes through the
    // connection.
    EXPECT_EQ(ok("getAttr " + og + ".objectGroupId").asInt(), 7);
    EXPECT_TRUE(plug("redSG.dagSetMembers[0]").isConnected());
    EXPECT_TRUE(plug("redSG.groupNodes[0]").isConnected());

    // A material stands for the shading group its colour feeds.
    ok("createNode lambert -n red; connectAttr red.outColor redSG.surfaceShader");
    MPlugArray to;
    plug("red.outColor").connectedTo(to, false, true);
    ASSERT_EQ(to.length(), 1u);
    EXPECT_TRUE(to[0].node().hasFn(MFn::kShadingEngine));

    ok("disconnectAttr " + og + " redSG.dagSetMembers[0]; disconnectAttr groupId1.message redSG.groupNodes[0]");
    // Disconnecting removes the array elements themselves, so the counts fall to 0 rather than
    // leaving empty slots.
    EXPECT_EQ(plug("redSG.dagSetMembers").numElements(), 0u);
    EXPECT_EQ(plug("redSG.groupNodes").numElements(), 0u);
    // A message plug cannot feed a numeric attribute. The text of the error is left open.
    fails("connectAttr redSG.message groupId1.groupId", "");
}

TEST_F(Sets, BadInputFailsWithAMessage)
{
    fails("sets -e -fe noSuchSG ground", "No object matches");
    // time1 exists, so this gets past the name lookup and fails on the node's type; the next line
    // uses it as the member instead.
    fails("sets -e -fe time1 ground", "not a shading group");
    fails("sets -e -fe redSG time1", "not a DAG object");
    fails("sets -e ground", "one of -forceElement and -remove");
    fails("sets -em -n plain", "only render sets");
    // The escaped quotes keep a;b as one string in MEL. Without them the semicolon would end the
    // command and the name check would not see it.
    fails("sets -r true -em -n \"a;b\"", "not a valid node name");
}
