/*
 * Presents one graph node through obj_: creating and naming it, finding its plugs and attributes,
 * and listing its connections. Work that concerns the graph, such as creation, renaming and
 * connections, is passed to the Graph singleton, while simple queries read the Node directly.
 * Overloads with an extra bool or without a name forward to a fuller or simpler one, so each
 * behaviour has a single place to change.
 */
#include <maya/MFnDependencyNode.h>

#include "dg/Graph.h"
#include "dg/Messages.h"

#include <maya/MPlugArray.h>

using namespace kx::dg;

namespace {
void setStatus(MStatus* s, MStatus v)
{
    if (s)
        *s = v;
}
} // namespace

MFnDependencyNode::MFnDependencyNode(const MObject& node, MStatus* status)
{
    setStatus(status, setObject(node));
}

bool MFnDependencyNode::accepts(const MObject& object) const
{
    return nodeOf(object) != nullptr;
}

MObject MFnDependencyNode::create(const MTypeId& typeId, MStatus* status)
{
    return create(typeId, MString(), status);
}

MObject MFnDependencyNode::create(const MTypeId& typeId, const MString& name, MStatus* status)
{
    // The result is stored unconditionally, so whatever createNode returns replaces the node
    // attached before, even when the status is a failure.
    obj_ = Graph::instance().createNode(typeId.id(), name, status);
    return obj_;
}

MObject MFnDependencyNode::create(const MString& typeName, MStatus* status)
{
    return create(typeName, MString(), status);
}

MObject MFnDependencyNode::create(const MString& typeName, const MString& name, MStatus* status)
{
    obj_ = Graph::instance().createNode(typeName, name, status);
    return obj_;
}

MString MFnDependencyNode::name(MStatus* status) const
{
    const Node* n = nodeOf(obj_);
    setStatus(status, n ? MS::kSuccess : MS::kInvalidParameter);
    return n ? MString(n->name) : MString();
}

// Returns the name read back from the node after the attempt, not the requested one, so callers
// should use the result. The bool is ignored.
MString MFnDependencyNode::setName(const MString& name, bool, MStatus* status)
{
    MStatus st = Graph::instance().renameNode(obj_, name);
    setStatus(status, st);
    return this->name();
}

MTypeId MFnDependencyNode::typeId(MStatus* status) const
{
    const Node* n = nodeOf(obj_);
    setStatus(status, n ? MS::kSuccess : MS::kInvalidParameter);
    return n ? MTypeId(n->type->id) : MTypeId();
}

MString MFnDependencyNode::typeName(MStatus* status) const
{
    const Node* n = nodeOf(obj_);
    setStatus(status, n ? MS::kSuccess : MS::kInvalidParameter);
    return n ? MString(n->type->name) : MString();
}

MPxNode* MFnDependencyNode::userNode(MStatus* status) const
{
    const Node* n = nodeOf(obj_);
    setStatus(status, n ? MS::kSuccess : MS::kInvalidParameter);
    return n ? n->px : nullptr;
}

MPlug MFnDependencyNode::findPlug(const MString& attributeName, MStatus* status) const
{
    return Graph::instance().findPlug(obj_, attributeName, status);
}

// The bool is ignored, so both forms find the same plug.
MPlug MFnDependencyNode::findPlug(const MString& attributeName, bool, MStatus* status) const
{
    return findPlug(attributeName, status);
}

MPlug MFnDependencyNode::findPlug(const MObject& attribute, MStatus* status) const
{
    const Node* n = nodeOf(obj_);
    // A negative slot means the attribute is not on this node. Testing it here prevents a plug
    // that pairs the node with a foreign attribute.
    if (!n || n->slotOf(attributeOf(attribute)) < 0) {
        setStatus(status, MS::kInvalidParameter);
        return MPlug();
    }
    setStatus(status, MS::kSuccess);
    return MPlug(obj_, attribute);
}

MPlug MFnDependencyNode::findPlug(const MObject& attribute, bool, MStatus* status) const
{
    return findPlug(attribute, status);
}

unsigned int MFnDependencyNode::attributeCount(MStatus* status) const
{
    const Node* n = nodeOf(obj_);
    setStatus(status, n ? MS::kSuccess : MS::kInvalidParameter);
    return n ? static_cast<unsigned>(n->slotCount()) : 0u;
}

// The index is a slot number from 0 to attributeCount() - 1, so the two can be used together to
// visit the attributes.
MObject MFnDependencyNode::attribute(unsigned int index, MStatus* status) const
{
    const Node* n = nodeOf(obj_);
    if (!n || index >= static_cast<unsigned>(n->slotCount())) {
        setStatus(status, MS::kInvalidParameter);
        return MObject();
    }
    setStatus(status, MS::kSuccess);
    return n->attrAt(static_cast<int>(index))->asMObject();
}

MObject MFnDependencyNode::attribute(const MString& name, MStatus* status) const
{
    const Node* n = nodeOf(obj_);
    Attribute* a = n ? n->findAttribute(name.asChar()) : nullptr;
    setStatus(status, a ? MS::kSuccess : MS::kInvalidParameter);
    return a ? a->asMObject() : MObject();
}

// An absent attribute is a normal answer here: the result is false with kSuccess. The lookup by
// name in attribute reports kInvalidParameter for the same case.
bool MFnDependencyNode::hasAttribute(const MString& name, MStatus* status) const
{
    const Node* n = nodeOf(obj_);
    setStatus(status, n ? MS::kSuccess : MS::kInvalidParameter);
    return n && n->findAttribute(name.asChar());
}

MStatus MFnDependencyNode::addAttribute(const MObject& attribute, MAttrClass)
{
    Node* n = nodeOf(obj_);
    // A shared pointer is taken, not a plain one, because it is what addDynamicAttribute is given.
    auto a = kx::sharedAs<Attribute>(attribute);
    if (!n || !a)
        return MS::kInvalidParameter;
    MStatus st = n->addDynamicAttribute(a);
    if (!st)
        reportError(MString("cannot add attribute \"") + a->longName.c_str() + "\" to " + n->name.c_str() +
                    ": the name is taken");
    return st;
}

MStatus MFnDependencyNode::removeAttribute(const MObject& attribute, MAttrClass)
{
    // Removal goes through the graph, unlike addition, which works on the node itself.
    return Graph::instance().removeDynamicAttribute(obj_, attribute);
}

// Collects the plugs on this node that take part in a connection, each once. The array is cleared
// first, so earlier contents are lost even on failure.
MStatus MFnDependencyNode::getConnections(MPlugArray& plugs) const
{
    plugs.clear();
    if (!nodeOf(obj_))
        return MS::kInvalidParameter;
    for (const PlugPair& p : Graph::instance().connections(obj_)) {
        // Both ends are tested because the node may be source, destination or both. A connection
        // between two of its own plugs contributes both of them.
        for (const MPlug* q : {&p.src, &p.dst}) {
            if (q->node() != obj_)
                continue;
            // One source feeding three destinations appears in three pairs but must be listed
            // once. The search is linear, so the cost grows with the square of the number of
            // plugs.
            bool seen = false;
            for (unsigned i = 0; i < plugs.length(); ++i)
                if (plugs[i] == *q)
                    seen = true;
            if (!seen)
                plugs.append(*q);
        }
    }
    // A node without connections gives kFailure with an empty array, distinct from the
    // kInvalidParameter of a missing node.
    return plugs.length() ? MS::kSuccess : MS::kFailure;
}
