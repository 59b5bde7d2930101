#include <maya/MDataBlock.h>

#include "dg/Graph.h"
#include "dg/Messages.h"

#include <maya/MPlug.h>

using namespace kx::dg;

namespace {

Cell* blockCell(Node* n, const MObject& attribute, MStatus* status, const char* what)
{
    Cell* c = n ? n->directCell(attributeOf(attribute)) : nullptr;
    if (!c) {
        const Attribute* a = attributeOf(attribute);
        reportError(MString(what) + ": " + (a ? a->longName.c_str() : "null attribute") +
                    " is not a plain attribute of node " + (n ? n->name.c_str() : "?"));
    }
    if (status)
        *status = c ? MS::kSuccess : MS::kInvalidParameter;
    return c;
}

Cell* plugCell(Node* n, const MPlug& plug, MStatus* status, const char* what)
{
    Cell* c = nodeOf(plug.node()) == n ? Graph::instance().cellOf(plug, true) : nullptr;
    if (!c)
        reportError(MString(what) + ": " + plug.name() + " is not a plug of this node");
    if (status)
        *status = c ? MS::kSuccess : MS::kInvalidParameter;
    return c;
}

} // namespace

MDataHandle MDataBlock::inputValue(const MObject& attribute, MStatus* status)
{
    Cell* c = blockCell(node_, attribute, status, "inputValue");
    if (c)
        Graph::instance().pull(c);
    return MDataHandle(c);
}

MDataHandle MDataBlock::inputValue(const MPlug& plug, MStatus* status)
{
    Cell* c = plugCell(node_, plug, status, "inputValue");
    if (c)
        Graph::instance().pull(c);
    return MDataHandle(c);
}

MDataHandle MDataBlock::outputValue(const MObject& attribute, MStatus* status)
{
    return MDataHandle(blockCell(node_, attribute, status, "outputValue"));
}

MDataHandle MDataBlock::outputValue(const MPlug& plug, MStatus* status)
{
    return MDataHandle(plugCell(node_, plug, status, "outputValue"));
}

static MArrayDataHandle arrayHandle(Cell* c, MStatus* status, bool pull)
{
    if (c && !c->isHolder()) {
        reportError(MString("array data handle requested for non-array attribute ") + c->attr->longName.c_str());
        if (status)
            *status = MS::kInvalidParameter;
        return MArrayDataHandle();
    }
    if (c && pull)
        Graph::instance().pull(c);
    return MArrayDataHandle(c, pull);
}

MArrayDataHandle MDataBlock::inputArrayValue(const MObject& attribute, MStatus* status)
{
    return arrayHandle(blockCell(node_, attribute, status, "inputArrayValue"), status, true);
}

MArrayDataHandle MDataBlock::inputArrayValue(const MPlug& plug, MStatus* status)
{
    return arrayHandle(plugCell(node_, plug, status, "inputArrayValue"), status, true);
}

MArrayDataHandle MDataBlock::outputArrayValue(const MObject& attribute, MStatus* status)
{
    return arrayHandle(blockCell(node_, attribute, status, "outputArrayValue"), status, false);
}

MArrayDataHandle MDataBlock::outputArrayValue(const MPlug& plug, MStatus* status)
{
    return arrayHandle(plugCell(node_, plug, status, "outputArrayValue"), status, false);
}

MStatus MDataBlock::setClean(const MObject& attribute)
{
    MStatus st;
    if (Cell* c = blockCell(node_, attribute, &st, "setClean"))
        Graph::instance().clean(c);
    return st;
}

MStatus MDataBlock::setClean(const MPlug& plug)
{
    if (nodeOf(plug.node()) != node_)
        return MS::kInvalidParameter;
    if (Cell* c = Graph::instance().findCell(plug))
        Graph::instance().clean(c);
    return MS::kSuccess;
}

bool MDataBlock::isClean(const MObject& attribute, MStatus* status)
{
    Cell* c = blockCell(node_, attribute, status, "isClean");
    return c && !c->dirty;
}

bool MDataBlock::isClean(const MPlug& plug, MStatus* status)
{
    Cell* c = nodeOf(plug.node()) == node_ ? Graph::instance().findCell(plug) : nullptr;
    if (status)
        *status = MS::kSuccess;
    return !c || !c->dirty;
}
