#pragma once
// The one place that lists every data type, command and node the plug-in brings to Maya.
// Loading walks each table in its order; unloading deregisters commands and nodes in the order
// of their unload rank (Maya takes them back in its own order, which is not the load order).
// A class that joins the plug-in adds its row here and nowhere else.
#include <maya/MFnPlugin.h>
#include <maya/MPxNode.h>
#include <maya/MTypeId.h>

#include <vector>

struct DataTypeEntry {
    const char* name;
    MTypeId id;
    MCreatorFunction creator;
};

struct CommandEntry {
    const char* name;
    MCreatorFunction creator;
    MCreateSyntaxFunction syntax; // null for commands without flags
    int unloadRank;
};

struct NodeEntry {
    const char* name;
    MTypeId id;
    MPxNode::Type kind;
    MCreatorFunction creator;
    MInitializeFunction initialize;
    int unloadRank;
};

// In registration order.
const std::vector<DataTypeEntry>& dataTypeTable();
const std::vector<CommandEntry>& commandTable();
const std::vector<NodeEntry>& nodeTable();

// Commands and nodes in deregistration order.
std::vector<CommandEntry> commandsInUnloadOrder();
std::vector<NodeEntry> nodesInUnloadOrder();
