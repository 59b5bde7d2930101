/*
 * Connects the plug-in node base class to the host's Node and NodeType. Instance queries read
 * through node_, while the static functions extend whichever node type the Registry reports as
 * initializing. They therefore belong in a type's initializer, where attributes have to be added
 * before attributeAffects can name them. Outside one they report an error and return
 * kInvalidParameter.
 */
#include <maya/MPxNode.h>

#include "dg/Graph.h"
#include "dg/Messages.h"
#include "dg/Registry.h"

#include <maya/MDataBlock.h>
#include <maya/MFnEnumAttribute.h>
#include <maya/MFnMessageAttribute.h>
#include <maya/MPlug.h>

using namespace kx::dg;

MObject MPxNode::message;
MObject MPxNode::state;

MPxNode::MPxNode() = default;
MPxNode::~MPxNode() = default;

MStatus MPxNode::compute(const MPlug&, MDataBlock&)
{
    return MS::kUnknownParameter;
}

void MPxNode::postConstructor() {}

MPxNode::Type MPxNode::type() const
{
    // With no node_ attached, this and the queries below return a neutral value instead of
    // dereferencing null.
    return node_ ? static_cast<Type>(node_->type->kind) : kDependNode;
}

MObject MPxNode::thisMObject() const
{
    return node_ ? node_->asMObject() : MObject();
}

MTypeId MPxNode::typeId() const
{
    return node_ ? MTypeId(node_->type->id) : MTypeId();
}

MString MPxNode::typeName() const
{
    return node_ ? MString(node_->type->name) : MString();
}

MString MPxNode::name() const
{
    return node_ ? MString(node_->name) : MString();
}

static NodeType* initializingType(const char* what)
{
    NodeType* t = Registry::instance().initializing();
    if (!t)
        reportError(MString(what) + " is only valid while a node type initializes");
    return t;
}

MStatus MPxNode::addAttribute(const MObject& attribute)
{
    NodeType* t = initializingType("addAttribute");
    auto a = kx::sharedAs<Attribute>(attribute);
    // A null handle, or one for an object that is not an Attribute, leaves a null and is rejected
    // here without a message.
    if (!t || !a)
        return MS::kInvalidParameter;
    if (a->parent) {
        // Children come with their parent; adding one on its own is harmless when the
        // parent is (or will be) added.
        return MS::kSuccess;
    }
    MStatus st = t->addAttribute(a);
    if (!st)
        reportError(MString("node type \"") + t->name.c_str() + "\" already has an attribute named \"" +
                    a->longName.c_str() + "\"");
    return st;
}

MStatus MPxNode::attributeAffects(const MObject& whenChanges, const MObject& isAffected)
{
    NodeType* t = initializingType("attributeAffects");
    Attribute* in = attributeOf(whenChanges);
    Attribute* out = attributeOf(isAffected);
    if (!t || !in || !out)
        return MS::kInvalidParameter;
    // Fails when either attribute has no slot in the type, so both must have been added or
    // inherited first. Repeating a pair succeeds without storing it twice.
    MStatus st = t->addAffects(in, out);
    if (!st)
        reportError(MString("attributeAffects: ") + in->longName.c_str() + " or " + out->longName.c_str() +
                    " is not an attribute of \"" + t->name.c_str() + "\"");
    return st;
}

MStatus MPxNode::inheritAttributesFrom(const MString& parentClassName)
{
    NodeType* t = initializingType("inheritAttributesFrom");
    NodeType* parent = Registry::instance().findType(parentClassName.asChar());
    if (!t || !parent) {
        reportError(MString("inheritAttributesFrom: unknown node type \"") + parentClassName + "\"");
        return MS::kInvalidParameter;
    }
    t->inheritFrom(*parent);
    return MS::kSuccess;
}

MStatus MPxNode::initializeBaseAttributes()
{
    MFnMessageAttribute msgFn;
    message = msgFn.create("message", "msg");
    msgFn.setStorable(false);
    msgFn.setHidden(true);
    MFnEnumAttribute enumFn;
    // NodeType::cellLayout looks this attribute up by the name "nodeState" to let a node set its
    // nodeStateCell, so the two spellings must stay the same.
    state = enumFn.create("nodeState", "nds", 0);
    enumFn.addField("normal", 0);
    enumFn.addField("hasNoEffect", 1);
    enumFn.addField("blocking", 2);
    enumFn.setKeyable(true);
    MStatus st = addAttribute(message);
    // state is tried only after message went in, so the status returned is that of the first
    // failure.
    if (st)
        st = addAttribute(state);
    return st;
}
