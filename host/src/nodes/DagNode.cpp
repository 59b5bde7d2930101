#include "nodes/DagNode.h"

#include "dag/Hierarchy.h"
#include "dg/Attribute.h"
#include "dg/Data.h"
#include "dg/Graph.h"
#include "dg/Registry.h"

#include <maya/MDataBlock.h>
#include <maya/MDataHandle.h>
#include <maya/MFnCompoundAttribute.h>
#include <maya/MFnEnumAttribute.h>
#include <maya/MFnMatrixAttribute.h>
#include <maya/MFnNumericAttribute.h>
#include <maya/MFnTypedAttribute.h>
#include <maya/MPlug.h>

namespace kx {
namespace nodes {

MObject DagNode::visibility, DagNode::templated, DagNode::intermediateObject, DagNode::useObjectColor,
    DagNode::objectColor;
MObject DagNode::matrix, DagNode::inverseMatrix, DagNode::worldMatrix, DagNode::worldInverseMatrix,
    DagNode::parentMatrix, DagNode::parentInverseMatrix;
MObject DagNode::inheritsTransform;
MObject DagNode::instObjGroups, DagNode::objectGroups, DagNode::objectGroupId, DagNode::objectGrpCompList,
    DagNode::objectGrpColor;
MObject DagNode::drawOverride, DagNode::overrideDisplayType, DagNode::overrideEnabled, DagNode::overrideVisibility;

namespace {

MObject boolAttr(const char* longName, const char* shortName, bool value, bool keyable = false)
{
    MFnNumericAttribute fn;
    MObject a = fn.create(longName, shortName, MFnNumericData::kBoolean, value ? 1.0 : 0.0);
    fn.setKeyable(keyable);
    return a;
}

MObject matrixAttr(const char* longName, const char* shortName, bool array)
{
    MFnMatrixAttribute fn;
    MObject a = fn.create(longName, shortName);
    fn.setWritable(false);
    fn.setStorable(false);
    fn.setArray(array);
    if (array)
        fn.setUsesArrayDataBuilder(true);
    return a;
}

MMatrix matrixFromPlug(const MPlug& plug)
{
    MObject data;
    if (plug.isNull() || !plug.getValue(data))
        return MMatrix();
    const auto* m = kx::objectAs<dg::MatrixData>(data);
    return m ? m->value : MMatrix();
}

} // namespace

MStatus DagNode::initialize()
{
    visibility = boolAttr("visibility", "v", true, true);
    templated = boolAttr("template", "tmp", false);
    intermediateObject = boolAttr("intermediateObject", "io", false);
    useObjectColor = boolAttr("useObjectColor", "uoc", false);
    {
        MFnNumericAttribute fn;
        objectColor = fn.create("objectColor", "oc", MFnNumericData::kShort, 0.0);
        fn.setMin(0);
        fn.setMax(7);
    }
    inheritsTransform = boolAttr("inheritsTransform", "it", true);
    matrix = matrixAttr("matrix", "m", false);
    inverseMatrix = matrixAttr("inverseMatrix", "im", false);
    worldMatrix = matrixAttr("worldMatrix", "wm", true);
    worldInverseMatrix = matrixAttr("worldInverseMatrix", "wim", true);
    parentMatrix = matrixAttr("parentMatrix", "pm", true);
    parentInverseMatrix = matrixAttr("parentInverseMatrix", "pim", true);

    {
        MFnNumericAttribute num;
        objectGroupId = num.create("objectGroupId", "gid", MFnNumericData::kInt, 0.0);
        objectGrpColor = num.create("objectGrpColor", "gco", MFnNumericData::kShort, 0.0);
        MFnTypedAttribute typed;
        objectGrpCompList = typed.create("objectGrpCompList", "gcl", MFnData::kComponentList);
        MFnCompoundAttribute comp;
        objectGroups = comp.create("objectGroups", "og");
        comp.addChild(objectGrpCompList);
        comp.addChild(objectGroupId);
        comp.addChild(objectGrpColor);
        comp.setArray(true);
        instObjGroups = comp.create("instObjGroups", "iog");
        comp.addChild(objectGroups);
        comp.setArray(true);
    }
    {
        MFnEnumAttribute en;
        overrideDisplayType = en.create("overrideDisplayType", "ovdt", 0);
        en.addField("Normal", 0);
        en.addField("Template", 1);
        en.addField("Reference", 2);
        overrideEnabled = boolAttr("overrideEnabled", "ove", false);
        overrideVisibility = boolAttr("overrideVisibility", "ovv", true);
        MFnCompoundAttribute comp;
        drawOverride = comp.create("drawOverride", "do");
        comp.addChild(overrideDisplayType);
        comp.addChild(overrideEnabled);
        comp.addChild(overrideVisibility);
    }
    for (const MObject& a : {visibility, templated, intermediateObject, useObjectColor, objectColor, inheritsTransform,
                             matrix, inverseMatrix, worldMatrix, worldInverseMatrix, parentMatrix,
                             parentInverseMatrix, instObjGroups, drawOverride}) {
        MStatus st = addAttribute(a);
        if (!st)
            return st;
    }
    for (const MObject& out : {parentMatrix, parentInverseMatrix, worldMatrix, worldInverseMatrix})
        attributeAffects(inheritsTransform, out);
    attributeAffects(matrix, inverseMatrix);
    attributeAffects(matrix, worldMatrix);
    attributeAffects(matrix, worldInverseMatrix);
    return MS::kSuccess;
}

bool DagNode::movesChildren(const dg::Attribute* a)
{
    return a && (a == dg::attributeOf(matrix) || a == dg::attributeOf(inheritsTransform));
}

void DagNode::dirtyWorldMatrices(const MObject& node)
{
    dg::Node* n = dg::nodeOf(node);
    if (!n)
        return;
    dg::Graph& g = dg::Graph::instance();
    for (const MObject& a : {parentMatrix, parentInverseMatrix, worldMatrix, worldInverseMatrix}) {
        const int s = n->slotOf(dg::attributeOf(a));
        if (s >= 0 && !n->dirtyUnmade(s))
            if (dg::Cell* c = n->directCell(s))
                g.makeDirty(c);
    }
    // Also what the world matrix feeds, in case the matrix itself was stale already.
    const int slot = n->slotOf(dg::attributeOf(worldMatrix));
    if (slot >= 0)
        for (int s : n->affects(slot))
            if (!n->dirtyUnmade(s))
                if (dg::Cell* c = n->directCell(s))
                    g.makeDirty(c);
    for (const MObject& child : dag::Hierarchy::instance().children(node))
        dirtyWorldMatrices(child);
}

MMatrix DagNode::localMatrix(MDataBlock&)
{
    return MMatrix();
}

MMatrix DagNode::localMatrixOf(const MObject& node)
{
    if (!dg::nodeOf(node) || !dg::nodeOf(node)->hasFn(MFn::kTransform))
        return MMatrix();
    return matrixFromPlug(MPlug(node, matrix));
}

MMatrix DagNode::worldMatrixOf(const MObject& node)
{
    MMatrix m;
    MObject at = node;
    // Walk first parents up to the world; each level honours inheritsTransform.
    for (int guard = 0; guard < 10000 && dg::nodeOf(at); ++guard) {
        m = m * localMatrixOf(at);
        bool inherits = true;
        MPlug(at, inheritsTransform).getValue(inherits);
        if (!inherits)
            break;
        at = dag::Hierarchy::instance().parents(at).front();
        // An underworld's space is its shape's parameter space: the shape's transforms do not apply.
        if (at.hasFn(MFn::kShape))
            break;
    }
    return m;
}

MStatus DagNode::compute(const MPlug& plug, MDataBlock& block)
{
    const MObject attr = plug.attribute();
    const bool wantLocal = attr == matrix || attr == inverseMatrix;
    const bool wantWorld = attr == worldMatrix || attr == worldInverseMatrix || attr == parentMatrix ||
                           attr == parentInverseMatrix;
    if (!wantLocal && !wantWorld)
        return MS::kUnknownParameter;
    const MMatrix local = localMatrix(block);
    block.outputValue(matrix).set(local);
    block.outputValue(inverseMatrix).set(local.inverse());
    block.setClean(MPlug(thisMObject(), matrix));
    block.setClean(MPlug(thisMObject(), inverseMatrix));
    if (!wantWorld)
        return MS::kSuccess;

    MMatrix parentWorld;
    const MObject parent = dag::Hierarchy::instance().parents(thisMObject()).front();
    if (!dag::Hierarchy::instance().isWorld(parent) && !parent.hasFn(MFn::kShape))
        parentWorld = worldMatrixOf(parent);
    const bool inherits = block.inputValue(inheritsTransform).asBool();
    const MMatrix world = inherits ? local * parentWorld : local;
    const MMatrix value = attr == worldMatrix ? world
                          : attr == worldInverseMatrix ? world.inverse()
                          : attr == parentMatrix ? parentWorld
                                                 : parentWorld.inverse();
    block.outputValue(plug).set(value);
    return MS::kSuccess;
}

namespace {
dg::NodeTypeRegistrar dagNodeType({"dagNode", 0, nullptr, &DagNode::initialize, "dependNode", MFn::kDagNode,
                                   MPxNode::kDependNode});
dg::NodeTypeRegistrar shapeType({"shape", 0, nullptr, nullptr, "dagNode", MFn::kShape, MPxNode::kDependNode});
} // namespace

} // namespace nodes
} // namespace kx
