#include <maya/MFnDagNode.h>
#include <maya/MDagPathArray.h>

#include "dag/DagOps.h"
#include "dag/Hierarchy.h"
#include "dg/Node.h"
#include "nodes/DagNode.h"
#include "nodes/GeometryShape.h"

#include <maya/MPlug.h>

#include <algorithm>

using kx::dag::Hierarchy;
using kx::nodes::DagNode;

namespace {

void setStatus(MStatus* status, bool ok, MStatus::MStatusCode failure = MS::kFailure)
{
    if (status)
        *status = ok ? MS::kSuccess : failure;
}

MBoundingBox boxOf(const MObject& node, int depth)
{
    MBoundingBox box = kx::nodes::GeometryShape::boundingBox(node);
    if (depth > 1000)
        return box;
    for (const MObject& child : Hierarchy::instance().children(node)) {
        MBoundingBox cb = boxOf(child, depth + 1);
        if (cb.isEmpty())
            continue;
        cb.transformUsing(DagNode::localMatrixOf(child));
        box.expand(cb);
    }
    return box;
}

} // namespace

MFnDagNode::MFnDagNode(const MObject& node, MStatus* status)
{
    MStatus st = setObject(node);
    if (status)
        *status = st;
}

MFnDagNode::MFnDagNode(const MDagPath& path, MStatus* status)
{
    MStatus st = setObject(path);
    if (status)
        *status = st;
}

bool MFnDagNode::accepts(const MObject& object) const
{
    return Hierarchy::isDagNode(object);
}

MStatus MFnDagNode::setObject(const MObject& node)
{
    hasPath_ = false;
    path_ = MDagPath();
    return MFnDependencyNode::setObject(node);
}

MStatus MFnDagNode::setObject(const MDagPath& path)
{
    MStatus st = MFnDependencyNode::setObject(path.node());
    hasPath_ = bool(st);
    path_ = hasPath_ ? path : MDagPath();
    return st;
}

MDagPath MFnDagNode::path() const
{
    if (hasPath_)
        return path_;
    MDagPath p;
    MDagPath::getAPathTo(obj_, p);
    return p;
}

MObject MFnDagNode::create(const MString& type, const MObject& parent, MStatus* status)
{
    return create(type, MString(), parent, status);
}

MObject MFnDagNode::create(const MString& type, const MString& name, const MObject& parent, MStatus* status)
{
    MObject made = kx::dag::createDagNode(type, name, parent, status);
    if (!made.isNull())
        setObject(made);
    return made;
}

unsigned int MFnDagNode::parentCount(MStatus* status) const
{
    setStatus(status, !obj_.isNull());
    return obj_.isNull() ? 0u : static_cast<unsigned>(Hierarchy::instance().parents(obj_).size());
}

MObject MFnDagNode::parent(unsigned int index, MStatus* status) const
{
    const std::vector<MObject> ps = obj_.isNull() ? std::vector<MObject>() : Hierarchy::instance().parents(obj_);
    setStatus(status, index < ps.size(), MS::kInvalidParameter);
    return index < ps.size() ? ps[index] : MObject();
}

unsigned int MFnDagNode::childCount(MStatus* status) const
{
    setStatus(status, !obj_.isNull());
    return obj_.isNull() ? 0u : static_cast<unsigned>(Hierarchy::instance().children(obj_).size());
}

MObject MFnDagNode::child(unsigned int index, MStatus* status) const
{
    const std::vector<MObject> cs = obj_.isNull() ? std::vector<MObject>() : Hierarchy::instance().children(obj_);
    setStatus(status, index < cs.size(), MS::kInvalidParameter);
    return index < cs.size() ? cs[index] : MObject();
}

MStatus MFnDagNode::addChild(MObject& child, unsigned int index, bool keepExistingParents)
{
    if (obj_.isNull())
        return MS::kInvalidParameter;
    if (keepExistingParents)
        return Hierarchy::instance().addParent(child, obj_);
    return Hierarchy::instance().reparent(child, obj_, index == kNextPos ? -1 : static_cast<int>(index));
}

MStatus MFnDagNode::removeChild(MObject& child)
{
    if (!hasChild(child))
        return MS::kInvalidParameter;
    return Hierarchy::instance().reparent(child, MObject());
}

bool MFnDagNode::hasParent(const MObject& node, MStatus* status) const
{
    setStatus(status, !obj_.isNull());
    if (obj_.isNull())
        return false;
    const std::vector<MObject> ps = Hierarchy::instance().parents(obj_);
    return std::find(ps.begin(), ps.end(), node) != ps.end();
}

bool MFnDagNode::hasChild(const MObject& node, MStatus* status) const
{
    setStatus(status, !obj_.isNull());
    if (obj_.isNull())
        return false;
    const std::vector<MObject> cs = Hierarchy::instance().children(obj_);
    return std::find(cs.begin(), cs.end(), node) != cs.end();
}

bool MFnDagNode::isChildOf(const MObject& node, MStatus* status) const { return hasParent(node, status); }

bool MFnDagNode::isParentOf(const MObject& node, MStatus* status) const { return hasChild(node, status); }

MObject MFnDagNode::dagRoot(MStatus* status)
{
    setStatus(status, true);
    const MObject root = kx::dag::underWorldRoot(obj_);
    return root.isNull() ? Hierarchy::instance().world() : root;
}

MStatus MFnDagNode::getPath(MDagPath& p) const
{
    if (obj_.isNull())
        return MS::kFailure;
    p = path();
    return MS::kSuccess;
}

MStatus MFnDagNode::getAllPaths(MDagPathArray& paths) const
{
    return MDagPath::getAllPathsTo(obj_, paths);
}

MDagPath MFnDagNode::dagPath(MStatus* status) const
{
    setStatus(status, !obj_.isNull());
    return path();
}

bool MFnDagNode::isInstanced(bool indirect, MStatus* status) const
{
    return instanceCount(indirect, status) > 1;
}

unsigned int MFnDagNode::instanceCount(bool total, MStatus* status) const
{
    if (!total)
        return parentCount(status);
    MDagPathArray paths;
    MDagPath::getAllPathsTo(obj_, paths);
    setStatus(status, !obj_.isNull());
    return paths.length();
}

MString MFnDagNode::fullPathName(MStatus* status) const
{
    setStatus(status, !obj_.isNull());
    return path().fullPathName();
}

MString MFnDagNode::partialPathName(MStatus* status) const
{
    setStatus(status, !obj_.isNull());
    return path().partialPathName();
}

MMatrix MFnDagNode::transformationMatrix(MStatus* status) const
{
    setStatus(status, !obj_.isNull());
    return DagNode::localMatrixOf(obj_);
}

MBoundingBox MFnDagNode::boundingBox(MStatus* status) const
{
    setStatus(status, !obj_.isNull());
    return obj_.isNull() ? MBoundingBox() : boxOf(obj_, 0);
}

bool MFnDagNode::isIntermediateObject(MStatus* status) const
{
    bool value = false;
    MStatus st = obj_.isNull() ? MStatus(MS::kFailure) : MPlug(obj_, DagNode::intermediateObject).getValue(value);
    if (status)
        *status = st;
    return value;
}

MStatus MFnDagNode::setIntermediateObject(bool value)
{
    return obj_.isNull() ? MStatus(MS::kFailure) : MPlug(obj_, DagNode::intermediateObject).setValue(value);
}

bool MFnDagNode::inUnderWorld(MStatus* status) const
{
    setStatus(status, !obj_.isNull());
    return kx::dag::inUnderWorld(obj_);
}

int MFnDagNode::objectColor(MStatus* status) const
{
    int value = 0;
    MStatus st = obj_.isNull() ? MStatus(MS::kFailure) : MPlug(obj_, DagNode::objectColor).getValue(value);
    if (status)
        *status = st;
    return value;
}

MStatus MFnDagNode::setObjectColor(int color)
{
    if (obj_.isNull() || color < 0 || color > 7)
        return MS::kInvalidParameter;
    return MPlug(obj_, DagNode::objectColor).setValue(color);
}

bool MFnDagNode::usingObjectColor(MStatus* status) const
{
    bool value = false;
    MStatus st = obj_.isNull() ? MStatus(MS::kFailure) : MPlug(obj_, DagNode::useObjectColor).getValue(value);
    if (status)
        *status = st;
    return value;
}

MStatus MFnDagNode::setUseObjectColor(bool use)
{
    return obj_.isNull() ? MStatus(MS::kFailure) : MPlug(obj_, DagNode::useObjectColor).setValue(use);
}
