#pragma once
// What the host knows how to create: node types (host and plug-in), plug-in data types and
// plug-in commands, and which plug-in registered what.
//
// Host node types register the same way plug-in nodes do: a creator returning a new MPxNode
// subclass and an initializer adding static attributes. Host code registers its types with a
// NodeTypeRegistrar at static-initialisation time; they are set up, parents first, the first
// time the registry is used.
#include "dg/NodeType.h"

#include <maya/MString.h>
#include <maya/MTypeId.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

class MPxData;
class MSyntax;

namespace kx::dg {

using DataCreator = void* (*)();
using CommandCreator = void* (*)();
using SyntaxCreator = MSyntax (*)();

struct DataType {
    std::string name;
    unsigned id = 0;
    DataCreator creator = nullptr;
    int kind = 0; // MPxData::Type
    std::string plugin;
};

// A plug-in command as MFnPlugin::registerCommand stores it; the MEL layer dispatches it.
struct CommandEntry {
    std::string name;
    CommandCreator creator = nullptr;
    SyntaxCreator syntax = nullptr; // may be null
    std::string plugin;
};

// What one plug-in registered, in registration order.
struct PluginRecord {
    std::string name;
    std::string vendor;
    std::string version;
    std::string apiVersion;
    std::vector<std::string> nodeTypes;
    std::vector<std::string> dataTypes;
    std::vector<std::string> commands;
    std::string uiCreate, uiDelete;
};

// Description of a host node type, for NodeTypeRegistrar.
struct HostTypeInfo {
    const char* name;
    unsigned id;
    NodeCreator creator;       // null for abstract types
    NodeInitializer initialize;
    const char* parent;        // base type name ("dependNode", "dagNode", "shape", ...)
    MFn::Type apiType;
    int kind;                  // MPxNode::Type
};

class Registry {
public:
    static Registry& instance();

    // Node types. Registration fails (and changes nothing) when the name or id is taken or
    // the initializer fails.
    MStatus registerNodeType(const std::string& name, unsigned id, NodeCreator creator,
                             NodeInitializer initialize, int kind, const std::string& plugin,
                             const std::string& classification = std::string());
    MStatus registerHostType(const HostTypeInfo& info);
    MStatus deregisterNodeType(unsigned id);
    NodeType* findType(const std::string& name) const;
    NodeType* findType(unsigned id) const;
    // The type whose initializer is running (static addAttribute/attributeAffects go to it).
    NodeType* initializing() const { return initializing_; }
    std::vector<NodeType*> types() const;

    // Plug-in data types.
    MStatus registerData(const std::string& name, unsigned id, DataCreator creator, int kind,
                         const std::string& plugin);
    MStatus deregisterData(unsigned id);
    const DataType* findData(unsigned id) const;
    const DataType* findData(const std::string& name) const;

    // Plug-in commands.
    MStatus registerCommand(const std::string& name, CommandCreator creator, SyntaxCreator syntax,
                            const std::string& plugin);
    MStatus deregisterCommand(const std::string& name);
    const CommandEntry* findCommand(const std::string& name) const;
    std::vector<std::string> commandNames() const;

    // Plug-ins (by the name their MObject carries). pluginObject makes the MObject a loader
    // hands to initializePlugin/uninitializePlugin; MFnPlugin on it records under that name.
    static MObject pluginObject(const std::string& name);
    static std::string pluginName(const MObject& plugin);
    PluginRecord& plugin(const std::string& name);
    const PluginRecord* findPlugin(const std::string& name) const;
    void forgetPlugin(const std::string& name);

private:
    Registry();
    void setUpHostTypes();
    MStatus initType(NodeType& t, NodeType* parent);
    NodeType* kindBase(int kind) const;

    std::vector<std::unique_ptr<NodeType>> types_;
    std::map<std::string, NodeType*> byName_;
    std::map<unsigned, NodeType*> byId_;
    std::map<unsigned, DataType> data_;
    std::map<std::string, CommandEntry> commands_;
    std::map<std::string, PluginRecord> plugins_;
    NodeType* initializing_ = nullptr;
};

// Queues a host node type for the registry (use at namespace scope in host sources).
struct NodeTypeRegistrar {
    explicit NodeTypeRegistrar(const HostTypeInfo& info);
};

} // namespace kx::dg
