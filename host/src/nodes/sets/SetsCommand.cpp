// The MEL "sets" command for shading groups: "sets -r true -nss true -em -n NAME" makes one,
// "sets -e -forceElement SG objects..." moves whole objects into it (out of any other shading
// group), "sets -e -rm SG objects..." takes them out. Membership is the connection
// instObjGroups[0] -> SG.dagSetMembers[m].
#include "dag/Hierarchy.h"
#include "dg/Graph.h"
#include "mel/MelCommandArgs.h"
#include "mel/MelInterpreter.h"
#include "mel/MelNames.h"
#include "mel/MelUndo.h"
#include "nodes/DagNode.h"
#include "nodes/sets/SetNodes.h"

#include <maya/MFnDependencyNode.h>
#include <maya/MPlugArray.h>

#include <utility>
#include <vector>

namespace kx::nodes {

namespace {

using dg::Graph;
using mel::MelCall;
using mel::MelError;
using mel::MelValue;

using Links = std::vector<std::pair<MPlug, MPlug>>;

// Turns a name into a shading group or throws, so callers never receive another kind of node. The
// command name is passed in only for the message.
MObject shadingGroupNamed(const std::string& command, const std::string& name)
{
    MObject sg = mel::melNodeByName(name);
    if (!sg.hasFn(MFn::kShadingEngine))
        throw MelError(command + ": \"" + name + "\" is not a shading group");
    return sg;
}

// The shapes a named object stands for: a shape itself, or the shapes under a transform.
std::vector<MObject> shapesOf(const std::string& command, const std::string& name)
{
    MObject node = mel::melNodeByName(name);
    // A shape named directly is accepted even if it is an intermediate object; the filter below
    // applies only to shapes found through a transform.
    if (node.hasFn(MFn::kShape))
        return {node};
    if (!node.hasFn(MFn::kTransform))
        throw MelError(command + ": \"" + name + "\" is not a DAG object");
    std::vector<MObject> shapes;
    // Only direct children are looked at, so naming a group does not reach shapes under its nested
    // transforms. A transform without shapes gives an empty list, not an error.
    for (const MObject& child : dag::Hierarchy::instance().children(node))
        if (child.hasFn(MFn::kShape) && !MPlug(child, DagNode::intermediateObject).asBool())
            shapes.push_back(child);
    return shapes;
}

// Where instance 0 of a shape is a whole-object member: the dagSetMembers it feeds.
std::vector<MPlug> membershipsOf(const MPlug& instance)
{
    std::vector<MPlug> out;
    MPlugArray destinations;
    // The flags ask for plugs that this one feeds, not for its source. The filter below then keeps
    // dagSetMembers links, since an instance plug may feed other things too.
    instance.connectedTo(destinations, false, true);
    for (unsigned i = 0; i < destinations.length(); ++i)
        if (destinations[i].node().hasFn(MFn::kShadingEngine) && destinations[i].attribute() == ShadingEngineNode::dagSetMembers)
            out.push_back(destinations[i]);
    return out;
}

// The element after the last one in use: O(1), so that adding many members stays linear.
MPlug nextMember(const MObject& sg)
{
    MPlug members(sg, ShadingEngineNode::dagSetMembers);
    const unsigned n = members.numElements();
    // With elements 0, 2 and 5 in use, the last has logical index 5 and the result is 6; gaps are
    // not filled. The test for zero keeps the unsigned n - 1 from wrapping round.
    const unsigned index = n == 0 ? 0 : members.elementByPhysicalIndex(n - 1).logicalIndex() + 1;
    return members.elementByLogicalIndex(index);
}

// Replays a finished edit for redo: old memberships go first, then the new ones are made, on the
// same elements as the first time.
void apply(const Links& broken, const Links& made)
{
    Graph& g = Graph::instance();
    for (const auto& l : broken)
        g.disconnect(l.first, l.second);
    for (const auto& l : made)
        g.connect(l.first, l.second);
}

void record(MelCall& c, const Links& broken, const Links& made)
{
    // The edit has already been made by the caller; this only notes how to reverse it. A call that
    // changed nothing leaves no undo step.
    if (!c.interp.recordingUndo() || (broken.empty() && made.empty()))
        return;
    // The lists are captured by value because the caller's own are gone by the time undo runs.
    // Undo walks them backwards, new links before old ones, so shapes return to the exact elements
    // they had.
    c.interp.recordUndo(std::make_unique<mel::MelLambdaUndo>(
        [broken, made] {
            Graph& g = Graph::instance();
            for (auto l = made.rbegin(); l != made.rend(); ++l)
                g.disconnect(l->first, l->second);
            for (auto l = broken.rbegin(); l != broken.rend(); ++l)
                g.connect(l->first, l->second);
        },
        [broken, made] { apply(broken, made); }));
}

// Makes the shapes whole-object members of sg, leaving the shading groups they were in.
void addMembers(MelCall& c, const MObject& sg, const std::vector<MObject>& shapes)
{
    Links broken, made;
    for (const MObject& shape : shapes) {
        // Index 0 is the shape's first instance, the only one this command handles.
        const MPlug instance = MPlug(shape, DagNode::instObjGroups).elementByLogicalIndex(0);
        bool already = false;
        // membershipsOf returns its own list, so disconnecting inside the loop does not disturb
        // the walk. A shape already in sg keeps its element but still leaves other groups. A shape
        // listed twice is found here the second time and is not connected again.
        for (const MPlug& member : membershipsOf(instance)) {
            if (member.node() == sg) {
                already = true;
                continue;
            }
            Graph::instance().disconnect(instance, member);
            broken.emplace_back(instance, member);
        }
        if (already)
            continue;
        // Asked for afresh for each shape, after the previous one was connected, so that two
        // shapes do not get the same element.
        const MPlug member = nextMember(sg);
        if (!Graph::instance().connect(instance, member))
            throw MelError("sets: cannot add \"" + MFnDependencyNode(shape).name().str() + "\"");
        made.emplace_back(instance, member);
    }
    record(c, broken, made);
}

void removeMembers(MelCall& c, const MObject& sg, const std::vector<MObject>& shapes)
{
    Links broken;
    for (const MObject& shape : shapes) {
        const MPlug instance = MPlug(shape, DagNode::instObjGroups).elementByLogicalIndex(0);
        // Links to other shading groups are left alone, and a shape that is not in sg is passed
        // over without an error.
        for (const MPlug& member : membershipsOf(instance))
            if (member.node() == sg) {
                Graph::instance().disconnect(instance, member);
                broken.emplace_back(instance, member);
            }
    }
    record(c, broken, {});
}

// Runs in one of two modes: with -e it changes the members of an existing group and returns an
// empty value; without it, it makes a group and returns its name.
MelValue setsCommand(MelCall& c)
{
    MSyntax syntax;
    syntax.addFlag("-e", "-edit");
    syntax.addFlag("-fe", "-forceElement", MSyntax::kString);
    syntax.addFlag("-rm", "-remove", MSyntax::kString);
    syntax.addFlag("-r", "-renderable", MSyntax::kBoolean);
    syntax.addFlag("-nss", "-noSurfaceShader", MSyntax::kBoolean);
    syntax.addFlag("-em", "-empty");
    syntax.addFlag("-n", "-name", MSyntax::kString);
    syntax.setObjectType(MSyntax::kStringObjects, 0);
    mel::MelCommandArgs args(c, syntax);

    // Names are resolved before anything is changed, so a bad one throws while the scene is still
    // untouched.
    std::vector<MObject> shapes;
    for (size_t k = 0; k < args.objectCount(); ++k)
        for (const MObject& s : shapesOf(c.name, args.object(k)))
            shapes.push_back(s);

    if (args.has("-e")) {
        // The two are equal when both flags are given or neither is, so one test rejects both
        // cases.
        if (args.has("-fe") == args.has("-rm"))
            throw MelError(c.name + ": -e needs one of -forceElement and -remove");
        if (args.has("-fe"))
            addMembers(c, shadingGroupNamed(c.name, args.text("-fe")), shapes);
        else
            removeMembers(c, shadingGroupNamed(c.name, args.text("-rm")), shapes);
        return MelValue();
    }

    if (!args.has("-r") || !args.boolean("-r"))
        throw MelError(c.name + ": only render sets (-renderable true) can be made here");
    std::string name = args.has("-n") ? args.text("-n") : "shadingEngine#";
    if (!Graph::validName(name, true))
        throw MelError(c.name + ": \"" + name + "\" is not a valid node name");
    MStatus st;
    MObject sg = Graph::instance().createNode("shadingEngine", MString(name.c_str()), &st);
    if (!st || sg.isNull())
        throw MelError(c.name + ": cannot make the shading group");
    // Recorded before addMembers records its links, so undoing in reverse order takes the members
    // out while the group still exists. The redo closure also holds the result of sg.object() for
    // as long as the undo entry lives, which spans the time the node is deleted.
    if (c.interp.recordingUndo())
        c.interp.recordUndo(std::make_unique<mel::MelLambdaUndo>([sg] { Graph::instance().deleteNode(sg, false); },
                                                                 [sg, owner = sg.object()] { Graph::instance().restoreNode(sg); }));
    if (!args.has("-em"))
        addMembers(c, sg, shapes);
    // Read back from the node, so the caller gets the name it really has and not the one
    // requested.
    return MFnDependencyNode(sg).name().str();
}

const mel::MelCommandRegistration command(mel::hostCommand("sets", setsCommand));

} // namespace

} // namespace kx::nodes
