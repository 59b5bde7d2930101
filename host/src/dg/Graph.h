#pragma once
// The scene's dependency graph, and the host-internal API the MEL commands, the DAG layer and
// the API classes build on. Plug-in code never includes this.
//
// Behaviour (the contract the API classes rely on):
//  - Nodes live in creation order; names are unique and match [A-Za-z_][A-Za-z0-9_]*.
//    A trailing "#" takes the lowest free number; a plain name that is taken loses its
//    trailing digits and gets the lowest free number appended.
//  - Evaluation is pull-based. Setting a value, making or breaking a connection and setting
//    the time dirty what depends on the changed plug (attributeAffects inside a node,
//    connections across nodes, compound parents and children); spreading stops at plugs that
//    are already dirty. Nothing computes until a dirty plug is read.
//  - Reading a dirty destination copies from its source (pulling the source first); data
//    objects pass by reference. A number arriving is stored as a set one is (see dg/Values.h).
//    Reading a dirty computed plug runs the node's compute once. A plug-in node's plug that its
//    compute did not set clean stays dirty and is computed again at the next read; the host's
//    own nodes (and what a plug-in node inherits from them, when its compute does not handle
//    it) are clean afterwards whatever compute returned. A node whose nodeState is 2 never
//    computes: its outputs keep their values.
//  - A plug that is read again while it is being evaluated (a cycle) returns its current
//    value instead of recursing.
//  - Array attributes are sparse: elements exist once set, connected or added by a builder,
//    in ascending logical index. Disconnecting an element of a kDelete attribute removes it.
//  - A destination keeps its last value when disconnected. Values are stored in internal
//    units (seconds, centimetres, radians); a connection between a unit attribute and a
//    unitless one converts through the UI units (a time into a double arrives in frames).
//
// Where the rest of the host-internal API lives:
//  - dg/Registry.h: node, data and command registration; Registry::findCommand gives the MEL
//    layer the (name, creator, syntax creator) of plug-in commands; findPlugin lists what a
//    plug-in registered; pluginObject makes the MObject a loader passes to initializePlugin.
//  - dg/Messages.h: error reporting (and the hook to redirect it), raising scene messages
//    and conditions.
//  - Values go through the API classes: MPlug::getValue/setValue for numbers, strings and
//    data objects, MFnAttribute and its subclasses to learn an attribute's kind and type.
//
// Thread use: the graph is single-threaded, like the API it stands in for.
#include "dg/Node.h"

#include <maya/MObject.h>
#include <maya/MPlug.h>
#include <maya/MStatus.h>
#include <maya/MString.h>

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

class MDGModifier;

namespace kx::dg {

// Runs a MEL command for MDGModifier::commandToExecute (installed by the MEL layer). On
// success it may fill undo with what reverts the command and redo with what does it again, as
// the undo queue replays a command: a node the line made and undo took away comes back as the
// same node, so what the modifier queued after the line still finds it. Without a redo, redo
// runs the text again.
using CommandRunner = MStatus (*)(const MString& command, std::function<void()>& undo,
                                  std::function<void()>& redo);
void setCommandRunner(CommandRunner runner);
CommandRunner commandRunner();

// A connection as a pair of plugs.
struct PlugPair {
    MPlug src;
    MPlug dst;
};

// Called for every cell that turns dirty; the DAG layer uses it to dirty the world matrices
// of a transform's children, which no connection links.
using DirtyHook = void (*)(Cell* cell);

// What a redraw does with the scene beyond the node types' own frame hooks: the view layer
// installs one that pulls and draws shapes and locators. beginFrame and endFrame bracket one
// evaluated frame; visit comes for every live node in creation order, after its type's hook.
class FrameVisitor {
public:
    virtual ~FrameVisitor() = default;
    virtual void beginFrame() {}
    virtual void visit(const MObject& node) = 0;
    virtual void endFrame() {}
};

class Graph {
public:
    static Graph& instance();
    void setDirtyHook(DirtyHook hook) { dirtyHook_ = hook; }

    // ---------------------------------------------------------------- nodes
    // Creates a node of a registered, concrete type. With an empty name it is called after
    // its type ("time" -> "time1"); a given name goes through the naming rules. The node is
    // part of the scene at once.
    MObject createNode(const MString& typeName, const MString& name = MString(), MStatus* status = nullptr);
    MObject createNode(unsigned typeId, const MString& name = MString(), MStatus* status = nullptr);
    // Node by exact name; null when there is none.
    MObject findNode(const MString& name) const;
    // Renames a node; fails (with a message) on an invalid name. The name may end in "#".
    MStatus renameNode(const MObject& node, const MString& newName);
    // Removes a node from the scene: breaks its connections and drops its name. The node
    // object lives on while an owner from hold() (an undo record) keeps it; handles to it
    // read as null once it is gone. Raises the
    // "delete" condition (true before, false after).
    // raiseCondition false skips the condition (undoing a creation is not a deletion).
    MStatus deleteNode(const MObject& node, bool raiseCondition = true);
    // Same for several nodes under one "delete" condition.
    MStatus deleteNodes(const std::vector<MObject>& nodes, bool raiseCondition = true);
    // Puts a removed node back (undo of a deletion), at its place in creation order and under
    // its old name when that is free.
    MStatus restoreNode(const MObject& node);
    // A node handle does not keep its node: whatever may restore a deleted node (an undo
    // record) holds these owners.
    static std::vector<std::shared_ptr<Object>> hold(const std::vector<MObject>& nodes);
    // Every node of the scene, in creation order.
    std::vector<MObject> nodes() const;
    // First node of the scene after the one with the given serial (0: the first node); null
    // at the end. Lets iterators survive deletions.
    MObject nodeAfter(unsigned long long serial) const;
    // Whether a node of the scene is of a type the plug-in registered (it cannot be unloaded
    // then: its code runs those nodes).
    bool pluginInUse(const std::string& plugin) const;
    // Removes every node but the default ones (time1) and raises kAfterNew.
    void newScene();
    MString uniqueName(const MString& wanted, MStatus* status = nullptr) const;
    static bool validName(const std::string& name, bool allowHash = false);
    // Nodes every scene has besides time1 (the initial shading groups): made with the graph (or
    // at once when it exists), kept by newScene, never deleted. Call from static initialisers.
    static void addDefaultNode(const char* typeName, const char* name);
    bool isDefaultNode(const MObject& node) const;

    // ---------------------------------------------------------------- plugs
    // Plug from "node.attr", "node.attr[3]", "node.compound[0].child", long or short names.
    MPlug findPlug(const MString& path, MStatus* status = nullptr) const;
    // Plug of an attribute by name on a node ("attr[2].child" also works).
    MPlug findPlug(const MObject& node, const MString& attrPath, MStatus* status = nullptr) const;

    // Connects src to dst. Fails when dst already has a source (unless force, which first
    // breaks it), when the attributes cannot carry each other's values, when dst is not
    // writable or src not readable, or when src and dst are the same plug or nest in each other.
    MStatus connect(const MPlug& src, const MPlug& dst, bool force = false);
    // Puts back a connection that an undo or redo replays: as connect, but a locked destination
    // takes it too. A lock guards the user's edits; undo gives back what was there, lock and all.
    MStatus restoreConnection(const MPlug& src, const MPlug& dst, bool force = false);
    // Connects time1.outTime to an attribute of a node still being made (its constructor's
    // own connection): the plug is known to be free, writable and of time, so none of the
    // checks above can refuse it. The connection is the one connect() would make.
    void connectTimeToNew(Node* node, const MObject& input);
    MStatus disconnect(const MPlug& src, const MPlug& dst);
    // Removes a dynamic attribute from a node, breaking its connections first.
    MStatus removeDynamicAttribute(const MObject& node, const MObject& attribute);
    // Every connection touching a node, in connection order.
    std::vector<PlugPair> connections(const MObject& node) const;
    // Every connection of the scene in connection order.
    std::vector<PlugPair> allConnections() const;

    // ---------------------------------------------------------------- time
    MObject timeNode() const { return timeNode_; }
    // Sets time1.outTime (seconds) and dirties what it drives; nothing evaluates here.
    void setTimeSeconds(double seconds);
    double timeSeconds() const;
    // Sets the time, then runs NodeType::evaluateFrame for every node that has one, in
    // creation order (what a redraw of the scene pulls).
    void setTimeAndEvaluate(double seconds);
    void evaluateFrame();
    // Safe to call before the graph exists (from static initialisers).
    static void setFrameVisitor(FrameVisitor* visitor);

    // ---------------------------------------------------------------- evaluation (internal)
    void pull(Cell* c);
    // A cell's value was written: dirty what depends on it.
    void touch(Cell* c);
    void makeDirty(Cell* c);
    void clean(Cell* c);
    // Cell of a plug brought up to date; a missing element is looked for again after its
    // array is evaluated (computing an array can make it).
    Cell* evaluate(const MPlug& plug);
    // Computes that reported an error (kUnknownParameter aside) since the process started: a
    // reader compares the count before and after pulling a value to learn that it failed.
    uint64_t computeFailures() const { return computeFailures_; }
    // Cell of a plug for a query (connections, locks, element lists): never adds elements.
    Cell* findCell(const MPlug& plug) const;
    // Cell of a plug; with create, missing array elements are added.
    Cell* cellOf(const MPlug& plug, bool create) const;
    MPlug plugOf(const Cell* c) const;
    // Adds element index to an array holder (or returns the existing one).
    Cell* element(Cell* holder, unsigned index);
    // Removes an element and its connections.
    void removeElement(Cell* holder, unsigned index);
    // Copies a source's value into a destination (data by reference).
    void copyValue(const Cell* from, Cell* to);
    Node* computingNode() const { return computing_; }

private:
    Graph();
    void spread(Cell* c);
    void spreadSubtree(Cell* c);
    void computeCell(Cell* c);
    void breakConnection(Connection* conn, bool applyDisconnectBehaviour);
    void link(Cell* src, Cell* dst);
    void breakAll(Cell* c, bool applyDisconnectBehaviour);
    void nameCollect(std::vector<Connection*>& out, Cell* c) const;
    MObject insertNode(NodeType* t, const MString& name, MStatus* status);
    void detach(Node* n);

    std::map<unsigned long long, std::shared_ptr<Node>> nodes_;
    // Hashed: tens of thousands of nodes may share long name prefixes.
    std::unordered_map<std::string, Node*> names_;
    // Per numbered base name, a number below which every name is taken: keeps "#" numbering
    // linear when thousands of nodes share a base.
    mutable std::unordered_map<std::string, unsigned long> freeFrom_;
    void nameReleased(const std::string& name);
    std::map<unsigned long long, std::unique_ptr<Connection>> connections_;
    unsigned long long nextNodeSerial_ = 1;
    unsigned long long nextConnSerial_ = 1;
    MObject timeNode_;
    std::vector<MObject> defaultNodes_; // time1 first
    Node* computing_ = nullptr;
    uint64_t computeFailures_ = 0;
    DirtyHook dirtyHook_ = nullptr;
};

} // namespace kx::dg
