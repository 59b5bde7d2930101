// Switches of a set-up's working state: the record state of its data handler and the
// solver its debris goes to.
#include "commands/SceneLookup.h"
#include "commands/ZqQuarbHook.h"
#include "debris/ZqDebrisNode.h"
#include "explosives/ZqQuarbSurface.h"
#include "record/RecordNode.h"

#include <maya/MDagPath.h>
#include <maya/MItDependencyNodes.h>
#include <maya/MPlugArray.h>


using namespace kx::commands;

namespace {

// The first QuarbSurface feeding the handler's Owner, or a null object.
MObject ownerSurfaceOf(const MObject& handler)
{
    MPlugArray owners;
    // Owner is read as a destination here, so the list holds the plugs that drive it, in
    // connection order.
    plugOf(handler, RecordNode::Owner).connectedTo(owners, true, false);
    for (unsigned int i = 0; i < owners.length(); ++i)
        if (hasTypeId(owners[i].node(), ZqQuarbSurface::id)) return owners[i].node();
    return MObject();
}

// Compares whole nodes, so a connection from whichever plug of control counts.
bool feedsSource(const MObject& control, const MObject& quarbSurface)
{
    MPlugArray sources;
    plugOf(quarbSurface, ZqQuarbSurface::Source).connectedTo(sources, true, false);
    for (unsigned int i = 0; i < sources.length(); ++i)
        if (sources[i].node() == control) return true;
    return false;
}

} // namespace

// Works backwards from the control: of all the record nodes in the scene, it looks for one whose
// Owner is driven by a surface that in turn takes control as a Source. The first match gets the
// state.
void ZqQuarbHook::setBakeFlag(const MString& objectName, int state)
{
    MDagPath path;
    if (!resolveDagPath(objectName, path) || path.childCount() == 0) {
        MObject node;
        // Tells two cases apart: a name that resolves but has no child below it, and one that
        // resolves to nothing.
        refusal.refuse("NO SHAPE FOUND: " + (resolveNode(objectName, node) ? objectName + " has no shape below it"
                                                                           : "no node named " + objectName));
        return;
    }
    // The first child stands for the control whatever its type, so child order under the named
    // transform matters.
    const MObject control = path.child(0);
    for (MItDependencyNodes it; !it.isDone(); it.next()) {
        const MObject handler = it.thisNode();
        if (!hasTypeId(handler, RecordNode::id)) continue;
        const MObject quarbSurface = ownerSurfaceOf(handler);
        if (quarbSurface.isNull() || !feedsSource(control, quarbSurface)) continue;
        MString line = "setAttr " + pathOf(handler) + ".RecordFlag ";
        line += static_cast<double>(state);
        MDGModifier& lines = steps.dg();
        lines.commandToExecute(line);
        lines.doIt();
        // Stopping at the first match means that leaving the loop normally proves no handler
        // belongs to this control, which is what the refusal below relies on.
        return;
    }
    refusal.refuse(objectName + " is not the control surface of a set-up made by quarbhook -newquarb");
}

void ZqQuarbHook::setDebrisSolverOption(const MString& nodeName, int option)
{
    MObject owner;
    if (!refusal.node(nodeName, owner)) return;
    // Checked before a step is taken from the command, so a refused option queues nothing.
    if (option != 0 && option != 1) {
        refusal.refuse(MString("-setdebrissolver ") + nodeName + " " + option +
                       ": the solver option is 0 (particle solver) or 1 (rigid body solver)");
        return;
    }
    MPlugArray owned;
    plugOf(owner, "message").connectedTo(owned, false, true);
    // Edits are only queued while the connections are scanned. One doIt then applies the option to
    // all the debris nodes the owner's message feeds.
    MDGModifier& values = steps.dg();
    bool any = false;
    for (unsigned int i = 0; i < owned.length(); ++i)
        if (hasTypeId(owned[i].node(), ZqDebrisNode::id)) {
            values.newPlugValueInt(plugOf(owned[i].node(), ZqDebrisNode::SolverOption), option);
            any = true;
        }
    if (!any) {
        refusal.refuse(nodeName + " owns no debris solver: select a layer made by quarbhook -newquarb");
        return;
    }
    status = values.doIt();
}
