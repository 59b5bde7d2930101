#include <maya/MDagPath.h>
#include <maya/MDagPathArray.h>

#include "dag/Hierarchy.h"
#include "dg/Node.h"
#include "nodes/DagNode.h"

#include <maya/MPlug.h>

using kx::dag::Hierarchy;

namespace {

void setStatus(MStatus* status, bool ok)
{
    if (status)
        *status = ok ? MS::kSuccess : MS::kFailure;
}

std::vector<MObject> shapesBelow(const MObject& node)
{
    std::vector<MObject> shapes;
    for (const MObject& c : Hierarchy::instance().children(node))
        if (c.hasFn(MFn::kShape))
            shapes.push_back(c);
    return shapes;
}

bool inherits(const MObject& node)
{
    bool value = true;
    MPlug(node, kx::nodes::DagNode::inheritsTransform).getValue(value);
    return value;
}

// Product of the local matrices of nodes [0, end) from the bottom up, stopping above a node that
// does not inherit its parent's transform.
MMatrix pathMatrix(const std::vector<MObject>& nodes, size_t end)
{
    MMatrix m;
    for (size_t i = end; i-- > 0;) {
        m = m * kx::nodes::DagNode::localMatrixOf(nodes[i]);
        if (!inherits(nodes[i]))
            break;
    }
    return m;
}

} // namespace

MStatus MDagPath::getAPathTo(const MObject& node, MDagPath& path)
{
    Hierarchy& h = Hierarchy::instance();
    if (h.isWorld(node)) {
        path.nodes_.clear();
        return MS::kSuccess;
    }
    const kx::dg::Node* n = kx::dg::nodeOf(node);
    if (!n || !n->alive || !n->hasFn(MFn::kDagNode))
        return MS::kInvalidParameter;
    std::vector<MObject> up;
    for (MObject at = node; !h.isWorld(at) && up.size() < 100000; at = h.parents(at).front())
        up.push_back(at);
    path.nodes_.assign(up.rbegin(), up.rend());
    return MS::kSuccess;
}

MStatus MDagPath::getAllPathsTo(const MObject& node, MDagPathArray& paths)
{
    paths.clear();
    Hierarchy& h = Hierarchy::instance();
    if (!Hierarchy::isDagNode(node))
        return MS::kInvalidParameter;
    // Depth-first over every parent chain.
    std::vector<std::vector<MObject>> todo{{node}};
    while (!todo.empty()) {
        std::vector<MObject> chain = todo.back();
        todo.pop_back();
        for (const MObject& p : h.parents(chain.back())) {
            if (h.isWorld(p)) {
                MDagPath path;
                path.nodes_.assign(chain.rbegin(), chain.rend());
                paths.append(path);
            } else {
                std::vector<MObject> longer = chain;
                longer.push_back(p);
                todo.push_back(std::move(longer));
            }
        }
    }
    return MS::kSuccess;
}

bool MDagPath::isValid(MStatus* status) const
{
    bool ok = true;
    for (const MObject& o : nodes_) {
        const kx::dg::Node* n = kx::dg::nodeOf(o);
        ok = ok && n && n->alive;
    }
    setStatus(status, true);
    return ok;
}

MObject MDagPath::node(MStatus* status) const
{
    setStatus(status, true);
    return nodes_.empty() ? Hierarchy::instance().world() : nodes_.back();
}

MObject MDagPath::transform(MStatus* status) const
{
    for (size_t i = nodes_.size(); i-- > 0;)
        if (nodes_[i].hasFn(MFn::kTransform)) {
            setStatus(status, true);
            return nodes_[i];
        }
    setStatus(status, false);
    return MObject();
}

unsigned int MDagPath::length(MStatus* status) const
{
    setStatus(status, true);
    return static_cast<unsigned>(nodes_.size());
}

MFn::Type MDagPath::apiType(MStatus* status) const { return node(status).apiType(); }
bool MDagPath::hasFn(MFn::Type type, MStatus* status) const { return node(status).hasFn(type); }

unsigned int MDagPath::childCount(MStatus* status) const
{
    setStatus(status, true);
    return static_cast<unsigned>(Hierarchy::instance().children(node()).size());
}

MObject MDagPath::child(unsigned int index, MStatus* status) const
{
    const std::vector<MObject> kids = Hierarchy::instance().children(node());
    setStatus(status, index < kids.size());
    return index < kids.size() ? kids[index] : MObject();
}

MStatus MDagPath::push(const MObject& child)
{
    for (const MObject& c : Hierarchy::instance().children(node()))
        if (c == child) {
            nodes_.push_back(child);
            return MS::kSuccess;
        }
    return MS::kInvalidParameter;
}

MStatus MDagPath::pop(unsigned int count)
{
    if (count > nodes_.size())
        return MS::kInvalidParameter;
    nodes_.resize(nodes_.size() - count);
    return MS::kSuccess;
}

MStatus MDagPath::extendToShape()
{
    if (!nodes_.empty() && nodes_.back().hasFn(MFn::kShape))
        return MS::kSuccess;
    const std::vector<MObject> shapes = shapesBelow(node());
    if (shapes.size() != 1)
        return MS::kFailure;
    nodes_.push_back(shapes.front());
    return MS::kSuccess;
}

MStatus MDagPath::extendToShapeDirectlyBelow(unsigned int index)
{
    const std::vector<MObject> shapes = shapesBelow(node());
    if (index >= shapes.size())
        return MS::kInvalidParameter;
    nodes_.push_back(shapes[index]);
    return MS::kSuccess;
}

MStatus MDagPath::numberOfShapesDirectlyBelow(unsigned int& count) const
{
    count = static_cast<unsigned>(shapesBelow(node()).size());
    return MS::kSuccess;
}

MStatus MDagPath::set(const MDagPath& other)
{
    nodes_ = other.nodes_;
    return MS::kSuccess;
}

unsigned int MDagPath::instanceNumber(MStatus* status) const
{
    setStatus(status, true);
    return 0;
}

MString MDagPath::fullPathName(MStatus* status) const
{
    setStatus(status, true);
    std::string s;
    for (const MObject& o : nodes_) {
        const kx::dg::Node* n = kx::dg::nodeOf(o);
        s += "|";
        s += n ? n->name : std::string();
    }
    return MString(s.c_str());
}

MString MDagPath::partialPathName(MStatus* status) const
{
    // Node names are unique in the scene, so the name alone identifies the path.
    setStatus(status, true);
    const kx::dg::Node* n = nodes_.empty() ? nullptr : kx::dg::nodeOf(nodes_.back());
    return MString(n ? n->name.c_str() : "");
}

MMatrix MDagPath::inclusiveMatrix(MStatus* status) const
{
    setStatus(status, true);
    return pathMatrix(nodes_, nodes_.size());
}

MMatrix MDagPath::exclusiveMatrix(MStatus* status) const
{
    setStatus(status, true);
    if (nodes_.empty())
        return MMatrix();
    if (!inherits(nodes_.back()))
        return MMatrix();
    return pathMatrix(nodes_, nodes_.size() - 1);
}

MMatrix MDagPath::inclusiveMatrixInverse(MStatus* status) const { return inclusiveMatrix(status).inverse(); }
MMatrix MDagPath::exclusiveMatrixInverse(MStatus* status) const { return exclusiveMatrix(status).inverse(); }

bool MDagPath::operator==(const MDagPath& other) const { return nodes_ == other.nodes_; }
