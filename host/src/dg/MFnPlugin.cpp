// The host is no plug-in: it exports no API version of its own.
#define MNoVersionString
#include <maya/MFnPlugin.h>

#include "dg/Refusals.h"
#include "dg/Registry.h"

using namespace kx::dg;

MFnPlugin::MFnPlugin(MObject& plugin, const char* vendor, const char* version,
                     const char* requiredApiVersion, MStatus* status)
{
    // obj_ has to be set first, since pluginName reads the name from it.
    obj_ = plugin;
    PluginRecord& r = Registry::instance().plugin(pluginName());
    // Unloading constructs the set with "Unknown": keep what loading recorded.
    if (vendor && std::string(vendor) != "Unknown")
        r.vendor = vendor;
    // The version follows the same rule as the vendor: null or "Unknown" keeps the recorded text.
    if (version && std::string(version) != "Unknown")
        r.version = version;
    // Only null keeps the earlier API version; there is no "Unknown" case for it.
    if (requiredApiVersion)
        r.apiVersion = requiredApiVersion;
    if (status)
        *status = MS::kSuccess;
}

bool MFnPlugin::accepts(const MObject& object) const
{
    // Tests the object's API type, since a plug-in object is recognised by its type and not by the
    // class of its data.
    return object.apiType() == MFn::kPlugin;
}

// The name is the key to this plug-in's record in the Registry, and the register methods pass it
// along so that each entry carries the name of its plug-in.
std::string MFnPlugin::pluginName() const
{
    return Registry::pluginName(obj_);
}

MStatus MFnPlugin::registerNode(const MString& typeName, const MTypeId& typeId, MCreatorFunction creator,
                                MInitializeFunction initialize, MPxNode::Type type,
                                const MString* classification)
{
    // A null classification is turned into an empty string, because the pointer cannot be
    // dereferenced.
    return Registry::instance().registerNodeType(typeName.asChar(), typeId.id(), creator, initialize, type,
                                                 pluginName(), classification ? classification->asChar() : "");
}

// The type id alone identifies the node type here; the plug-in's name plays no part in removal,
// unlike in registration.
MStatus MFnPlugin::deregisterNode(const MTypeId& typeId)
{
    return Registry::instance().deregisterNodeType(typeId.id());
}

MStatus MFnPlugin::registerData(const MString& typeName, const MTypeId& typeId, MCreatorFunction creator,
                                MPxData::Type type)
{
    return Registry::instance().registerData(typeName.asChar(), typeId.id(), creator, type, pluginName());
}

MStatus MFnPlugin::deregisterData(const MTypeId& typeId)
{
    return Registry::instance().deregisterData(typeId.id());
}

MStatus MFnPlugin::registerCommand(const MString& commandName, MCreatorFunction creator,
                                   MCreateSyntaxFunction syntaxCreator)
{
    return Registry::instance().registerCommand(commandName.asChar(), creator, syntaxCreator, pluginName());
}

MStatus MFnPlugin::deregisterCommand(const MString& commandName)
{
    // Commands are removed by name, as they have no type id.
    return Registry::instance().deregisterCommand(commandName.asChar());
}

// Records the names of the two UI procedures in the plug-in's record without running them. The
// last two arguments are ignored. When refused returns true the record is left unchanged.
MStatus MFnPlugin::registerUI(const MString& creationProc, const MString& deletionProc, const MString&,
                              const MString&)
{
    if (refused("MFnPlugin::registerUI"))
        return MS::kFailure;
    PluginRecord& r = Registry::instance().plugin(pluginName());
    r.uiCreate = creationProc.asChar();
    r.uiDelete = deletionProc.asChar();
    return MS::kSuccess;
}

// Shared lookup behind vendor, version and apiVersion. It sets status for them, and a null result
// means there is no record under that name.
static const PluginRecord* record(const std::string& name, MStatus* status)
{
    const PluginRecord* r = Registry::instance().findPlugin(name);
    if (status)
        *status = r ? MS::kSuccess : MS::kFailure;
    return r;
}

MString MFnPlugin::vendor(MStatus* status) const
{
    // status is already set by record, so only the null case is left to handle, with an empty
    // string.
    const PluginRecord* r = record(pluginName(), status);
    return r ? MString(r->vendor) : MString();
}

MString MFnPlugin::version(MStatus* status) const
{
    const PluginRecord* r = record(pluginName(), status);
    return r ? MString(r->version) : MString();
}

MString MFnPlugin::apiVersion(MStatus* status) const
{
    const PluginRecord* r = record(pluginName(), status);
    return r ? MString(r->apiVersion) : MString();
}

MString MFnPlugin::name(MStatus* status) const
{
    // The name comes from obj_ without a Registry lookup, so this succeeds even when the plug-in
    // has no record.
    if (status)
        *status = MS::kSuccess;
    return MString(pluginName());
}
