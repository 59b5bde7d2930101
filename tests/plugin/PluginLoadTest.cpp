// Loading registers what the tables list, sets the MEL globals and installs the callbacks;
// unloading takes back exactly what loading registered.
#include "PluginFixture.h"

#include "BuildConfig.h"
#include "dg/Messages.h"
#include "dg/Refusals.h"
#include "plugin/RegistrationTables.h"

#include <maya/MPxData.h>
#include <maya/MSceneMessage.h>

#include <string>
#include <vector>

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

struct NodeRow {
    const char* name;
    unsigned id;
    MPxNode::Type kind;
};

// Every node type of the plug-in with the id scenes were saved with and its kind, in the order
// the types register. The rows of node types that have not landed yet are not looked for.
const NodeRow kNodeTypes[] = {
    {"DebrisEmit", 0x1073B0, MPxNode::kEmitterNode},    {"DamageEmit", 0x1073B1, MPxNode::kEmitterNode},
    {"DamageObject", 0x1073C3, MPxNode::kDependNode},   {"FluidParticle", 0x1073B2, MPxNode::kDependNode},
    {"Slab", 0x1073AA, MPxNode::kDependNode},           {"QuarbDataHandler", 0x1073AD, MPxNode::kDependNode},
    {"MasterControl", 0x1073AE, MPxNode::kDependNode},  {"Explosive", 0x1073B6, MPxNode::kDependNode},
    {"QuarbSurface", 0x1073B7, MPxNode::kDependNode},   {"DebrisSolver", 0x1073B8, MPxNode::kDependNode},
    {"ZqSolver", 0x1073CA, MPxNode::kLocatorNode},      {"ExplosiveLocator", 0x1073BD, MPxNode::kLocatorNode},
    {"DeformDataRamp", 0x1073C0, MPxNode::kDependNode}, {"ZqRigidBody", 0x1073C4, MPxNode::kDependNode},
    {"ZqRigidBodyLocator", 0x1073C6, MPxNode::kLocatorNode}, {"ZqField", 0x1073C7, MPxNode::kDependNode},
    {"Sweep", 0x1073BC, MPxNode::kDependNode},          {"GlueObject", 0x1073AC, MPxNode::kDependNode},
    {"GlueSolver", 0x1073C5, MPxNode::kDependNode},
};
const char* const kNodeUnloadOrder[] = {
    "DebrisEmit",   "DamageEmit",     "DamageObject", "FluidParticle",  "Slab",
    "QuarbDataHandler", "MasterControl", "Explosive", "ExplosiveLocator", "QuarbSurface",
    "DebrisSolver", "ZqSolver",       "DeformDataRamp", "ZqRigidBody",  "ZqRigidBodyLocator",
    "ZqField",      "Sweep",          "GlueObject",   "GlueSolver",
};
const char* const kCommands[] = {"mchook",        "fluidhook", "ParticleDyn", "quarbshader", "explosivehook",
                                 "quarbhook",     "damagehook", "rbhook",     "rbmerge"};
const char* const kCommandUnloadOrder[] = {"ParticleDyn",   "quarbshader", "fluidhook", "mchook", "explosivehook",
                                           "quarbhook",     "damagehook",  "rbhook",    "rbmerge"};

// Whether the names come in the order of the reference list, every one of them in it.
template <size_t N>
bool followsOrder(const std::vector<std::string>& names, const char* const (&order)[N])
{
    size_t at = 0;
    for (const std::string& n : names) {
        while (at < N && n != order[at])
            ++at;
        if (at == N)
            return false;
        ++at;
    }
    return true;
}

template <typename Entry>
std::vector<std::string> namesOf(const std::vector<Entry>& entries)
{
    std::vector<std::string> names;
    for (const Entry& e : entries)
        names.push_back(e.name);
    return names;
}

TEST_F(PluginLoad, NodeTypesAndCommandsCarryTheirIdsKindsAndOrders)
{
    load();
    std::vector<std::string> registered;
    for (const NodeRow& row : kNodeTypes) {
        const kx::dg::NodeType* t = Registry::instance().findType(row.name);
        if (!t)
            continue;
        registered.push_back(row.name);
        EXPECT_EQ(t->id, row.id) << row.name;
        EXPECT_EQ(t->kind, static_cast<int>(row.kind)) << row.name;
        EXPECT_EQ(t->plugin, kPlugin) << row.name;
    }
    // Every node the plug-in brings is one of these.
    EXPECT_EQ(namesOf(nodeTable()), registered);
    EXPECT_TRUE(followsOrder(namesOf(nodesInUnloadOrder()), kNodeUnloadOrder));

    std::vector<std::string> commands;
    for (const char* name : kCommands)
        if (Registry::instance().findCommand(name))
            commands.push_back(name);
    EXPECT_EQ(namesOf(commandTable()), commands);
    EXPECT_TRUE(followsOrder(namesOf(commandsInUnloadOrder()), kCommandUnloadOrder));
    unload();
}

TEST_F(PluginLoad, ReportsEveryRegistrationThatFailsByName)
{
    kx::dg::refuseNextCalls("MFnPlugin::registerUI");
    kx::dg::refuseNextCalls("MSceneMessage::addCallback");
    kx::dg::refuseNextCalls("MConditionMessage::addConditionCallback");
    ok("global int $refreshes = 0; global proc UpdateQuarbWindow() { global int $refreshes; $refreshes++; }");
    testing::internal::CaptureStderr();
    load();
    const std::string reported = testing::internal::GetCapturedStderr();
    for (const char* line : {"kolvex: could not register menu procedures \"CreateQuarbCodeMenu\"",
                             "kolvex: could not install scene callback \"kSceneUpdate\"",
                             "kolvex: could not install condition callback \"delete\""})
        EXPECT_NE(reported.find(line), std::string::npos) << line << "\n" << reported;
    EXPECT_EQ(reported.find("kAfterNew"), std::string::npos) << reported;
    // The rest is in place.
    kx::dg::raiseSceneMessage(MSceneMessage::kAfterImport);
    EXPECT_EQ(ok("global int $refreshes; $refreshes"), "1");
    unload();
}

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
