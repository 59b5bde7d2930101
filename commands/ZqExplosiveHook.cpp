/*
 * Carries out the flags of one explosivehook call. parseArgs first makes explosives, from the
 * selection or on a new locator, then runs at most one of attach, detach and select, and leaves
 * the outcome to finish(). Both ways of making an explosive go through wireExplosive, while attach
 * and detach start at lookUpSurface, which turns the two names into nodes. Connections and
 * selections are queued on modifiers taken from steps and take effect at doIt(), so undo can take
 * them back. A refusal recorded on the way makes finish() roll back the whole call.
 */
#include "commands/ZqExplosiveHook.h"

#include "commands/SceneLookup.h"
#include "explosives/ZqExplosiveLocator.h"
#include "explosives/ZqExplosiveNode.h"
#include "explosives/ZqQuarbSurface.h"

#include <maya/MArgDatabase.h>
#include <maya/MArgList.h>
#include <maya/MFn.h>
#include <maya/MFnDependencyNode.h>
#include <maya/MGlobal.h>
#include <maya/MPlugArray.h>
#include <maya/MSelectionList.h>

#include <cstdio>

using namespace kx::commands;

namespace {

struct Carrier {
    MFn::Type type;
    const char* shapePlug; // null: the explosive takes only the matrix
    bool points;           // the shape's plug feeds QuarbVectors rather than QuarbGeometry
};

const Carrier kCarriers[] = {
    {MFn::kNurbsSurface, "worldSpace", false}, {MFn::kNurbsCurve, "worldSpace", false},
    {MFn::kMesh, "worldMesh", false},          {MFn::kParticle, "worldPosition", true},
    {MFn::kLocator, nullptr, false},           {MFn::kPluginLocatorNode, nullptr, false},
};

// The type must match exactly; null tells createExplosives to pass the item over.
const Carrier* carrierOf(MFn::Type type)
{
    for (const Carrier& c : kCarriers)
        if (c.type == type) return &c;
    return nullptr;
}

void evaluateClip(const MObject& explosive)
{
    // Reading the plug makes Maya bring Clip up to date. The first flag echoes the command and its
    // result, the second keeps the query off the undo queue.
    MGlobal::executeCommand("getAttr " + nameOf(explosive) + ".Clip", true, false);
}

} // namespace

void* ZqExplosiveHook::creator() { return new ZqExplosiveHook; }

MSyntax ZqExplosiveHook::newSyntax()
{
    MSyntax s;
    s.addFlag("-a", "-attach", MSyntax::kString, MSyntax::kString);
    s.addFlag("-d", "-detach", MSyntax::kString, MSyntax::kString);
    s.addFlag("-sel", "-select", MSyntax::kString);
    s.addFlag("-new", "-newexplosive");
    s.addFlag("-dft", "-default");
    return s;
}

MStatus ZqExplosiveHook::doIt(const MArgList& args) { return parseArgs(args); }

MStatus ZqExplosiveHook::parseArgs(const MArgList& args)
{
    MArgDatabase db(newSyntax(), args);
    // -new and -dft are tested on their own and can both run, but -a, -d and -sel exclude each
    // other in that order: with -a and -d given, only the attach happens. If that attach is
    // refused, finish() also takes back the explosives -new made in the same call.
    if (db.isFlagSet("-new")) createExplosives();
    if (db.isFlagSet("-dft")) createDefaultExplosive();
    MString first, second;
    if (db.isFlagSet("-a")) {
        if (db.getFlagArgument("-a", 0, first) && db.getFlagArgument("-a", 1, second))
            attachExplosive(first, second);
    } else if (db.isFlagSet("-d")) {
        if (db.getFlagArgument("-d", 0, first) && db.getFlagArgument("-d", 1, second))
            detachExplosive(first, second);
    } else if (db.isFlagSet("-sel")) {
        if (db.getFlagArgument("-sel", 0, first)) selectExplosiveDriver(first);
    }
    return finish();
}

MObject ZqExplosiveHook::wireExplosive(MDGModifier& wiring, const MObject& transform)
{
    // Everything here is only queued: the caller must run doIt() on the modifier before it
    // evaluates the explosive.
    MObject explosive = wiring.createNode(ZqExplosiveNode::id);
    wiring.connect(plugOf(transform, "worldMatrix").elementByLogicalIndex(0),
                   plugOf(explosive, ZqExplosiveNode::QuarbMatrix));
    MObject wave = wiring.createNode("animCurveTU");
    MFnDependencyNode(wave).setName("QuarbWave#");
    // A message link carries no curve values; it only records which curve belongs to this
    // explosive.
    wiring.connect(plugOf(wave, "message"), plugOf(explosive, ZqExplosiveNode::QuarbWaveGraph));
    return explosive;
}

void ZqExplosiveHook::createExplosives()
{
    MSelectionList selection;
    MGlobal::getActiveSelectionList(selection);
    MObject last;
    MString skipped; // why each selected item was passed over, said when nothing is made
    auto skip = [&skipped](const MString& why) { skipped += (skipped.length() > 0 ? "; " : "") + why; };
    // One modifier serves the whole selection and runs once after the loop, so all the explosives
    // of a call form a single step.
    MDGModifier& wiring = steps.dg();
    for (unsigned int i = 0; i < selection.length(); ++i) {
        MObject node;
        MDagPath path;
        selection.getDependNode(i, node);
        const MString name = nameOf(node);
        // apiType() names the exact type, so a joint is passed over although it is a kind of
        // transform, and so is a shape selected directly.
        if (node.apiType() != MFn::kTransform || !selection.getDagPath(i, path)) {
            skip(name + " is no transform");
            continue;
        }
        const MObject transform = path.transform();
        // extendToShape() changes path itself: from here on path.node() is the shape, no longer
        // the transform. It fails when there is no single shape to extend to, and the item is then
        // skipped.
        const Carrier* carrier = path.extendToShape() ? carrierOf(path.node().apiType()) : nullptr;
        if (!carrier) {
            skip(name + " carries no surface, curve, mesh, particles or locator");
            continue;
        }
        const MObject shape = path.node();
        last = wireExplosive(wiring, transform);
        if (carrier->shapePlug) {
            MPlug from = plugOf(shape, carrier->shapePlug);
            // worldSpace and worldMesh have one element per instance; element 0 belongs to the
            // same instance as the worldMatrix element 0 that wireExplosive connects.
            if (from.isArray()) from = from.elementByLogicalIndex(0);
            wiring.connect(from, plugOf(last, carrier->points ? ZqExplosiveNode::QuarbVectors
                                                                : ZqExplosiveNode::QuarbGeometry));
        }
    }
    wiring.doIt();
    // With no carrier there is no explosive to name, so no line; scripts rely on the flag
    // succeeding, so it says why it made nothing.
    if (!last.isNull()) evaluateClip(last);
    else
        MGlobal::displayWarning("explosivehook: -new made no explosive (select the transforms of surfaces, curves, "
                                "meshes, particles or locators): " +
                                (selection.length() == 0 ? MString("nothing is selected") : skipped));
}

void ZqExplosiveHook::createDefaultExplosive()
{
    MDagModifier& shapes = steps.dag();
    MObject transform = shapes.createNode("transform");
    MObject locator = shapes.createNode(ZqExplosiveLocator::id, transform);
    shapes.doIt();
    MFnDependencyNode(locator).setName("BombLocatorShape#");
    MFnDependencyNode(transform).setName("BombLocator#");
    MDGModifier& wiring = steps.dg();
    MObject explosive = wireExplosive(wiring, transform);
    wiring.doIt();
    evaluateClip(explosive);
    MDGModifier& selecting = steps.dg();
    // The path goes into the command as text, so this has to follow the doIt() that adds the
    // transform and the setName() that renames it.
    selecting.commandToExecute("select -r " + pathOf(transform));
    selecting.doIt();
}

bool ZqExplosiveHook::lookUpSurface(const MString& explosiveName, const MString& surfaceName, MObject& explosive,
                                    MObject& quarbSurface)
{
    MDagPath surface;
    if (!refusal.node(explosiveName, explosive) || !refusal.dagPath(surfaceName, surface)) return false;
    if (!hasTypeId(explosive, ZqExplosiveNode::id)) {
        refusal.refuse(explosiveName + " is not an Explosive");
        return false;
    }
    // Lets the caller name either the transform or its shape; the search below starts at the
    // shape.
    surface.extendToShape();
    quarbSurface = findConnectedOfType(surface.node(), ZqQuarbSurface::id, MItDependencyGraph::kDownstream,
                                       MItDependencyGraph::kBreadthFirst);
    if (quarbSurface.isNull()) {
        refusal.refuse(surfaceName + " is not the control surface of a set-up made by quarbhook -newquarb");
        return false;
    }
    return true;
}

void ZqExplosiveHook::attachExplosive(const MString& explosiveName, const MString& surfaceName)
{
    MObject explosive, quarbSurface;
    if (!lookUpSurface(explosiveName, surfaceName, explosive, quarbSurface)) return;
    const MPlug clip = plugOf(explosive, ZqExplosiveNode::Clip);
    MPlugArray fed;
    clip.connectedTo(fed, false, true);
    // Being attached already is no refusal: the call succeeds, adds no second connection and keeps
    // whatever -new or -dft made before.
    for (unsigned int i = 0; i < fed.length(); ++i)
        if (fed[i].node() == quarbSurface) {
            std::printf("Explosive Already Connected \n");
            std::fflush(stdout);
            return;
        }
    const MPlug clips = plugOf(quarbSurface, ZqQuarbSurface::Clip);
    MDGModifier& wiring = steps.dg();
    // Each explosive feeds its own element of the surface's Clip array, so several can act on one
    // surface.
    wiring.connect(clip, clips.elementByLogicalIndex(firstFreeElement(clips)));
    wiring.doIt();
}

void ZqExplosiveHook::detachExplosive(const MString& explosiveName, const MString& surfaceName)
{
    MObject explosive, quarbSurface;
    if (!lookUpSurface(explosiveName, surfaceName, explosive, quarbSurface)) return;
    const MPlug clip = plugOf(explosive, ZqExplosiveNode::Clip);
    MPlugArray fed;
    clip.connectedTo(fed, false, true);
    for (unsigned int i = 0; i < fed.length(); ++i)
        if (fed[i].node() == quarbSurface) {
            MDGModifier& wiring = steps.dg();
            // fed[i] is the very element the explosive feeds, so its index need not be looked up.
            wiring.disconnect(clip, fed[i]);
            wiring.doIt();
            return;
        }
    refusal.refuse(explosiveName + " is not attached to " + surfaceName);
}

void ZqExplosiveHook::selectExplosiveDriver(const MString& explosiveName)
{
    MObject explosive;
    if (!refusal.node(explosiveName, explosive)) return;
    if (!hasTypeId(explosive, ZqExplosiveNode::id)) {
        refusal.refuse(explosiveName + " is not an Explosive");
        return;
    }
    MPlugArray drivers;
    // Asks for sources only; an input has one at most, so drivers[0] below is the whole answer.
    plugOf(explosive, ZqExplosiveNode::QuarbMatrix).connectedTo(drivers, true, false);
    if (drivers.length() == 0) {
        refusal.refuse(explosiveName + " has no transform driving its QuarbMatrix");
        return;
    }
    MDGModifier& selecting = steps.dg();
    selecting.commandToExecute("select -r " + pathOf(drivers[0].node()));
    selecting.doIt();
}
