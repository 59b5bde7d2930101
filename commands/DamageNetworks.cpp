// Slab and sweep damage networks: a Slab or Sweep cutting the set-up's surfaces, a DamageObject
// recording its mesh through the set-up's record handler, the transforms and meshes that show it,
// and the link that hands the released pieces to the set-up's primary DebrisSolver.
#include "commands/SceneLookup.h"
#include "commands/ZqDamageHook.h"
#include "debris/ZqDebrisNode.h"
#include "record/RecordNode.h"
#include "slab/RockNode.h"
#include "sweep/ZqSweepNode.h"

#include <maya/MDagPath.h>
#include <maya/MFn.h>
#include <maya/MFnDagNode.h>
#include <maya/MFnDependencyNode.h>
#include <maya/MGlobal.h>

#include <cstdio>
#include <vector>

using namespace kx::commands;

namespace {

// The DAG nodes of one network, in creation order.
struct NetworkNodes {
    MObject O, G, GS, R, RS;
};

MPlug worldSpace(const MObject& shape) { return plugOf(shape, "worldSpace").elementByLogicalIndex(0); }

} // namespace

MObject ZqDamageHook::buildNetwork(const MTypeId& fractureType, const char* role, const Setup& setup,
                                   const SweepInputs& sweep)
{
    // The control surface's transform names the network; a control that is no DAG node names it itself.
    const MObject controlParent = setup.control.hasFn(MFn::kDagNode) ? MFnDagNode(setup.control).parent(0) : MObject();
    const MString prefix = hasObjectName                    ? objectName
                           : controlParent.hasFn(MFn::kDagNode) ? nameOf(controlParent)
                                                                : nameOf(setup.control);
    const MObject time = timeNode();
    const MPlug outTime = plugOf(time, "outTime");

    NetworkNodes n;
    MDagModifier& shapes = steps.dag();
    n.O = shapes.createNode("transform", setup.T);
    n.G = shapes.createNode("transform", n.O);
    n.GS = shapes.createNode("mesh", n.G);
    n.R = shapes.createNode("transform", n.O);
    n.RS = shapes.createNode("mesh", n.R);
    shapes.doIt();
    MFnDependencyNode(n.O).setName(prefix + "_obj#");
    MFnDependencyNode(n.G).setName(prefix + "_dmg#");
    MFnDependencyNode(n.GS).setName(prefix + "_dmgShape#");
    MFnDependencyNode(n.R).setName(prefix + "_dmgRef#");
    MFnDependencyNode(n.RS).setName(prefix + "_dmgRefShape#");

    MDGModifier& wiring = steps.dg();
    const MObject fracture = wiring.createNode(fractureType);
    const MObject damage = wiring.createNode(damageObjectId);
    MFnDependencyNode(fracture).setName(prefix + role);
    MFnDependencyNode(damage).setName(prefix + "_dmgObj#");

    const bool isSweep = !sweep.path.isNull();
    if (isSweep) wiring.connect(worldSpace(sweep.path), plugOf(fracture, "InCurve"));
    wiring.connect(outTime, plugOf(fracture, "Time"));
    if (isSweep) wiring.connect(plugOf(sweep.recoilCurve, "message"), plugOf(fracture, "RecoilGraph"));
    wiring.connect(plugOf(fracture, "OutMesh"), plugOf(damage, "InMesh"));
    wiring.connect(plugOf(damage, "OutMesh"), plugOf(n.GS, "inMesh"));
    wiring.connect(plugOf(damage, "RefMesh"), plugOf(n.RS, "inMesh"));
    wiring.connect(plugOf(n.RS, "message"), plugOf(n.GS, "referenceObject"));
    wiring.connect(plugOf(fracture, "OutTranslation"), plugOf(damage, "InTranslation"));
    wiring.connect(plugOf(damage, "OutTranslation"), plugOf(n.O, "translate"));
    wiring.connect(plugOf(fracture, "BakeInfo"), plugOf(damage, "BakeInfo"));
    wiring.connect(plugOf(setup.dataHandler, RecordNode::RecordInfo), plugOf(damage, "RecordInfo"));
    const MPlug indices = plugOf(setup.dataHandler, RecordNode::RecordIndex);
    wiring.connect(indices.elementByLogicalIndex(firstFreeElement(indices)), plugOf(damage, "RecordIndex"));
    if (isSweep) wiring.connect(worldSpace(sweep.profile), plugOf(fracture, "InProfile"));
    const MPlug targets = plugOf(fracture, "TargetCG");
    wiring.connect(worldSpace(setup.deform.isNull() ? setup.control : setup.deform),
                   targets.elementByLogicalIndex(0));
    for (unsigned int k = 0; k < 3; ++k)
        if (!setup.targets[k].isNull())
            wiring.connect(worldSpace(setup.targets[k]), targets.elementByLogicalIndex(k + 1));
    wiring.connect(worldSpace(setup.control), plugOf(fracture, "SourceCG"));
    wiring.connect(plugOf(n.G, "matrix"), plugOf(fracture, "DamageMatrix"));
    wiring.connect(plugOf(n.G, "translate"), plugOf(n.O, "rotatePivot"));
    wiring.connect(outTime, plugOf(damage, "currentTime"));
    wiring.connect(plugOf(n.G, "worldMatrix").elementByLogicalIndex(0), plugOf(damage, "DamageMatrix"));
    const MPlug newDebris = plugOf(setup.debrisSolver, ZqDebrisNode::NewDebris);
    wiring.connect(plugOf(fracture, "NewDebris"), newDebris.elementByLogicalIndex(firstFreeElement(newDebris)));
    wiring.doIt();

    // Full paths: short names of DAG nodes need not be unique.
    const MString ref = pathOf(n.R), object = pathOf(n.O);
    MDGModifier& lines = steps.dg();
    lines.commandToExecute("setAttr " + ref + ".template 1");
    lines.commandToExecute("setAttr " + ref + ".visibility 0");
    for (const char* channel : {".translate", ".rotate", ".scale"})
        lines.commandToExecute("setAttr -l true " + object + channel);
    lines.doIt();

    appendToResult(nameOf(fracture));
    return fracture;
}

MObject ZqDamageHook::buildSlabNetwork(const Setup& setup)
{
    return buildNetwork(RockNode::id, "_slab#", setup, SweepInputs());
}

MObject ZqDamageHook::buildSweepNetwork(const Setup& setup, const SweepInputs& sweep)
{
    return buildNetwork(ZqSweepNode::id, "_sweep#", setup, sweep);
}

void ZqDamageHook::createSlabs()
{
    MSelectionList selection;
    MGlobal::getActiveSelectionList(selection);
    MString missing = "-slab needs a layer made by quarbhook -newquarb selected";
    bool built = false;
    for (unsigned int i = 0; i < selection.length(); ++i) {
        MObject item;
        if (!selection.getDependNode(i, item) || item.apiType() != MFn::kTransform) continue;
        const MObject surface = firstChildOfType(item, MFn::kNurbsSurface);
        if (surface.isNull()) continue;
        MDagPath path;
        if (!MDagPath::getAPathTo(surface, path)) continue;
        path.pop();
        Setup setup;
        if (!resolveSetup(surface, path.node(), setup)) {
            if (!setup.quarbSurface.isNull()) missing = whatSetupLacks(setup);
            continue;
        }
        buildSlabNetwork(setup);
        built = true;
    }
    if (!built) refusal.refuse(missing);
}

MString ZqDamageHook::whatSetupLacks(const Setup& setup)
{
    const MString layer = nameOf(setup.T);
    if (setup.debrisSolver.isNull())
        return layer + " has no primary debris mesh fed by its debris network's DebrisEmit and DebrisSolver "
                       "(damagehook -adjustprimary 1 on the DebrisEmit makes one)";
    return layer + "'s set-up has no QuarbDataHandler to record through";
}

namespace {

// A curve child that can be swept: one a curve function set attaches to, with at least one span.
MObject usableCurve(const MObject& transform, MStatus& status)
{
    MFnDagNode fn(transform);
    for (unsigned int i = 0; i < fn.childCount(); ++i) {
        const MObject child = fn.child(i);
        if (ZqDamageHook::isUsableCurve(child, status)) return child;
    }
    return MObject();
}

} // namespace

void ZqDamageHook::createSweeps(const MString& profileName, int profileKind)
{
    MSelectionList selection;
    MGlobal::getActiveSelectionList(selection);

    // The curves on surface to sweep along, each with its set-up, found before any curve is made:
    // a call that can build nothing makes nothing.
    struct Rail {
        MObject path;
        Setup setup;
    };
    std::vector<Rail> rails;
    MString missing = "sweeps need a curve on the deform surface of a layer made by quarbhook -newquarb selected";
    for (unsigned int i = 0; i < selection.length(); ++i) {
        MObject item;
        if (!selection.getDependNode(i, item) || item.apiType() != MFn::kTransform) continue;
        if (!MFnDagNode(item).inUnderWorld()) continue;
        Rail rail;
        rail.path = usableCurve(item, status);
        if (rail.path.isNull()) continue;
        // The underworld's root path ends at the curve; above it sit the surface and its transform.
        MDagPath path;
        if (!MDagPath::getAPathTo(MFnDagNode(item).dagRoot(), path) || path.length() < 3) continue;
        path.pop();
        const MObject surface = path.node();
        path.pop();
        if (surface.apiType() != MFn::kNurbsSurface) continue;
        if (!resolveSetup(surface, path.node(), rail.setup)) {
            if (!rail.setup.quarbSurface.isNull()) missing = whatSetupLacks(rail.setup);
            continue;
        }
        rails.push_back(rail);
    }
    if (rails.empty()) {
        refusal.refuse(missing);
        return;
    }

    SweepInputs sweep;
    if (!resolveNode(recoilCurveName, sweep.recoilCurve)) {
        // A named curve that is not there is made, as an empty name makes one; the user is told.
        if (recoilCurveName.length() > 0)
            MGlobal::displayWarning("damagehook: " + recoilCurveName +
                                    " names no single node; a new recoil curve is made");
        sweep.recoilCurve = createRecoilCurve();
    } else if (!sweep.recoilCurve.hasFn(MFn::kAnimCurve)) {
        refusal.refuse("-recoil needs an animation curve; " + recoilCurveName + " is not one");
        return;
    }

    if (profileName.length() > 0) {
        MSelectionList named;
        if (!named.add(profileName)) {
            // The selection is not looked at then: the user asked for that name.
            MGlobal::displayWarning("damagehook: No profile named " + profileName + ": a new default " +
                                    (profileKind == 0 ? "circle" : "square") +
                                    " profile is used instead, whatever curve is selected");
            sweep.profile = createDefaultProfile(profileKind);
        } else {
            MDagPath path;
            if (resolveDagPath(profileName, path) && path.extendToShape() &&
                path.node().apiType() == MFn::kNurbsCurve && !MFnDagNode(path.node()).inUnderWorld())
                sweep.profile = path.node();
        }
    }
    if (sweep.profile.isNull()) {
        for (unsigned int i = 0; i < selection.length(); ++i) {
            MObject item;
            if (!selection.getDependNode(i, item) || item.apiType() != MFn::kTransform) continue;
            if (MFnDagNode(item).inUnderWorld()) continue;
            const MObject curve = usableCurve(item, status);
            if (curve.isNull()) continue;
            std::printf("Curve Name: %s \n", nameOf(curve).asChar());
            std::fflush(stdout);
            sweep.profile = curve;
        }
    }
    if (sweep.profile.isNull()) {
        std::printf("No profile found -- Using Default \n");
        std::fflush(stdout);
        sweep.profile = createDefaultProfile(profileKind);
    }
    if (sweep.profile.isNull() || sweep.recoilCurve.isNull()) {
        refusal.refuse("the sweep's profile or recoil curve could not be made");
        return;
    }
    for (const Rail& rail : rails) {
        sweep.path = rail.path;
        buildSweepNetwork(rail.setup, sweep);
    }
}
