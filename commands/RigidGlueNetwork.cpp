// The glue network of a layer: a GlueSolver that holds the glued pieces on the layer's deform
// and pressure surfaces, and the particle object on which released pieces fly.
#include "commands/GlueLayer.h"
#include "commands/SceneLookup.h"
#include "commands/ZqRigidHook.h"
#include "debris/ZqGlueSolverNode.h"
#include "explosives/ZqQuarbSurface.h"
#include "rigid/body/ZqRigidBodyNode.h"

#include <maya/MFn.h>
#include <maya/MFnDagNode.h>
#include <maya/MFnDependencyNode.h>
#include <maya/MItDependencyGraph.h>
#include <maya/MPlugArray.h>

#include <cstdio>

using namespace kx::commands;

namespace {

// Starts at the shape's "create" plug rather than at the node, so only its construction history is
// searched and not its other inputs. Null when that history holds no QuarbSurface.
MObject quarbSurfaceAbove(const MObject& layerChild)
{
    MPlug create = plugOf(layerChild, "create");
    MItDependencyGraph it(create, MFn::kInvalid, MItDependencyGraph::kUpstream,
                          MItDependencyGraph::kDepthFirst, MItDependencyGraph::kNodeLevel);
    for (; !it.isDone(); it.next())
        if (hasTypeId(it.currentItem(), ZqQuarbSurface::id)) return it.currentItem();
    return MObject();
}

// The first visible-geometry NURBS surface made from one of the QuarbSurface's targets.
MObject targetSurface(const MObject& quarbSurface, unsigned int target)
{
    // Starting at one Target element keeps surfaces made from the other targets out of the search.
    MPlug targetPlug = plugOf(quarbSurface, ZqQuarbSurface::Target).elementByLogicalIndex(target);
    MItDependencyGraph it(targetPlug,
                          MFn::kNurbsSurface, MItDependencyGraph::kDownstream, MItDependencyGraph::kDepthFirst,
                          MItDependencyGraph::kNodeLevel);
    for (; !it.isDone(); it.next()) {
        const MObject node = it.currentItem();
        if (node.apiType() == MFn::kNurbsSurface && !MFnDagNode(node).isIntermediateObject()) return node;
    }
    return MObject();
}

} // namespace

// Only the QuarbSurface and the control surface are required. The deform and pressure surfaces may
// be null, and wireGlueNetwork then leaves their inputs unconnected.
bool GlueLayer::complete() const
{
    if (!quarbSurface.isNull() && !controlSurface.isNull()) return true;
    std::printf("ERROR: %s has no QuarbSurface fed by a control surface \n", layerPath.partialPathName().asChar());
    std::fflush(stdout);
    return false;
}

// Fills in as much as it can find and reports nothing itself: a null layer means the name did not
// resolve, and a null quarbSurface means no child curve or surface led to one. Callers test the
// result with complete().
GlueLayer findGlueLayer(const MString& layerName)
{
    GlueLayer found;
    if (!resolveDagPath(layerName, found.layerPath)) return found;
    found.layer = found.layerPath.node();
    MFnDagNode layer(found.layer);
    for (unsigned int c = 0; c < layer.childCount(); ++c) {
        const MObject child = layer.child(c);
        const MString type = MFnDependencyNode(child).typeName();
        if (type != "nurbsSurface" && type != "nurbsCurve") continue;
        const MObject quarb = quarbSurfaceAbove(child);
        // The loop does not stop at a match, so when children lead to different QuarbSurfaces the
        // last child decides.
        if (!quarb.isNull()) found.quarbSurface = quarb;
    }
    if (found.quarbSurface.isNull()) return found;
    found.controlSurface = sourceNode(plugOf(found.quarbSurface, ZqQuarbSurface::Source));
    // Target 0 is the deform surface and target 1 the pressure surface; wireGlueNetwork keeps the
    // same order in TargetCG.
    found.deformSurface = targetSurface(found.quarbSurface, 0);
    found.pressureSurface = targetSurface(found.quarbSurface, 1);
    return found;
}

// Follows the link from the layer's message to the solver's Owner that wireGlueNetwork makes.
// createGlue builds a new network only when this returns null.
MObject findLayerGlueSolver(const MObject& layer)
{
    MPlugArray fed;
    plugOf(layer, "message").connectedTo(fed, false, true);
    for (unsigned int i = 0; i < fed.length(); ++i)
        if (hasTypeId(fed[i].node(), ZqGlueSolverNode::id)) return fed[i].node();
    return MObject();
}

// Gives an empty string for a null object, a non-DAG node or a node without a parent; createGlue
// reads an empty name as a missing control surface. For an instanced shape the first parent
// counts.
MString parentName(const MObject& shape)
{
    if (shape.isNull() || !shape.hasFn(MFn::kDagNode)) return MString();
    MFnDagNode dag(shape);
    if (dag.parentCount() == 0) return MString();
    return nameOf(dag.parent(0));
}

MObject ZqRigidHook::buildGlueNetwork(const MString& layerName, const MObject& parent)
{
    const GlueLayer layer = findGlueLayer(layerName);
    // The null layer is tested first because complete() prints the layer's path when it fails.
    if (layer.layer.isNull() || !layer.complete()) return MObject();
    return wireGlueNetwork(layer, parent);
}

// Expects a layer that passed complete(), since the control surface is used unchecked. The nodes
// are created on the call's steps, the particle object first, because the solver's connections
// need its shape.
MObject ZqRigidHook::wireGlueNetwork(const GlueLayer& layer, const MObject& parent)
{
    const MString prefix = hasObjectName ? objectName : parentName(layer.controlSurface);
    const MObject time = timeNode();

    MDagModifier& shapes = steps.dag();
    MObject particles = shapes.createNode("transform", parent);
    // Given a transform as parent, createNode returns the particle shape itself, which carries the
    // plugs wired below.
    MObject shape = shapes.createNode("particle", particles);
    shapes.doIt();
    MFnDependencyNode(particles).setName(prefix + "_gParticle#");
    MFnDependencyNode(shape).setName(prefix + "_gParticleShape#");
    addParticleAttributes(shape);

    MDGModifier& wiring = steps.dg();
    MObject glue = wiring.createNode(ZqGlueSolverNode::id);
    wiring.connect(plugOf(layer.controlSurface, "worldSpace").elementByLogicalIndex(0),
                   plugOf(glue, ZqGlueSolverNode::SourceCG));
    // The position in this array is the TargetCG index. A missing deform surface leaves element 0
    // empty, and the pressure surface still goes to element 1.
    const MObject* targets[] = {&layer.deformSurface, &layer.pressureSurface};
    for (unsigned int t = 0; t < 2; ++t)
        if (!targets[t]->isNull())
            wiring.connect(plugOf(*targets[t], "worldSpace").elementByLogicalIndex(0),
                           plugOf(glue, ZqGlueSolverNode::TargetCG).elementByLogicalIndex(t));
    if (!time.isNull()) wiring.connect(plugOf(time, "outTime"), plugOf(glue, ZqGlueSolverNode::Time));
    // This link marks the layer as owning the solver; findLayerGlueSolver and setGlueSolverOption
    // find it in no other way.
    wiring.connect(plugOf(layer.layer, "message"), plugOf(glue, ZqGlueSolverNode::Owner));
    // The solver acts on the particles as a field does: it reads their fieldData and returns a
    // force into a free inputForce element, leaving forces already connected there alone.
    wiring.connect(plugOf(shape, "fieldData"), plugOf(glue, ZqGlueSolverNode::ParticleData));
    const MPlug forces = plugOf(shape, "inputForce");
    wiring.connect(plugOf(glue, ZqGlueSolverNode::OutParticleForce),
                   forces.elementByLogicalIndex(firstFreeElement(forces)));
    wiring.connect(plugOf(shape, "event"), plugOf(glue, ZqGlueSolverNode::ParticleEvent));
    // A particle node created through a modifier is not connected to time by itself, so it would
    // not advance without this.
    if (!time.isNull()) wiring.connect(plugOf(time, "outTime"), plugOf(shape, "currentTime"));
    wiring.doIt();

    MDGModifier& lines = steps.dg();
    // Turns off inheritsTransform, so transforms above do not move the particles. The path is
    // fixed in the command text here, which is why createGlue renames the group before it calls
    // this method.
    lines.commandToExecute("setAttr " + pathOf(particles) + ".it 0");
    lines.doIt();
    return glue;
}

// Sets the option on each rigid body feeding a GlueSolver that the layer owns. Values are only
// queued during the search, so a refusal changes nothing.
void ZqRigidHook::setGlueSolverOption(const MString& layerName, int value)
{
    MObject layer;
    if (!refusal.node(layerName, layer)) return;
    if (value != 0 && value != 1) {
        refusal.refuse(MString("-setgluesolver ") + layerName + " " + value +
                       ": the solver option is 0 (particle solver) or 1 (rigid body solver)");
        return;
    }
    MPlugArray fed;
    plugOf(layer, "message").connectedTo(fed, false, true);
    MDGModifier& values = steps.dg();
    // Tells a layer without a GlueSolver, which is refused, from one whose solver has no pieces,
    // which succeeds and changes nothing.
    bool owns = false;
    for (unsigned int f = 0; f < fed.length(); ++f) {
        const MObject glue = fed[f].node();
        if (!hasTypeId(glue, ZqGlueSolverNode::id)) continue;
        owns = true;
        const MPlug details = plugOf(glue, ZqGlueSolverNode::InDetailInfo);
        // Indices can have gaps, so elements are taken by physical position: with logical elements
        // 0 and 2 present, numElements is 2 and physical index 1 is logical element 2.
        for (unsigned int e = 0; e < details.numElements(); ++e) {
            const MObject body = sourceNode(details.elementByPhysicalIndex(e));
            if (hasTypeId(body, ZqRigidBodyNode::id))
                values.newPlugValueInt(plugOf(body, ZqRigidBodyNode::SolverOption), value);
        }
    }
    if (!owns) {
        refusal.refuse(layerName + " owns no GlueSolver: glue pieces to it with rbhook -glue first");
        return;
    }
    values.doIt();
}
