#pragma once
// Cuts a connection through undoable MEL ("disconnectAttr"), so that the cut joins the undo entry
// of whatever MEL command is running. Plugs whose names are not plain plug names
// (node.attribute, with element indices and child attributes) are left connected, with a
// warning, rather than spliced into a command.
#include <maya/MPlug.h>
#include <maya/MStatus.h>
#include <maya/MString.h>

MStatus runUndoableDisconnect(const MPlug& source, const MPlug& destination);

// "node.attr", "node.attr[3].child", "ns:node.attr": a plain node name, then attribute names
// and element indices only.
bool isPlainPlugName(const MString& name);
