// Scene geometry as collider bodies of the current solver (-external), and the reset switch of
// every rigid body (-reset).
#include "commands/SceneLookup.h"
#include "commands/ZqRigidHook.h"
#include "explosives/ZqQuarbSurface.h"
#include "rigid/body/ZqRigidBodyNode.h"
#include "rigid/solver/ZqRigidSolver.h"

#include <maya/MFnDagNode.h>
#include <maya/MGlobal.h>
#include <maya/MItDag.h>
#include <maya/MPlugArray.h>
#include <maya/MSelectionList.h>

using namespace kx::commands;

namespace {

bool isGeometryShape(const MObject& node) { return node.apiType() == MFn::kMesh || node.apiType() == MFn::kNurbsSurface; }

bool feedsRigidBody(const MPlug& plug)
{
    MPlugArray fed;
    plug.connectedTo(fed, false, true);
    for (unsigned int i = 0; i < fed.length(); ++i)
        if (hasTypeId(fed[i].node(), ZqRigidBodyNode::id)) return true;
    return false;
}

// A surface that a QuarbSurface set-up produces moves with the explosion; it is no collider.
bool madeByQuarbSurface(const MObject& surface)
{
    return !findConnectedOfType(surface, ZqQuarbSurface::id, MItDependencyGraph::kUpstream,
                                MItDependencyGraph::kBreadthFirst)
                .isNull();
}

// A transform is a collider when everything below it is a transform or usable geometry and
// at least one such geometry shape is there.
bool qualifiesAsCollider(const MObject& transform)
{
    MItDag it;
    it.reset(transform, MItDag::kDepthFirst);
    bool found = false;
    for (it.next(); !it.isDone(); it.next()) {
        const MObject node = it.currentItem();
        if (node.apiType() == MFn::kTransform) continue;
        if (node.apiType() == MFn::kMesh) found = true;
        else if (node.apiType() == MFn::kNurbsSurface) found = found || !madeByQuarbSurface(node);
        else return false;
    }
    return found;
}

} // namespace

void ZqRigidHook::makeExternal()
{
    const MObject solver = currentSolver();
    MSelectionList selection;
    MGlobal::getActiveSelectionList(selection);
    MObjectArray transforms;
    MString skipped; // why each selected item was passed over, said when none qualifies
    auto skip = [&skipped](const MString& why) { skipped += (skipped.length() > 0 ? "; " : "") + why; };
    for (unsigned int s = 0; s < selection.length(); ++s) {
        MObject node;
        selection.getDependNode(s, node);
        const MString name = nameOf(node);
        if (node.apiType() != MFn::kTransform || MFnDagNode(node).inUnderWorld()) skip(name + " is no transform");
        else if (feedsRigidBody(plugOf(node, "matrix"))) skip(name + " is a rigid body already");
        else if (!qualifiesAsCollider(node)) skip(name + " holds no mesh or NURBS surface, or holds other shapes");
        else transforms.append(node);
    }
    if (transforms.length() > 0) createExternalBodies(solver, transforms);
    else
        // Scripts rely on the flag succeeding: it says why it added no collider.
        MGlobal::displayWarning("rbhook: -external added no collider to " + nameOf(solver) + " (select transforms of "
                                "meshes or NURBS surfaces): " +
                                (selection.length() == 0 ? MString("nothing is selected") : skipped));
}

// Every mesh and NURBS surface at or below the root, intermediate ones too, as the body's
// geometry, each with the matrix of its own parent.
void ZqRigidHook::queueGeometryShapes(MDGModifier& wiring, const MObject& body, const MObject& root)
{
    const MPlug shapes = plugOf(body, ZqRigidBodyNode::GeometryShape);
    unsigned int k = 0;
    MItDag it;
    it.reset(root, MItDag::kDepthFirst);
    for (; !it.isDone(); it.next()) {
        const MObject shape = it.currentItem();
        if (!isGeometryShape(shape)) continue;
        const MPlug element = shapes.elementByLogicalIndex(k++);
        wiring.connect(plugOf(shape, "message"), element.child(ZqRigidBodyNode::GeometryShapeMsg));
        wiring.connect(plugOf(MFnDagNode(shape).parent(0), "matrix"), element.child(ZqRigidBodyNode::GeometryShapeMatrix));
    }
}

void ZqRigidHook::createExternalBodies(const MObject& solver, const MObjectArray& transforms)
{
    const MObject time = timeNode();
    MDGModifier& wiring = steps.dg();
    unsigned int running = 0;
    for (unsigned int t = 0; t < transforms.length(); ++t) {
        const MObject& transform = transforms[t];
        const MObject body = wiring.createNode(ZqRigidBodyNode::id);
        wiring.newPlugValueBool(plugOf(body, ZqRigidBodyNode::ActiveFlag), false);
        wiring.connect(plugOf(transform, "worldMatrix").elementByLogicalIndex(0),
                       plugOf(body, ZqRigidBodyNode::GeometryMatrix));
        queueGeometryShapes(wiring, body, transform);
        if (!time.isNull()) wiring.connect(plugOf(time, "outTime"), plugOf(body, ZqRigidBodyNode::Time));
        const MPlug externals = plugOf(solver, ZqRigidSolver::ExtRigidBodyInfo);
        wiring.connect(plugOf(body, ZqRigidBodyNode::RigidBodyInfo),
                       externals.elementByLogicalIndex(takeFreeElement(externals, running)));
    }
    wiring.doIt();
}

void ZqRigidHook::setResetFlag(bool value)
{
    MDGModifier& values = steps.dg();
    for (const MObject& body : nodesOfType(ZqRigidBodyNode::id))
        values.newPlugValueBool(plugOf(body, ZqRigidBodyNode::ResetFlag), value);
    values.doIt();
}
