#include "dag/DagOps.h"

#include "dag/Hierarchy.h"
#include "dg/Graph.h"
#include "dg/Messages.h"
#include "dg/Registry.h"

#include <maya/MDagPath.h>

namespace kx {
namespace dag {

MObject createDagNode(const MString& type, const MString& name, const MObject& parent, MStatus* status,
                      MObject* shapeOut)
{
    auto fail = [&](MStatus::MStatusCode code, const MString& why) {
        dg::reportError(why);
        if (status)
            *status = code;
        return MObject();
    };
    const dg::NodeType* t = dg::Registry::instance().findType(type.asChar());
    if (!t || !t->hasFn(MFn::kDagNode))
        return fail(MS::kInvalidParameter, MString("\"") + type + "\" is not a DAG node type");
    Hierarchy& h = Hierarchy::instance();
    const bool hasParent = !parent.isNull() && !h.isWorld(parent);
    if (hasParent && !Hierarchy::isDagNode(parent))
        return fail(MS::kInvalidParameter, "the parent of a DAG node must be a DAG node");

    dg::Graph& g = dg::Graph::instance();
    MObject transform;
    MObject under = parent;
    if (!hasParent && t->hasFn(MFn::kShape)) {
        transform = g.createNode("transform", MString(), status);
        if (transform.isNull())
            return MObject();
        under = transform;
    }
    MStatus st;
    MObject node = g.createNode(type, name, &st);
    if (node.isNull()) {
        if (!transform.isNull())
            g.deleteNode(transform);
        if (status)
            *status = st;
        return MObject();
    }
    if (!under.isNull() && !h.isWorld(under))
        h.reparent(node, under);
    if (shapeOut)
        *shapeOut = node;
    if (status)
        *status = MS::kSuccess;
    return transform.isNull() ? node : transform;
}

MString fullPathName(const MObject& node)
{
    MDagPath p;
    MDagPath::getAPathTo(node, p);
    return p.fullPathName();
}

MObject underWorldRoot(const MObject& node)
{
    Hierarchy& h = Hierarchy::instance();
    if (!Hierarchy::isDagNode(node))
        return MObject();
    MObject at = node;
    for (int guard = 0; guard < 100000; ++guard) {
        const MObject parent = h.parents(at).front();
        if (h.isWorld(parent))
            return MObject();
        if (parent.hasFn(MFn::kShape))
            return at;
        at = parent;
    }
    return MObject();
}

bool inUnderWorld(const MObject& node) { return !underWorldRoot(node).isNull(); }

} // namespace dag
} // namespace kx
