/*
 * Holds the tables of node types, data types and commands, plus a record for each plug-in of what
 * it registered. Registrars that run before the first use of the registry only queue their
 * descriptions; the first instance() call builds the root type and then works through the queue.
 * Host and plug-in node types both pass through initType, which inherits from the parent and runs
 * the initializer while initializing_ points at the type. They enter types_ and the lookup maps
 * only if that succeeds. types_ owns the node types; the maps merely point at them.
 */
#include "dg/Registry.h"

#include "dg/Messages.h"

#include <maya/MPxNode.h>

#include <cstdio>

namespace kx::dg {

namespace {

// A function-local static is constructed on first use, so a registrar in another source file can
// queue a type before this file's own statics are initialised.
std::vector<HostTypeInfo>& pendingHostTypes()
{
    static std::vector<HostTypeInfo> pending;
    return pending;
}

// Attributes every node has.
MStatus initDependNode()
{
    return MPxNode::initializeBaseAttributes();
}

} // namespace

namespace {
// Constant initialisation sets this before any registrar can run, so reading it during static
// initialisation is well defined.
bool g_setUp = false;
}

NodeTypeRegistrar::NodeTypeRegistrar(const HostTypeInfo& info)
{
    // A registrar that runs after the registry was first used registers at once.
    if (g_setUp)
        Registry::instance().registerHostType(info);
    else
        pendingHostTypes().push_back(info);
}

Registry& Registry::instance()
{
    // Host type initializers call back into the registry, so it exists before they run.
    static Registry* registry = nullptr;
    // The pointer is assigned before the setup starts, so a nested instance() call from an
    // initializer finds it set and skips this block. The object is never deleted, which keeps it
    // usable during static destruction.
    if (!registry) {
        registry = new Registry();
        registry->setUpHostTypes();
        g_setUp = true;
    }
    return *registry;
}

Registry::Registry() = default;

// Builds the root type by hand, because registerHostType needs a parent to fall back on, then
// registers the queued types in passes.
void Registry::setUpHostTypes()
{
    auto base = std::make_unique<NodeType>();
    base->name = "dependNode";
    base->abstract = true;
    base->apiType = MFn::kDependencyNode;
    base->fnTypes = {MFn::kNamedObject, MFn::kDependencyNode};
    base->initialize = initDependNode;
    NodeType* b = base.get();
    types_.push_back(std::move(base));
    // Unlike later types, the root is entered by name before its initializer runs, and it gets no
    // entry in byId_.
    byName_[b->name] = b;
    initializing_ = b;
    b->initialize();
    initializing_ = nullptr;
    b->finish();
    b->initialized = true;

    // Parents first; a parent nobody registers falls back to dependNode.
    std::vector<HostTypeInfo> pending = pendingHostTypes();
    // Each pass registers the entries whose parent is known or is not queued at all, and leaves
    // the rest. With the queue C (parent B), B (parent A), A (no parent), the first pass takes A,
    // the second B and the third C.
    while (!pending.empty()) {
        bool progress = false;
        for (size_t i = 0; i < pending.size();) {
            const HostTypeInfo& info = pending[i];
            bool parentKnown = !info.parent || findType(info.parent);
            bool parentPending = false;
            for (const auto& p : pending)
                if (info.parent && std::string(p.name) == info.parent)
                    parentPending = true;
            if (parentKnown || !parentPending) {
                MStatus st = registerHostType(info);
                if (!st)
                    reportError(MString("cannot register host node type ") + info.name);
                // An entry leaves the queue even when its registration failed, so it cannot stall
                // the loop. info refers into the vector and must not be used after the erase; i
                // stays because the next entry has moved into its slot.
                pending.erase(pending.begin() + static_cast<long>(i));
                progress = true;
            } else {
                ++i;
            }
        }
        // A pass without progress means that the remaining entries wait on each other in a cycle.
        // They go under dependNode instead, and the break is needed because nothing is removed
        // from the queue here.
        if (!progress) {
            for (const auto& info : pending) {
                HostTypeInfo fallback = info;
                fallback.parent = "dependNode";
                registerHostType(fallback);
            }
            break;
        }
    }
}

// Completes a type its caller has filled in but not yet entered in a table. The caller must check
// the status and drop the type on failure.
MStatus Registry::initType(NodeType& t, NodeType* parent)
{
    t.parent = parent;
    if (parent) {
        // Inheritance comes before the initializer, so the parent's attributes are already in
        // place when the type adds its own. The function types start as a copy of the parent's,
        // and the type's own kind is appended unless it is already there.
        t.inheritFrom(*parent);
        t.fnTypes = parent->fnTypes;
    }
    if (t.apiType != MFn::kInvalid && !t.hasFn(t.apiType))
        t.fnTypes.push_back(t.apiType);
    // The previous pointer is restored, not cleared, so that a registration made inside another
    // type's initializer hands the static attribute calls back to the outer type.
    NodeType* previous = initializing_;
    initializing_ = &t;
    MStatus st = t.initialize ? t.initialize() : MStatus(MS::kSuccess);
    initializing_ = previous;
    t.finish();
    t.initialized = true;
    return st;
}

// Fails without a message on a missing name, or a name or id already taken. An id of 0 means the
// type has none: it is neither checked nor entered in byId_. A null creator makes the type
// abstract.
MStatus Registry::registerHostType(const HostTypeInfo& info)
{
    if (!info.name || findType(info.name) || (info.id && findType(info.id)))
        return MS::kFailure;
    auto t = std::make_unique<NodeType>();
    t->name = info.name;
    t->id = info.id;
    t->kind = info.kind;
    t->creator = info.creator;
    t->initialize = info.initialize;
    t->abstract = info.creator == nullptr;
    t->apiType = info.apiType;
    NodeType* parent = findType(info.parent ? info.parent : "dependNode");
    if (!parent)
        parent = findType("dependNode");
    MStatus st = initType(*t, parent);
    if (!st)
        return st;
    NodeType* raw = t.get();
    types_.push_back(std::move(t));
    byName_[raw->name] = raw;
    if (raw->id)
        byId_[raw->id] = raw;
    return MS::kSuccess;
}

// Tries the base types from the most specific to the most general and returns the first one
// registered. If only "shape" and "dependNode" exist, a locator gets "shape".
NodeType* Registry::kindBase(int kind) const
{
    const char* chain[3] = {"dependNode", nullptr, nullptr};
    if (kind == MPxNode::kLocatorNode) {
        chain[0] = "locator";
        chain[1] = "shape";
        chain[2] = "dependNode";
    } else if (kind == MPxNode::kEmitterNode) {
        chain[0] = "pointEmitter";
        chain[1] = "dependNode";
    }
    for (const char* n : chain)
        if (n)
            if (NodeType* t = findType(n))
                return t;
    return findType("dependNode");
}

// The checks run before anything is built, and the type is entered in the tables last, so each
// failure return leaves the tables as they were.
MStatus Registry::registerNodeType(const std::string& name, unsigned id, NodeCreator creator,
                                   NodeInitializer initialize, int kind,
                                   const std::string& plugin, const std::string& classification)
{
    if (name.empty() || !creator) {
        reportError(MString("cannot register node type \"") + name.c_str() + "\": no creator");
        return MS::kInvalidParameter;
    }
    if (findType(name)) {
        reportError(MString("node type \"") + name.c_str() + "\" is already registered");
        return MS::kFailure;
    }
    if (findType(id)) {
        char hex[32];
        std::snprintf(hex, sizeof hex, "0x%x", id);
        reportError(MString("type id ") + hex + " of node type \"" + name.c_str() +
                    "\" is already registered by \"" + findType(id)->name.c_str() + "\"");
        return MS::kFailure;
    }
    // Node types and data types share one range of ids; registerData makes the matching check from
    // its side.
    if (findData(id)) {
        reportError(MString("type id of node type \"") + name.c_str() + "\" is taken by a data type");
        return MS::kFailure;
    }
    auto t = std::make_unique<NodeType>();
    t->name = name;
    t->id = id;
    t->kind = kind;
    t->creator = creator;
    t->initialize = initialize;
    t->plugin = plugin;
    t->classification = classification;
    switch (kind) {
    case MPxNode::kLocatorNode: t->apiType = MFn::kPluginLocatorNode; break;
    case MPxNode::kEmitterNode: t->apiType = MFn::kPluginEmitterNode; break;
    default: t->apiType = MFn::kPluginDependNode; break;
    }
    // The kinds a locator or emitter is, whether or not the DAG types are registered.
    std::vector<MFn::Type> implied;
    if (kind == MPxNode::kLocatorNode)
        implied = {MFn::kDagNode, MFn::kShape, MFn::kLocator};
    else if (kind == MPxNode::kEmitterNode)
        implied = {MFn::kDagNode, MFn::kTransform, MFn::kEmitter};
    MStatus st = initType(*t, kindBase(kind));
    // This has to follow initType, which replaces fnTypes with a copy of the parent's list. The
    // hasFn test avoids a second entry for a kind the parent already brought.
    for (MFn::Type f : implied)
        if (!t->hasFn(f))
            t->fnTypes.push_back(f);
    if (!st) {
        reportError(MString("initialize of node type \"") + name.c_str() + "\" failed");
        return st;
    }
    NodeType* raw = t.get();
    types_.push_back(std::move(t));
    byName_[name] = raw;
    byId_[id] = raw;
    // The parameter hides the method of the same name, hence this->. The record is created here if
    // the plug-in has none yet.
    if (!plugin.empty())
        this->plugin(plugin).nodeTypes.push_back(name);
    return MS::kSuccess;
}

// Refuses types that carry no plug-in name, as host types do. Afterwards the name and id are free
// to be registered again.
MStatus Registry::deregisterNodeType(unsigned id)
{
    NodeType* t = findType(id);
    if (!t || t->plugin.empty())
        return MS::kFailure;
    byName_.erase(t->name);
    byId_.erase(id);
    if (PluginRecord* p = plugins_.count(t->plugin) ? &plugins_[t->plugin] : nullptr) {
        auto& v = p->nodeTypes;
        for (auto it = v.begin(); it != v.end(); ++it)
            if (*it == t->name) {
                v.erase(it);
                break;
            }
    }
    // The type object stays: nodes of it may still exist (deleted nodes held by undo).
    return MS::kSuccess;
}

NodeType* Registry::findType(const std::string& name) const
{
    auto it = byName_.find(name);
    return it == byName_.end() ? nullptr : it->second;
}

NodeType* Registry::findType(unsigned id) const
{
    auto it = byId_.find(id);
    return it == byId_.end() ? nullptr : it->second;
}

// types_ also keeps deregistered types. Comparing pointers rather than names leaves out an old
// type whose name has since been registered anew.
std::vector<NodeType*> Registry::types() const
{
    std::vector<NodeType*> v;
    for (const auto& t : types_)
        if (findType(t->name) == t.get())
            v.push_back(t.get());
    return v;
}

MStatus Registry::registerData(const std::string& name, unsigned id, DataCreator creator, int kind,
                               const std::string& plugin)
{
    if (name.empty() || !creator)
        return MS::kInvalidParameter;
    if (data_.count(id) || findData(name) || findType(id)) {
        reportError(MString("data type \"") + name.c_str() + "\" or its type id is already registered");
        return MS::kFailure;
    }
    data_[id] = DataType{name, id, creator, kind, plugin};
    if (!plugin.empty())
        this->plugin(plugin).dataTypes.push_back(name);
    return MS::kSuccess;
}

// The entry is stored by value and destroyed here, so a pointer obtained from findData is valid
// only until its type is deregistered.
MStatus Registry::deregisterData(unsigned id)
{
    auto it = data_.find(id);
    if (it == data_.end())
        return MS::kFailure;
    // The count test comes first because operator[] would otherwise create an empty record.
    if (plugins_.count(it->second.plugin)) {
        auto& v = plugins_[it->second.plugin].dataTypes;
        for (auto j = v.begin(); j != v.end(); ++j)
            if (*j == it->second.name) {
                v.erase(j);
                break;
            }
    }
    data_.erase(it);
    return MS::kSuccess;
}

const DataType* Registry::findData(unsigned id) const
{
    auto it = data_.find(id);
    return it == data_.end() ? nullptr : &it->second;
}

// The map is keyed by id, so a lookup by name walks through the entries.
const DataType* Registry::findData(const std::string& name) const
{
    for (const auto& d : data_)
        if (d.second.name == name)
            return &d.second;
    return nullptr;
}

MStatus Registry::registerCommand(const std::string& name, CommandCreator creator, SyntaxCreator syntax,
                                  const std::string& plugin)
{
    if (name.empty() || !creator)
        return MS::kInvalidParameter;
    if (commands_.count(name)) {
        reportError(MString("command \"") + name.c_str() + "\" is already registered");
        return MS::kFailure;
    }
    commands_[name] = CommandEntry{name, creator, syntax, plugin};
    if (!plugin.empty())
        this->plugin(plugin).commands.push_back(name);
    return MS::kSuccess;
}

// As with data types, pointers from findCommand end with the entry.
MStatus Registry::deregisterCommand(const std::string& name)
{
    auto it = commands_.find(name);
    if (it == commands_.end())
        return MS::kFailure;
    if (plugins_.count(it->second.plugin)) {
        auto& v = plugins_[it->second.plugin].commands;
        for (auto j = v.begin(); j != v.end(); ++j)
            if (*j == name) {
                v.erase(j);
                break;
            }
    }
    commands_.erase(it);
    return MS::kSuccess;
}

const CommandEntry* Registry::findCommand(const std::string& name) const
{
    auto it = commands_.find(name);
    return it == commands_.end() ? nullptr : &it->second;
}

// The names come out sorted, since they are the keys of a std::map.
std::vector<std::string> Registry::commandNames() const
{
    std::vector<std::string> v;
    for (const auto& c : commands_)
        v.push_back(c.first);
    return v;
}

namespace {

class PluginObject : public kx::Object {
public:
    explicit PluginObject(std::string n) : name(std::move(n)) {}
    MFn::Type apiType() const override { return MFn::kPlugin; }
    std::string name;
};

} // namespace

MObject Registry::pluginObject(const std::string& name)
{
    return MObject(std::make_shared<PluginObject>(name));
}

std::string Registry::pluginName(const MObject& plugin)
{
    const auto* p = kx::objectAs<PluginObject>(plugin);
    // A loader that passes no object (or a null one) registers under one shared name.
    return p ? p->name : std::string("unnamed");
}

// Creates the record on first use. The reference stays valid while other plug-ins are added,
// because std::map does not move its elements, and ends with forgetPlugin.
PluginRecord& Registry::plugin(const std::string& name)
{
    PluginRecord& r = plugins_[name];
    r.name = name;
    return r;
}

const PluginRecord* Registry::findPlugin(const std::string& name) const
{
    auto it = plugins_.find(name);
    return it == plugins_.end() ? nullptr : &it->second;
}

// Drops only the record. The plug-in's types and commands stay in their own tables, so they must
// be deregistered separately, while the record still lists them.
void Registry::forgetPlugin(const std::string& name)
{
    plugins_.erase(name);
}

} // namespace kx::dg
