// Loading registers what the tables list, sets the MEL globals and installs the callbacks;
// unloading takes back exactly what loading registered.
#include "PluginFixture.h"

#include "BuildConfig.h"
#include "dg/Messages.h"
#include "plugin/RegistrationTables.h"

#include <maya/MPxData.h>
#include <maya/MSceneMessage.h>

#include <set>

extern "C" MStatus initializePlugin(MObject obj);
extern "C" MStatus uninitializePlugin(MObject obj);

using kx::dg::Registry;

namespace {

const char* const kPlugin = "kolvex";

class PluginLoad : public PluginScene {
protected:
    void load() { ASSERT_TRUE(initializePlugin(Registry::pluginObject(kPlugin))); }
    void unload() { ASSERT_TRUE(uninitializePlugin(Registry::pluginObject(kPlugin))); }
    void TearDown() override
    {
        Registry::instance().forgetPlugin(kPlugin);
        PluginScene::TearDown();
    }
};

struct DataRow {
    const char* name;
    unsigned id;
};

// The exchanged data types with the ids scenes were saved with.
const DataRow kDataTypes[] = {
    {"DebrisData", 0x107380},       {"BakeData", 0x107383},      {"RecordData", 0x107387},
    {"DebrisSolverData", 0x10738A}, {"RigidBodyData", 0x10738D}, {"ConstraintData", 0x10738E},
    {"ExplosiveData", 0x10738F},
};

TEST_F(PluginLoad, RegistersEveryTableEntryAndUnloadTakesAllBack)
{
    load();
    ASSERT_EQ(dataTypeTable().size(), std::size(kDataTypes));
    for (size_t i = 0; i < std::size(kDataTypes); ++i) {
        SCOPED_TRACE(kDataTypes[i].name);
        EXPECT_STREQ(dataTypeTable()[i].name, kDataTypes[i].name);
        const kx::dg::DataType* d = Registry::instance().findData(kDataTypes[i].id);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->name, kDataTypes[i].name);
        EXPECT_EQ(d->kind, MPxData::kData);
        EXPECT_EQ(d->plugin, kPlugin);
    }
    for (const CommandEntry& e : commandTable())
        EXPECT_NE(Registry::instance().findCommand(e.name), nullptr) << e.name;
    for (const NodeEntry& e : nodeTable()) {
        const kx::dg::NodeType* t = Registry::instance().findType(e.id.id());
        ASSERT_NE(t, nullptr) << e.name;
        EXPECT_EQ(t->name, e.name);
        EXPECT_EQ(t->kind, static_cast<int>(e.kind)) << e.name;
    }
    EXPECT_TRUE(errors.empty()) << errors;

    unload();
    for (const DataRow& row : kDataTypes)
        EXPECT_EQ(Registry::instance().findData(row.id), nullptr) << row.name;
    for (const CommandEntry& e : commandTable())
        EXPECT_EQ(Registry::instance().findCommand(e.name), nullptr) << e.name;
    for (const NodeEntry& e : nodeTable())
        EXPECT_EQ(Registry::instance().findType(e.id.id()), nullptr) << e.name;
}

TEST_F(PluginLoad, SetsTheMelGlobalsAndSourcesTheMenuScript)
{
    load();
    EXPECT_EQ(ok("global int $QK_RampVersion; $QK_RampVersion"), std::to_string(KOLVEX_RAMP_VERSION));
    EXPECT_TRUE(host().interp().hasGlobal("QK_CURRENTRIGIDSOLVER"));
    EXPECT_EQ(ok("global int $QK_MenuUp; $QK_MenuUp"), "0"); // defined by the sourced script
    unload();
    // Maya's MEL environment keeps both after unloading.
    EXPECT_EQ(ok("global int $QK_RampVersion; $QK_RampVersion"), std::to_string(KOLVEX_RAMP_VERSION));
}

TEST_F(PluginLoad, UnloadRanksAreAPermutationOfTheTables)
{
    std::set<int> commandRanks, nodeRanks;
    for (const CommandEntry& e : commandTable())
        EXPECT_TRUE(commandRanks.insert(e.unloadRank).second) << e.name;
    for (const NodeEntry& e : nodeTable())
        EXPECT_TRUE(nodeRanks.insert(e.unloadRank).second) << e.name;
    EXPECT_EQ(commandsInUnloadOrder().size(), commandTable().size());
    EXPECT_EQ(nodesInUnloadOrder().size(), nodeTable().size());
}

TEST_F(PluginLoad, SceneMessagesRefreshTheWindowUntilUnload)
{
    ok("global int $refreshes = 0; global proc UpdateQuarbWindow() { global int $refreshes; $refreshes++; }");
    load();
    kx::dg::raiseSceneMessage(MSceneMessage::kSceneUpdate);
    kx::dg::raiseSceneMessage(MSceneMessage::kAfterImport);
    kx::dg::raiseSceneMessage(MSceneMessage::kBeforeSave); // not one of ours
    ok("file -f -new");                                     // raises kAfterNew
    EXPECT_EQ(ok("global int $refreshes; $refreshes"), "3");
    unload();
    kx::dg::raiseSceneMessage(MSceneMessage::kSceneUpdate);
    ok("file -f -new");
    EXPECT_EQ(ok("global int $refreshes; $refreshes"), "3");
}

TEST_F(PluginLoad, ATypeIdHeldByAnotherPluginFailsAloneAndStaysTheirs)
{
    auto otherCreator = []() -> void* { return nullptr; };
    ASSERT_TRUE(Registry::instance().registerData("OtherBake", 0x107383, otherCreator, MPxData::kData, "other"));
    testing::internal::CaptureStderr();
    load();
    const std::string reported = testing::internal::GetCapturedStderr();
    EXPECT_NE(reported.find("kolvex: could not register data type \"BakeData\""), std::string::npos) << reported;
    EXPECT_EQ(Registry::instance().findData(0x107383)->plugin, "other");
    EXPECT_NE(Registry::instance().findData(0x107380), nullptr);
    EXPECT_NE(Registry::instance().findData(0x10738F), nullptr);
    unload();
    ASSERT_NE(Registry::instance().findData(0x107383), nullptr);
    EXPECT_EQ(Registry::instance().findData(0x107383)->name, "OtherBake");
    EXPECT_EQ(Registry::instance().findData(0x107380), nullptr);
    Registry::instance().deregisterData(0x107383);
    Registry::instance().forgetPlugin("other");
}

} // namespace
