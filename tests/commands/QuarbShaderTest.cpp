// quarbshader: per-face shading of the meshes that debris nodes drive.
#include "HookFixture.h"

#include <maya/MIntArray.h>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

class QuarbShader : public HookScene {
protected:
    // A debris emitter "de" driving the mesh "chunk", which starts in the default shading group,
    // and the shading groups redSG and blueSG with their materials.
    void SetUp() override
    {
        HookScene::SetUp();
        ok("createNode DebrisEmit -n de");
        addMesh("chunk", "de.OutMesh[0]");
        for (const char* colour : {"red", "blue"}) {
            const std::string c = colour;
            ok("sets -r true -nss true -em -n " + c + "SG");
            ok("createNode lambert -n " + c);
            ok("connectAttr " + c + ".outColor " + c + "SG.surfaceShader");
        }
    }
    void addMesh(const std::string& name, const std::string& from)
    {
        ok("createNode transform -n " + name);
        ok("createNode mesh -n " + name + "Shape -p " + name);
        if (!from.empty()) ok("connectAttr " + from + " " + name + "Shape.inMesh");
        ok("sets -e -forceElement initialShadingGroup " + name);
    }
    std::vector<std::string> fed(const std::string& plug)
    {
        return list("listConnections -s 0 -d 1 -p 1 " + plug);
    }
    std::string entry(const std::string& mesh, int n)
    {
        return mesh + "Shape.instObjGroups[0].objectGroups[" + std::to_string(n) + "]";
    }
    using Names = std::vector<std::string>;
};

TEST_F(QuarbShader, WiresTheFaceGroupIntoTheShadingGroup)
{
    ok("select -r redSG chunk");
    EXPECT_EQ(stdoutOf("quarbshader 2"), "");
    EXPECT_EQ(ofType("groupId"), Names{"groupId1"});
    EXPECT_EQ(fed("groupId1.groupId"), (Names{"de.PolyGrpId[2]", entry("chunk", 0) + ".objectGroupId"}));
    EXPECT_EQ(fed(entry("chunk", 0)), Names{"redSG.dagSetMembers[0]"});
    EXPECT_EQ(fed("groupId1.message"), Names{"redSG.groupNodes[0]"});
    // The instance as a whole left the default group.
    EXPECT_TRUE(fed("chunkShape.instObjGroups[0]").empty());

    ok("undo");
    EXPECT_TRUE(ofType("groupId").empty());
    EXPECT_EQ(fed("chunkShape.instObjGroups[0]"), Names{"initialShadingGroup.dagSetMembers[0]"});
    EXPECT_TRUE(fed(entry("chunk", 0)).empty());
    // The face group's element goes with the connection that added it.
    MSelectionList list;
    MPlug groups;
    ASSERT_TRUE(list.add("de.PolyGrpId") && list.getPlug(0, groups));
    MIntArray held;
    groups.getExistingArrayAttributeIndices(held);
    EXPECT_EQ(held.length(), 0u);
    ok("redo");
    EXPECT_EQ(fed(entry("chunk", 0)), Names{"redSG.dagSetMembers[0]"});
    EXPECT_EQ(fed("groupId1.message"), Names{"redSG.groupNodes[0]"});
}

TEST_F(QuarbShader, ReRunMovesTheFaceGroupWithoutASecondGroupNode)
{
    ok("select -r redSG chunk");
    ok("quarbshader 2");
    ok("select -r blueSG chunk");
    ok("quarbshader 2");
    EXPECT_EQ(ofType("groupId"), Names{"groupId1"});
    EXPECT_EQ(fed(entry("chunk", 0)), Names{"blueSG.dagSetMembers[0]"});
    EXPECT_EQ(fed("groupId1.message"), Names{"blueSG.groupNodes[0]"});
    EXPECT_TRUE(fed(entry("chunk", 1)).empty());
    EXPECT_EQ(source("redSG.dagSetMembers[0]"), "");
    EXPECT_EQ(source("redSG.groupNodes[0]"), "");
    // Undo gives the face group back to the first shading group.
    ok("undo");
    EXPECT_EQ(fed(entry("chunk", 0)), Names{"redSG.dagSetMembers[0]"});
    EXPECT_EQ(fed("groupId1.message"), Names{"redSG.groupNodes[0]"});
    ok("redo");
    EXPECT_EQ(fed(entry("chunk", 0)), Names{"blueSG.dagSetMembers[0]"});

    // Another face group takes the next entry and a group node of its own.
    ok("quarbshader 3");
    EXPECT_EQ(ofType("groupId"), (Names{"groupId1", "groupId2"}));
    EXPECT_EQ(fed("groupId2.groupId"), (Names{"de.PolyGrpId[3]", entry("chunk", 1) + ".objectGroupId"}));
    EXPECT_EQ(fed(entry("chunk", 1)), Names{"blueSG.dagSetMembers[1]"});
}

TEST_F(QuarbShader, AShapeSelectedWithItsTransformIsReconnectedOnTheSecondPass)
{
    ok("select -r redSG chunk chunkShape");
    ok("quarbshader 0");
    EXPECT_EQ(ofType("groupId"), Names{"groupId1"});
    EXPECT_EQ(fed(entry("chunk", 0)), Names{"redSG.dagSetMembers[1]"});
    EXPECT_EQ(fed("groupId1.message"), Names{"redSG.groupNodes[1]"});
    EXPECT_TRUE(fed(entry("chunk", 1)).empty());
}

TEST_F(QuarbShader, ShadingGroupComesFromTheFirstGroupOrMaterialSelected)
{
    ok("sets -r true -nss true -em -n dustSG");
    ok("createNode lambert -n dust");
    ok("connectAttr dust.outColor initialParticleSE.surfaceShader");
    ok("createNode lambert -n mixed");
    ok("connectAttr mixed.outColor initialParticleSE.volumeShader");
    ok("connectAttr mixed.outColor dustSG.surfaceShader");
    struct Row {
        const char* selection;
        const char* group; // that the face group joins; "" when the command fails
    };
    const Row rows[] = {
        {"red chunk", "redSG"},
        {"chunk blue", "blueSG"},
        {"blueSG red chunk", "blueSG"},
        {"mixed chunk", "dustSG"},
        {"dust red chunk", "redSG"},
        {"dust chunk", ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.selection);
        ok(std::string("select -r ") + row.selection);
        if (!*row.group) {
            EXPECT_NE(refused("quarbshader 1").find("Fail: No Shading Engine found"), std::string::npos) << errors;
            continue;
        }
        stdoutOf("quarbshader 1");
        const Names members = fed(entry("chunk", 0));
        ASSERT_EQ(members.size(), 1u);
        EXPECT_EQ(members[0].rfind(std::string(row.group) + ".dagSetMembers[", 0), 0u) << members[0];
    }
}

TEST_F(QuarbShader, RefusalsPrintWhyAndChangeNothing)
{
    addMesh("loose", "");
    // One error says what was missing and what to select; nothing more is printed.
    struct Row {
        const char* selection; // "" for none
        const char* call;
        std::vector<const char*> said;
    };
    const Row rows[] = {
        {"", "quarbshader 1", {"Fail: No Mesh Shape found: select", "Fail: No Shading Engine found: select"}},
        {"redSG", "quarbshader 1", {"Fail: No Mesh Shape found: select the meshes"}},
        {"chunk", "quarbshader 1", {"Fail: No Shading Engine found: select a shading group"}},
        {"redSG chunk", "quarbshader", {"quarbshader: give the index of the face group"}},
        {"redSG chunk", "quarbshader \"two\"", {"quarbshader: give the index of the face group"}},
        {"redSG chunk", "quarbshader -1", {"Fail: Face group index must not be negative"}},
        // A mesh with no debris or damage node upstream stops the command before the others move.
        {"redSG chunk loose", "quarbshader 1", {"Fail: No debris or damage node drives |loose|looseShape"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.selection) + " / " + row.call);
        ok(std::string("select -cl; ") + (*row.selection ? std::string("select -r ") + row.selection : ""));
        EXPECT_EQ(stdoutOfRefused(row.call), "");
        // The command's one error, then the interpreter's "command failed".
        EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 2) << errors;
        for (const char* part : row.said) EXPECT_NE(errors.find(part), std::string::npos) << part << "\n" << errors;
        EXPECT_TRUE(ofType("groupId").empty());
        EXPECT_EQ(fed("chunkShape.instObjGroups[0]"), Names{"initialShadingGroup.dagSetMembers[0]"});
    }
}

TEST_F(QuarbShader, HistoryIsFollowedToTheOwnerAndIntermediateShapesAreSkipped)
{
    // chunk -> mid -> de; the owner sits under a group, so the line names it by its path.
    ok("createNode transform -n holder");
    ok("parent de holder");
    addMesh("mid", "");
    ok("connectAttr -f de.OutMesh[0] midShape.inMesh");
    ok("connectAttr -f midShape.outMesh chunkShape.inMesh");
    // A shape with no owner of its own does not count when it is an intermediate object.
    addMesh("orig", "");
    ok("setAttr origShape.intermediateObject 1");
    ok("select -r redSG chunk orig");
    EXPECT_EQ(stdoutOf("quarbshader 4"), "");
    EXPECT_EQ(fed("groupId1.groupId")[0], "de.PolyGrpId[4]");
    EXPECT_EQ(fed(entry("chunk", 0)), Names{"redSG.dagSetMembers[0]"});
    EXPECT_TRUE(fed(entry("orig", 0)).empty());

    // A history that turns back on itself has no owner: the command fails instead of walking on.
    addMesh("a", "");
    addMesh("b", "");
    ok("connectAttr aShape.outMesh bShape.inMesh");
    ok("connectAttr bShape.outMesh aShape.inMesh");
    ok("select -r redSG a");
    EXPECT_NE(refused("quarbshader 1").find("Fail: No debris or damage node drives |a|aShape"), std::string::npos)
        << errors;
}

TEST_F(QuarbShader, EveryOwnerKindAndEveryMeshOfOneOwnerGetTheFaceGroup)
{
    // A damage emitter under a group (named by its path), a damage object (a plain node), and a
    // debris emitter driving a second mesh through its sub-mesh output.
    ok("createNode transform -n holder");
    ok("createNode DamageEmit -n burst -p holder");
    ok("createNode DamageObject -n dent");
    addMesh("burstMesh", "burst.OutMesh");
    addMesh("dentMesh", "dent.OutMesh");
    addMesh("sub", "de.OutSubMesh[0]");
    ok("select -r redSG burstMesh dentMesh chunk sub");
    EXPECT_EQ(stdoutOf("quarbshader 1"), "");

    EXPECT_EQ(ofType("groupId").size(), 3u);
    for (const char* owner : {"burst", "dent"}) {
        const std::string o = owner;
        EXPECT_EQ(fed(source(o + ".PolyGrpId[1]")), (Names{o + ".PolyGrpId[1]", entry(o + "Mesh", 0) + ".objectGroupId"}));
    }
    // The debris emitter's one group node numbers an entry on each of its meshes.
    EXPECT_EQ(fed(source("de.PolyGrpId[1]")),
              (Names{"de.PolyGrpId[1]", entry("chunk", 0) + ".objectGroupId", entry("sub", 0) + ".objectGroupId"}));
    for (const char* mesh : {"burstMesh", "dentMesh", "chunk", "sub"}) {
        SCOPED_TRACE(mesh);
        const Names members = fed(entry(mesh, 0));
        ASSERT_EQ(members.size(), 1u);
        EXPECT_EQ(members[0].rfind("redSG.dagSetMembers[", 0), 0u);
    }
}

} // namespace
