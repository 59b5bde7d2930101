// Entry points Maya calls when it loads and unloads the plug-in.
#include "BuildConfig.h"

#include "foundation/PluginBusy.h"
#include "plugin/RegistrationTables.h"
#include "plugin/SceneCallbacks.h"
#include "record/RecordNode.h"

#include <maya/MConditionMessage.h>
#include <maya/MFnPlugin.h>
#include <maya/MGlobal.h>
#include <maya/MMessage.h>
#include <maya/MObject.h>
#include <maya/MPxData.h>
#include <maya/MSceneMessage.h>
#include <maya/MStatus.h>
#include <maya/MString.h>

#include <set>
#include <string>

#define KOLVEX_STRINGIFY_(x) #x
#define KOLVEX_STRINGIFY(x) KOLVEX_STRINGIFY_(x)

// MFnPlugin.h exports MApiVersion, the API generation this build binds to, from this file: every
// other file of the plug-in that includes it defines MNoVersionString first.

namespace {

const char* const kVendor = "kolvex";
const char* const kVersion = "kolvex 1.7 (Build R4)";

MCallbackId sceneUpdateCallbackId = 0;
MCallbackId afterNewCallbackId = 0;
MCallbackId afterImportCallbackId = 0;
MCallbackId deleteCallbackId = 0;
// A recording ends with the scene that holds it, and with the session: its take is finished then.
MCallbackId takeCallbackIds[3] = {0, 0, 0};
MCallbackId takeDeleteCallbackId = 0;

void finishTakes(void*)
{
    RecordNode::finishAllTakes();
}

void settleDeletedHandlers(bool deleting, void*)
{
    if (!deleting)
        RecordNode::settleDeletedHandlers();
}

// What this load registered. A name or id that another plug-in holds was not ours to register,
// so it is not ours to take back at unload either.
std::set<std::string> registeredCommands;
std::set<unsigned> registeredNodes;
std::set<unsigned> registeredData;

// A failed entry stays out and the rest still loads, so that one clash with another plug-in
// does not take the whole library down; but the user is told which entry is missing.
bool succeeded(const MStatus& status, const char* what, const char* name)
{
    if (!status)
        status.perror(MString("kolvex: could not ") + what + " \"" + name + "\"");
    return static_cast<bool>(status);
}

} // namespace

PLUGIN_EXPORT MStatus initializePlugin(MObject obj)
{
    pluginBusy = false;
    // The menu scripts read the ramp version to build the ramp widgets of this Maya generation.
    MGlobal::executeCommand("global int $QK_RampVersion = " KOLVEX_STRINGIFY(KOLVEX_RAMP_VERSION), false, false);
    MGlobal::executeCommand("source \"CreateQuarbCodeMenu\"", false, false);

    MFnPlugin plugin(obj, kVendor, kVersion, "Any");
    for (const DataTypeEntry& e : dataTypeTable())
        if (succeeded(plugin.registerData(e.name, e.id, e.creator, MPxData::kData), "register data type", e.name))
            registeredData.insert(e.id.id());
    for (const CommandEntry& e : commandTable())
        if (succeeded(plugin.registerCommand(e.name, e.creator, e.syntax), "register command", e.name))
            registeredCommands.insert(e.name);
    for (const NodeEntry& e : nodeTable())
        if (succeeded(plugin.registerNode(e.name, e.id, e.creator, e.initialize, e.kind), "register node", e.name))
            registeredNodes.insert(e.id.id());
    succeeded(plugin.registerUI("CreateQuarbCodeMenu", "RemoveQuarbCodeMenu", "", ""), "register menu procedures",
              "CreateQuarbCodeMenu");

    const struct {
        MSceneMessage::Message message;
        const char* name;
        MCallbackId& id;
    } sceneCallbacks[] = {
        {MSceneMessage::kSceneUpdate, "kSceneUpdate", sceneUpdateCallbackId},
        {MSceneMessage::kAfterNew, "kAfterNew", afterNewCallbackId},
        {MSceneMessage::kAfterImport, "kAfterImport", afterImportCallbackId},
    };
    MStatus status;
    for (const auto& c : sceneCallbacks) {
        c.id = MSceneMessage::addCallback(c.message, updateWindowCallback, nullptr, &status);
        succeeded(status, "install scene callback", c.name);
    }
    deleteCallbackId = MConditionMessage::addConditionCallback("delete", deleteConditionCallback, nullptr, &status);
    succeeded(status, "install condition callback", "delete");
    const struct {
        MSceneMessage::Message message;
        const char* name;
    } takeEnds[] = {{MSceneMessage::kBeforeNew, "kBeforeNew"},
                    {MSceneMessage::kBeforeOpen, "kBeforeOpen"},
                    {MSceneMessage::kMayaExiting, "kMayaExiting"}};
    for (int i = 0; i < 3; ++i) {
        takeCallbackIds[i] = MSceneMessage::addCallback(takeEnds[i].message, finishTakes, nullptr, &status);
        succeeded(status, "install scene callback", takeEnds[i].name);
    }
    takeDeleteCallbackId = MConditionMessage::addConditionCallback("delete", settleDeletedHandlers, nullptr, &status);
    succeeded(status, "install condition callback", "delete");

    // The rigid-body commands keep the current solver's name here.
    MGlobal::executeCommand("global string $QK_CURRENTRIGIDSOLVER", false, false);
    return MS::kSuccess;
}

PLUGIN_EXPORT MStatus uninitializePlugin(MObject obj)
{
    MFnPlugin plugin(obj, "Unknown", "Unknown", "Any");
    MMessage::removeCallback(sceneUpdateCallbackId);
    MMessage::removeCallback(afterNewCallbackId);
    MMessage::removeCallback(afterImportCallbackId);
    MMessage::removeCallback(deleteCallbackId);
    MMessage::removeCallback(takeDeleteCallbackId);
    // Unloading takes the handlers' type away: every take still recording is finished first.
    RecordNode::finishAllTakes();
    for (MCallbackId& id : takeCallbackIds)
        MMessage::removeCallback(id);

    for (const CommandEntry& e : commandsInUnloadOrder())
        if (registeredCommands.erase(e.name))
            succeeded(plugin.deregisterCommand(e.name), "deregister command", e.name);
    for (const NodeEntry& e : nodesInUnloadOrder())
        if (registeredNodes.erase(e.id.id()))
            succeeded(plugin.deregisterNode(e.id), "deregister node", e.name);
    for (const DataTypeEntry& e : dataTypeTable())
        if (registeredData.erase(e.id.id()))
            succeeded(plugin.deregisterData(e.id), "deregister data type", e.name);
    return MS::kSuccess;
}
