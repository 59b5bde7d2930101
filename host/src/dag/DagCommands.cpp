// MEL commands on the DAG: parent, group, makeIdentity and xform.
#include "dag/DagOps.h"
#include "dag/Hierarchy.h"
#include "dg/Graph.h"
#include "geom/GeometryBinding.h"
#include "mel/MelCommandArgs.h"
#include "mel/MelInterpreter.h"
#include "mel/MelNames.h"
#include "mel/MelUndo.h"
#include "nodes/DagNode.h"
#include "nodes/GeometryShape.h"
#include "nodes/TransformNode.h"

#include <maya/MDagPath.h>
#include <maya/MGlobal.h>
#include <maya/MSelectionList.h>

#include <algorithm>
#include <cmath>

namespace kx {
namespace dag {

namespace {

using mel::MelCall;
using mel::MelCommandArgs;
using mel::MelError;
using mel::MelValue;
using nodes::DagNode;
using nodes::TransformNode;

std::vector<MObject> namedOrSelected(const MelCommandArgs& a, size_t first, size_t end, const std::string& cmd)
{
    std::vector<MObject> nodes;
    for (size_t k = first; k < end; ++k) {
        MObject n = mel::melNodeByName(a.object(k));
        if (!Hierarchy::isDagNode(n))
            throw MelError(cmd + ": " + a.object(k) + " is not a DAG node");
        nodes.push_back(n);
    }
    if (nodes.empty()) {
        MSelectionList sel;
        MGlobal::getActiveSelectionList(sel);
        for (const auto& item : sel.items())
            if (Hierarchy::isDagNode(item.node) &&
                std::find(nodes.begin(), nodes.end(), item.node) == nodes.end())
                nodes.push_back(item.node);
    }
    return nodes;
}

struct Placement {
    MObject node, parent;
    int index;
    MTransformationMatrix transformation;
};

Placement placementOf(const MObject& node)
{
    Hierarchy& h = Hierarchy::instance();
    Placement p{node, h.parents(node).front(), -1, MTransformationMatrix()};
    const std::vector<MObject> siblings = h.children(p.parent);
    p.index = static_cast<int>(std::find(siblings.begin(), siblings.end(), node) - siblings.begin());
    if (node.hasFn(MFn::kTransform))
        p.transformation = TransformNode::transformationOf(node);
    return p;
}

void restore(const Placement& p)
{
    Hierarchy& h = Hierarchy::instance();
    h.reparent(p.node, p.parent, h.isWorld(p.parent) ? -1 : p.index);
    if (p.node.hasFn(MFn::kTransform))
        TransformNode::setTransformation(p.node, p.transformation);
}

// Moves nodes under a parent (null: the world). Unless relative, transforms keep their place in
// the world: their channels take the world matrix over the new parent's.
void reparentAll(MelCall& c, const std::vector<MObject>& nodes, const MObject& parent, bool relative)
{
    Hierarchy& h = Hierarchy::instance();
    std::vector<Placement> before, after;
    const MMatrix parentInverse = parent.isNull() ? MMatrix() : DagNode::worldMatrixOf(parent).inverse();
    for (const MObject& n : nodes) {
        if (!parent.isNull() && (n == parent || h.isAncestor(n, parent)))
            throw MelError(c.name + ": cannot parent " + mel::melNodeName(n) + " under its own descendant");
    }
    for (const MObject& n : nodes) {
        before.push_back(placementOf(n));
        const MMatrix world = DagNode::worldMatrixOf(n);
        if (!h.reparent(n, parent))
            throw MelError(c.name + ": cannot parent " + mel::melNodeName(n));
        // A node that does not inherit its parent's transform stays in place by itself.
        bool inherits = true;
        MPlug(n, DagNode::inheritsTransform).getValue(inherits);
        if (!relative && inherits && n.hasFn(MFn::kTransform)) {
            MTransformationMatrix tm(world * parentInverse);
            // Keep the node's own rotation order.
            tm.reorderRotation(TransformNode::transformationOf(n).rotationOrder());
            TransformNode::setTransformation(n, tm);
        }
        after.push_back(placementOf(n));
    }
    if (c.interp.recordingUndo())
        c.interp.recordUndo(std::make_unique<mel::MelLambdaUndo>(
            [before] {
                for (auto it = before.rbegin(); it != before.rend(); ++it)
                    restore(*it);
            },
            [after] {
                for (const Placement& p : after)
                    restore(p);
            }));
}

MelValue parentCommand(MelCall& c)
{
    MSyntax s;
    s.addFlag("-w", "-world");
    s.addFlag("-r", "-relative");
    s.addFlag("-a", "-absolute");
    s.addFlag("-s", "-shape");
    s.setObjectType(MSyntax::kStringObjects, 0);
    MelCommandArgs a(c, s);
    const bool toWorld = a.has("-w");
    const size_t count = a.objectCount();
    if (!toWorld && count < 2)
        throw MelError("parent: name the objects and then their new parent");
    MObject parent;
    if (!toWorld) {
        parent = mel::melNodeByName(a.object(count - 1));
        if (!Hierarchy::isDagNode(parent))
            throw MelError("parent: " + a.object(count - 1) + " is not a DAG node");
    }
    const std::vector<MObject> nodes = namedOrSelected(a, 0, toWorld ? count : count - 1, "parent");
    if (nodes.empty())
        throw MelError("parent: nothing to parent");
    reparentAll(c, nodes, parent, a.has("-r"));
    MelValue::StringArray names;
    for (const MObject& n : nodes)
        names.push_back(mel::melNodeName(n));
    return MelValue(names);
}

MelValue groupCommand(MelCall& c)
{
    MSyntax s;
    s.addFlag("-em", "-empty");
    s.addFlag("-n", "-name", MSyntax::kString);
    s.addFlag("-w", "-world");
    s.addFlag("-p", "-parent", MSyntax::kString);
    s.setObjectType(MSyntax::kStringObjects, 0);
    MelCommandArgs a(c, s);
    std::vector<MObject> members;
    if (!a.has("-em"))
        members = namedOrSelected(a, 0, a.objectCount(), "group");
    if (!a.has("-em") && members.empty())
        throw MelError("group: nothing to group (use -em for an empty group)");
    MObject under;
    if (a.has("-p"))
        under = mel::melNodeByName(a.text("-p"));
    else if (!a.has("-w") && !members.empty())
        under = Hierarchy::instance().parents(members.front()).front();
    const std::string name = a.has("-n") ? a.text("-n") : std::string("group#");
    MStatus st;
    MObject group = dg::Graph::instance().createNode("transform", MString(name.c_str()), &st);
    if (group.isNull())
        throw MelError("group: cannot create \"" + name + "\"");
    if (!under.isNull() && !Hierarchy::instance().isWorld(under))
        Hierarchy::instance().reparent(group, under);
    if (c.interp.recordingUndo())
        c.interp.recordUndo(std::make_unique<mel::MelLambdaUndo>(
            [group] { dg::Graph::instance().deleteNode(group); },
            [group, owner = group.object()] { dg::Graph::instance().restoreNode(group); }));
    if (!members.empty())
        reparentAll(c, members, group, false);
    MSelectionList sel;
    sel.add(group);
    MGlobal::setActiveSelectionList(sel);
    return MelValue(mel::melNodeName(group));
}

// What makeIdentity changes, kept so undo and redo can put it back exactly: transforms by
// their channels, shapes by their geometry (a shared copy that later edits do not reach).
struct FrozenState {
    std::vector<std::pair<MObject, MTransformationMatrix>> transforms;
    std::vector<std::pair<MObject, MObject>> geometry; // shape, data sharing its geometry then

    void keepTransform(const MObject& n) { transforms.emplace_back(n, TransformNode::transformationOf(n)); }
    void keepGeometry(const MObject& shape)
    {
        MObject data = nodes::GeometryShape::editableData(shape);
        if (const auto* g = geom::geometryDataOf(data))
            geometry.emplace_back(shape, copyOf(data, g->matrix));
    }
    void restore() const
    {
        for (const auto& t : transforms)
            TransformNode::setTransformation(t.first, t.second);
        for (const auto& g : geometry) {
            MObject data = nodes::GeometryShape::editableData(g.first);
            if (!putBack<geom::MeshData>(data, g.second) && !putBack<geom::NurbsSurfaceData>(data, g.second))
                putBack<geom::NurbsCurveData>(data, g.second);
            nodes::GeometryShape::touched(g.first);
        }
    }
    static MObject copyOf(const MObject& data, const MMatrix& m)
    {
        if (auto* d = objectAs<geom::MeshData>(data)) return d->share(m);
        if (auto* d = objectAs<geom::NurbsSurfaceData>(data)) return d->share(m);
        if (auto* d = objectAs<geom::NurbsCurveData>(data)) return d->share(m);
        return MObject();
    }
    template <class D>
    static bool putBack(const MObject& data, const MObject& kept)
    {
        auto* d = objectAs<D>(data);
        const auto* k = objectAs<D>(kept);
        if (!d || !k) return false;
        d->set(k->get());
        return true;
    }
};

// Carries a matrix into a shape's own geometry.
void bakeInto(const MObject& shape, const MMatrix& m)
{
    MObject data = nodes::GeometryShape::editableData(shape);
    if (auto* mesh = objectAs<geom::MeshData>(data)) {
        std::vector<geom::FVec3> pts = mesh->get().points();
        for (geom::FVec3& p : pts) {
            const MPoint q = MPoint(p.x, p.y, p.z) * m;
            p = geom::FVec3(float(q.x), float(q.y), float(q.z));
        }
        mesh->edit().setPoints(pts);
    } else if (auto* surface = objectAs<geom::NurbsSurfaceData>(data)) {
        surface->set(geom::transformedCVs(surface->get(), m));
    } else if (auto* curve = objectAs<geom::NurbsCurveData>(data)) {
        curve->set(geom::transformedCVs(curve->get(), m));
    } else {
        return;
    }
    nodes::GeometryShape::touched(shape);
}

// makeIdentity -apply true [-t] [-r] [-s]: the chosen channels of each transform move into the
// geometry below it (and into the translations of child transforms), and return to identity.
MelValue makeIdentityCommand(MelCall& c)
{
    MSyntax s;
    s.addFlag("-a", "-apply", MSyntax::kBoolean);
    s.addFlag("-t", "-translate", MSyntax::kBoolean);
    s.addFlag("-r", "-rotate", MSyntax::kBoolean);
    s.addFlag("-s", "-scale", MSyntax::kBoolean);
    s.addFlag("-n", "-normal", MSyntax::kLong);
    s.setObjectType(MSyntax::kStringObjects, 0);
    MelCommandArgs a(c, s);
    const bool any = a.has("-t") || a.has("-r") || a.has("-s");
    const bool t = any ? a.has("-t") && a.boolean("-t") : true;
    const bool r = any ? a.has("-r") && a.boolean("-r") : true;
    const bool sc = any ? a.has("-s") && a.boolean("-s") : true;
    if (!a.has("-a") || !a.boolean("-a"))
        return MelValue(); // without -apply the channels are reset only in a way nothing here tracks
    const std::vector<MObject> nodes = namedOrSelected(a, 0, a.objectCount(), "makeIdentity");
    FrozenState before;
    for (const MObject& n : nodes) {
        if (!n.hasFn(MFn::kTransform))
            continue;
        before.keepTransform(n);
        for (const MObject& child : Hierarchy::instance().children(n)) {
            if (child.hasFn(MFn::kTransform))
                before.keepTransform(child);
            else
                before.keepGeometry(child);
        }
    }
    for (const MObject& n : nodes) {
        if (!n.hasFn(MFn::kTransform))
            continue;
        const MTransformationMatrix before = TransformNode::transformationOf(n);
        // The part of the matrix that is frozen, as a matrix of its own.
        MTransformationMatrix frozen;
        const double one[3] = {1, 1, 1}, zero[3] = {0, 0, 0};
        MTransformationMatrix kept = before;
        if (sc) {
            double scale[3], shear[3];
            before.getScale(scale, MSpace::kTransform);
            before.getShear(shear, MSpace::kTransform);
            frozen.setScalePivot(before.scalePivot(MSpace::kTransform), MSpace::kTransform, false);
            frozen.setScale(scale, MSpace::kTransform);
            frozen.setShear(shear, MSpace::kTransform);
            kept.setScale(one, MSpace::kTransform);
            kept.setShear(zero, MSpace::kTransform);
        }
        MMatrix bake = frozen.asMatrix();
        if (r) {
            double rot[3];
            MTransformationMatrix::RotationOrder order;
            before.getRotation(rot, order);
            MTransformationMatrix rm;
            rm.setRotation(rot, order);
            bake = bake * rm.asMatrix();
            kept.setRotation(zero, order);
        }
        if (t) {
            MTransformationMatrix tm;
            tm.setTranslation(before.getTranslation(MSpace::kTransform), MSpace::kTransform);
            bake = bake * tm.asMatrix();
            kept.setTranslation(MVector(), MSpace::kTransform);
        }
        for (const MObject& child : Hierarchy::instance().children(n)) {
            if (child.hasFn(MFn::kTransform)) {
                MTransformationMatrix ct = TransformNode::transformationOf(child);
                const MPoint moved = MPoint(ct.getTranslation(MSpace::kTransform)) * bake;
                ct.setTranslation(MVector(moved), MSpace::kTransform);
                TransformNode::setTransformation(child, ct);
            } else {
                bakeInto(child, bake);
            }
        }
        TransformNode::setTransformation(n, kept);
    }
    if (c.interp.recordingUndo() && !(before.transforms.empty() && before.geometry.empty())) {
        FrozenState after;
        for (const auto& t : before.transforms)
            after.keepTransform(t.first);
        for (const auto& g : before.geometry)
            after.keepGeometry(g.first);
        c.interp.recordUndo(std::make_unique<mel::MelLambdaUndo>([before] { before.restore(); },
                                                                 [after] { after.restore(); }));
    }
    return MelValue();
}

MelValue xformCommand(MelCall& c)
{
    MSyntax s;
    s.enableQuery();
    s.addFlag("-ws", "-worldSpace");
    s.addFlag("-os", "-objectSpace");
    s.addFlag("-t", "-translation", MSyntax::kDistance, MSyntax::kDistance, MSyntax::kDistance);
    s.addFlag("-ro", "-rotation", MSyntax::kAngle, MSyntax::kAngle, MSyntax::kAngle);
    s.addFlag("-s", "-scale", MSyntax::kDouble, MSyntax::kDouble, MSyntax::kDouble);
    s.addFlag("-m", "-matrix");
    s.setObjectType(MSyntax::kStringObjects, 0);
    MelCommandArgs a(c, s);
    const std::vector<MObject> nodes = namedOrSelected(a, 0, a.objectCount(), "xform");
    if (nodes.empty() || !nodes.front().hasFn(MFn::kTransform))
        throw MelError("xform: name a transform");
    const MObject n = nodes.front();
    const bool world = a.has("-ws");
    if (a.isQuery()) {
        MTransformationMatrix tm = world ? MTransformationMatrix(DagNode::worldMatrixOf(n))
                                         : TransformNode::transformationOf(n);
        MelValue::FloatArray out;
        if (a.has("-m")) {
            const MMatrix m = world ? DagNode::worldMatrixOf(n) : DagNode::localMatrixOf(n);
            for (int i = 0; i < 4; ++i)
                for (int j = 0; j < 4; ++j)
                    out.push_back(m[i][j]);
        } else if (a.has("-t")) {
            const MVector v = tm.getTranslation(MSpace::kTransform);
            out = {v.x, v.y, v.z};
        } else if (a.has("-ro")) {
            double r[3];
            MTransformationMatrix::RotationOrder order;
            tm.getRotation(r, order);
            const double toDegrees = 180.0 / 3.14159265358979323846;
            out = {r[0] * toDegrees, r[1] * toDegrees, r[2] * toDegrees};
        } else if (a.has("-s")) {
            double sc[3];
            tm.getScale(sc, MSpace::kTransform);
            out = {sc[0], sc[1], sc[2]};
        } else {
            throw MelError("xform -q: ask for -translation, -rotation, -scale or -matrix");
        }
        return MelValue(out);
    }
    if (world && a.has("-t")) {
        MTransformationMatrix tm = TransformNode::transformationOf(n);
        MDagPath p;
        MDagPath::getAPathTo(n, p);
        const MPoint local = MPoint(a.number("-t", 0), a.number("-t", 1), a.number("-t", 2)) * p.exclusiveMatrixInverse();
        tm.setTranslation(MVector(local), MSpace::kTransform);
        TransformNode::setTransformation(n, tm);
    } else if (a.has("-t")) {
        MTransformationMatrix tm = TransformNode::transformationOf(n);
        tm.setTranslation(MVector(a.number("-t", 0), a.number("-t", 1), a.number("-t", 2)), MSpace::kTransform);
        TransformNode::setTransformation(n, tm);
    }
    if (a.has("-ro")) {
        MTransformationMatrix tm = TransformNode::transformationOf(n);
        const double r[3] = {a.number("-ro", 0), a.number("-ro", 1), a.number("-ro", 2)};
        tm.setRotation(r, tm.rotationOrder());
        TransformNode::setTransformation(n, tm);
    }
    if (a.has("-s")) {
        MTransformationMatrix tm = TransformNode::transformationOf(n);
        const double sc[3] = {a.number("-s", 0), a.number("-s", 1), a.number("-s", 2)};
        tm.setScale(sc, MSpace::kTransform);
        TransformNode::setTransformation(n, tm);
    }
    return MelValue();
}

const mel::MelCommandRegistration registrations[] = {
    mel::MelCommandRegistration(mel::hostCommand("parent", parentCommand)),
    mel::MelCommandRegistration(mel::hostCommand("group", groupCommand)),
    mel::MelCommandRegistration(mel::hostCommand("makeIdentity", makeIdentityCommand)),
    mel::MelCommandRegistration(mel::hostCommand("xform", xformCommand)),
};

} // namespace

} // namespace dag
} // namespace kx
