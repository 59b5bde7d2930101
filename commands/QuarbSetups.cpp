// Set-ups on control surfaces: a QuarbSurface reading the control surface, four layer
// surfaces fed by its targets under a layer transform, a data handler and a debris network.
#include "commands/SceneLookup.h"
#include "commands/ZqQuarbHook.h"
#include "explosives/ZqQuarbSurface.h"
#include "record/RecordNode.h"

#include <maya/MDagPath.h>
#include <maya/MFn.h>
#include <maya/MFnDagNode.h>
#include <maya/MFnDependencyNode.h>
#include <maya/MFnTransform.h>
#include <maya/MGlobal.h>
#include <maya/MPlugArray.h>
#include <maya/MSelectionList.h>

#include <vector>

using namespace kx::commands;

namespace {

// The four layer surfaces in Target order.
const char* const kLayerSuffixes[4] = {"_deformShape", "_pressureShape", "_secondaryShape", "_cracksShape"};

struct Layer {
    MObject transform;
    MObject surfaces[4];
};

struct Setup {
    MObject object;  // the set-up object's transform
    MObject control; // its control surface
    Layer layer;
    MObject quarbSurface, dataHandler;
};

// The first non-intermediate NURBS surface child of a plain transform, or a null object.
MObject controlSurfaceOf(const MDagPath& path)
{
    if (path.node().apiType() != MFn::kTransform) return MObject();
    MFnDagNode fn(path.node());
    for (unsigned int i = 0; i < fn.childCount(); ++i) {
        MObject child = fn.child(i);
        if (child.apiType() == MFn::kNurbsSurface && !MFnDagNode(child).isIntermediateObject()) return child;
    }
    return MObject();
}

bool hasUnitScale(const MObject& transform)
{
    double scale[3] = {1.0, 1.0, 1.0};
    MFnTransform(transform).getScale(scale);
    // Written so that a NaN counts as not 1.
    return scale[0] == 1.0 && scale[1] == 1.0 && scale[2] == 1.0;
}

Layer createLayer(MDagModifier& mod, const MObject& parent, bool withSurfaces)
{
    Layer layer;
    layer.transform = mod.createNode("transform", parent);
    if (withSurfaces)
        for (MObject& s : layer.surfaces) s = mod.createNode("nurbsSurface", layer.transform);
    return layer;
}

MString nameLayer(const Layer& layer, const MString& prefix)
{
    return MFnDependencyNode(layer.transform).setName(prefix + "_lyr#");
}

// The surfaces take the layer's final name, numbered already, so they carry no "#".
void nameLayerSurfaces(const Layer& layer, const MString& layerName)
{
    for (int i = 0; i < 4; ++i) MFnDependencyNode(layer.surfaces[i]).setName(layerName + kLayerSuffixes[i]);
}

void connectTargets(MDGModifier& mod, const MObject& quarbSurface, const Layer& layer)
{
    const MPlug targets = plugOf(quarbSurface, ZqQuarbSurface::Target);
    for (unsigned int i = 0; i < 4; ++i)
        mod.connect(targets.elementByLogicalIndex(i), plugOf(layer.surfaces[i], "create"));
}

// Hides and templates the pressure, secondary and cracks surfaces; the deform surface stays.
void queueLayerLines(MDGModifier& mod, const Layer& layer)
{
    for (int i = 1; i < 4; ++i) {
        const MString path = pathOf(layer.surfaces[i]);
        mod.commandToExecute("setAttr " + path + ".template 1");
        mod.commandToExecute("setAttr " + path + ".visibility 0");
    }
}

// The name of the layer transform a set-up's deform surface lives under, for messages.
MString layerNameOf(const MObject& quarbSurface)
{
    const MObject deform = firstDestinationNode(plugOf(quarbSurface, ZqQuarbSurface::Target).elementByLogicalIndex(0));
    if (!deform.hasFn(MFn::kDagNode) || MFnDagNode(deform).parentCount() == 0) return nameOf(quarbSurface);
    return nameOf(MFnDagNode(deform).parent(0));
}

} // namespace

void ZqQuarbHook::createQuarbSetups()
{
    const MObject time = timeNode();
    MSelectionList selection;
    MGlobal::getActiveSelectionList(selection);

    std::vector<Setup> setups;
    MStringArray skipped; // why each selected item was passed over
    for (unsigned int i = 0; i < selection.length(); ++i) {
        MDagPath path;
        if (!selection.getDagPath(i, path)) {
            MObject node;
            selection.getDependNode(i, node);
            skipped.append(nameOf(node) + " is no DAG node");
            continue;
        }
        Setup s;
        s.control = controlSurfaceOf(path);
        if (s.control.isNull()) {
            const MFn::Type type = path.node().apiType();
            const char* why = type == MFn::kTransform      ? " has no NURBS surface below it"
                              : type == MFn::kNurbsSurface ? " is a shape: select its transform"
                                                           : " is no NURBS surface's transform";
            skipped.append(path.partialPathName() + why);
            continue;
        }
        const MObject existing = findConnectedOfType(s.control, ZqQuarbSurface::id, MItDependencyGraph::kDownstream,
                                                     MItDependencyGraph::kDepthFirst);
        if (!existing.isNull()) {
            skipped.append(path.partialPathName() + " is already set up: " + layerNameOf(existing));
            continue;
        }
        s.object = path.node();
        bool seen = false;
        for (const Setup& other : setups) seen = seen || other.object == s.object;
        if (!seen) setups.push_back(s);
    }
    if (setups.empty()) {
        // Scripts call -newquarb with other flags and rely on it succeeding: it says why it did nothing.
        MString why = selection.length() == 0 ? MString("nothing is selected") : MString();
        for (unsigned int k = 0; k < skipped.length(); ++k) why += (k ? "; " : "") + skipped[k];
        MGlobal::displayWarning("quarbhook: -newquarb set up nothing (select the transform of a NURBS surface): " +
                                why);
        return;
    }

    MDagModifier& layers = steps.dag();
    for (Setup& s : setups) {
        if (!hasUnitScale(s.object))
            layers.commandToExecute("makeIdentity -apply true -scale true " + pathOf(s.object));
        s.layer = createLayer(layers, s.object, true);
    }
    layers.doIt();

    MDGModifier& wiring = steps.dg();
    for (Setup& s : setups) {
        const MString prefix = nameOf(s.object);
        s.quarbSurface = wiring.createNode(ZqQuarbSurface::id);
        s.dataHandler = wiring.createNode(RecordNode::id);
        MFnDependencyNode(s.quarbSurface).setName(prefix + "_quarbSurf#");
        const MString layerName = nameLayer(s.layer, prefix);
        MFnDependencyNode(s.dataHandler).setName(prefix + "_quarbData#");
        nameLayerSurfaces(s.layer, layerName);
        wiring.connect(plugOf(s.control, "worldSpace").elementByLogicalIndex(0),
                       plugOf(s.quarbSurface, ZqQuarbSurface::Source));
        connectTargets(wiring, s.quarbSurface, s.layer);
        wiring.connect(plugOf(time, "outTime"), plugOf(s.quarbSurface, ZqQuarbSurface::InTime));
        wiring.connect(plugOf(s.quarbSurface, "message"), plugOf(s.dataHandler, RecordNode::Owner));
        wiring.connect(plugOf(time, "outTime"), plugOf(s.dataHandler, RecordNode::Time));
    }
    wiring.doIt();

    MDGModifier& lines = steps.dg();
    for (Setup& s : setups) {
        // The object colour as MFnDagNode::setObjectColor and setUseObjectColor write it, but on
        // a step, so that undo gives the control surface its own colour back.
        lines.newPlugValueInt(plugOf(s.control, "objectColor"), 1);
        lines.newPlugValueBool(plugOf(s.control, "useObjectColor"), true);
        lines.commandToExecute("setAttr " + pathOf(s.control) + ".visibility 0");
        queueLayerLines(lines, s.layer);
    }
    lines.doIt();

    for (Setup& s : setups) {
        MStringArray layerPaths;
        layerPaths.append(pathOf(s.layer.transform));
        MObjectArray handlers;
        handlers.append(s.dataHandler);
        buildDebrisNetwork(nameOf(s.object), layerPaths, handlers);
    }

    // The new layers become the selection, on a step like the rest: undo gives the user's
    // selection back.
    MString select = "select -r";
    for (const Setup& s : setups) select += " " + pathOf(s.layer.transform);
    MDGModifier& selecting = steps.dg();
    selecting.commandToExecute(select);
    selecting.doIt();
}

void ZqQuarbHook::addLayer(const MString& surfaceName)
{
    MDagPath path;
    if (!refusal.dagPath(surfaceName, path)) return;
    path.extendToShape();
    const MObject shape = path.node();
    const MObject quarbSurface = findConnectedOfType(shape, ZqQuarbSurface::id, MItDependencyGraph::kDownstream,
                                                     MItDependencyGraph::kBreadthFirst);
    if (quarbSurface.isNull()) {
        refusal.refuse(surfaceName + " is not the control surface of a set-up made by quarbhook -newquarb");
        return;
    }
    const MObject object = MFnDagNode(shape).parent(0);

    MObject handler;
    MPlugArray fed;
    plugOf(quarbSurface, "message").connectedTo(fed, false, true);
    if (fed.length() > 0) handler = fed[0].node();

    const bool surfaces = shape.apiType() == MFn::kNurbsSurface;
    MDagModifier& made = steps.dag();
    const Layer layer = createLayer(made, object, surfaces);
    made.doIt();
    const MString prefix = nameOf(object);
    const MString layerName = nameLayer(layer, prefix);
    if (surfaces) {
        nameLayerSurfaces(layer, layerName);
        MDGModifier& wiring = steps.dg();
        connectTargets(wiring, quarbSurface, layer);
        wiring.doIt();
        MDGModifier& lines = steps.dg();
        queueLayerLines(lines, layer);
        lines.doIt();
    }

    MStringArray layers;
    layers.append(pathOf(layer.transform));
    MObjectArray handlers;
    handlers.append(handler);
    buildDebrisNetwork(prefix, layers, handlers);

    MDGModifier& selecting = steps.dg();
    selecting.commandToExecute("select -r " + pathOf(layer.transform));
    selecting.doIt();
    setResult(nameOf(layer.transform));
}
