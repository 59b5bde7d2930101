/*
 * Gives mesh, NURBS surface and NURBS curve nodes one shared evaluation path. Compute pulls the
 * input geometry, substitutes empty data when there is none, and publishes it in object space and,
 * when a world element is requested, again with the node's world matrix. The concrete types supply
 * their attribute handles, typed sharing and empty data through virtual hooks; the static helpers
 * look those handles up from a bare node first. An in-place edit starts at editableData and must
 * end with touched, which uses the same connection test to decide whether the input or the output
 * was edited.
 */
#include "nodes/GeometryShape.h"

#include "dg/Graph.h"
#include "dg/Node.h"
#include "dg/Registry.h"
#include "geom/GeometryData.h"

#include <maya/MArrayDataBuilder.h>
#include <maya/MArrayDataHandle.h>
#include <maya/MDataBlock.h>
#include <maya/MDataHandle.h>
#include <maya/MFnMessageAttribute.h>
#include <maya/MFnTypedAttribute.h>
#include <maya/MPlug.h>

namespace kx {
namespace nodes {

MObject MeshShape::inMesh, MeshShape::outMesh, MeshShape::worldMesh, MeshShape::referenceObject;
// Surfaces and curves use the same attribute names but separate static handles, so code holding
// just a node must get the right set through attrsOf.
MObject NurbsSurfaceShape::create, NurbsSurfaceShape::local, NurbsSurfaceShape::worldSpace;
MObject NurbsCurveShape::create, NurbsCurveShape::local, NurbsCurveShape::worldSpace;

namespace {

MPlug plugOf(const MObject& node, const MObject& attr) { return MPlug(node, attr); }

// Data that is not a D yields an empty D, so the output still carries the geometry type its
// attribute was declared with.
template <class D>
MObject shareAs(const MObject& data, const MMatrix& m)
{
    const D* d = kx::objectAs<D>(data);
    return d ? d->share(m) : D::create();
}

// Data of none of these three kinds leaves visit uncalled. For NURBS the control points are
// visited, not points on the curve or surface.
template <class Visit>
void forEachPoint(const MObject& data, Visit visit)
{
    if (const auto* m = kx::objectAs<geom::MeshData>(data))
        for (const geom::FVec3& p : m->get().points())
            visit(p.toVec3());
    else if (const auto* s = kx::objectAs<geom::NurbsSurfaceData>(data))
        for (const geom::Vec3& p : s->get().cvs())
            visit(p);
    else if (const auto* c = kx::objectAs<geom::NurbsCurveData>(data))
        for (const geom::Vec3& p : c->get().cvs())
            visit(p);
}

} // namespace

MStatus GeometryShape::initializeShape(MObject& input, MObject& output, MObject& world, const char* inLong,
                                       const char* inShort, const char* outLong, const char* outShort,
                                       const char* worldLong, const char* worldShort, int dataType)
{
    const auto type = static_cast<MFnData::Type>(dataType);
    MFnTypedAttribute fn;
    input = fn.create(inLong, inShort, type);
    // The setters act on the attribute fn created last, so each group has to stay directly after
    // its own create call.
    fn.setStorable(true);
    output = fn.create(outLong, outShort, type);
    fn.setWritable(false);
    fn.setStorable(false);
    world = fn.create(worldLong, worldShort, type);
    fn.setWritable(false);
    fn.setStorable(false);
    fn.setArray(true);
    fn.setUsesArrayDataBuilder(true);
    for (const MObject& a : {input, output, world}) {
        MStatus st = addAttribute(a);
        if (!st)
            return st;
    }
    attributeAffects(input, output);
    attributeAffects(input, world);
    // The matrices affect the world output alone: moving the shape leaves its object-space output
    // valid, while new input geometry makes both stale.
    for (const MObject& m : {worldMatrix, parentMatrix, inheritsTransform})
        attributeAffects(m, world);
    return MS::kSuccess;
}

GeometryShape::Attrs GeometryShape::attrsOf(const MObject& node)
{
    const dg::Node* n = dg::nodeOf(node);
    // A null px also casts to null, so a missing node, a plain node and a node of another type all
    // end in null handles, which callers test for.
    auto* shape = n ? dynamic_cast<GeometryShape*>(n->px) : nullptr;
    return shape ? shape->attrs() : Attrs();
}

MStatus GeometryShape::compute(const MPlug& plug, MDataBlock& block)
{
    const Attrs a = attrs();
    MObject attr = plug.attribute();
    // An element plug such as worldMesh[0] reports its array attribute, so this one test covers
    // every element. Anything else, such as the inherited matrices, goes to the base class.
    if (attr != a.output && attr != a.world)
        return DagNode::compute(plug, block);

    MObject input = block.inputValue(a.input).data();
    if (input.isNull())
        input = emptyData();
    MObject local = shareData(input, MMatrix());
    block.outputValue(a.output).set(local);
    // The requested plug may be a world element, so the object-space output computed along the way
    // is marked clean separately.
    block.setClean(MPlug(thisMObject(), a.output));
    if (attr == a.world) {
        // This is the matrix of instance 0, so whichever element was requested receives that same
        // placement.
        const MMatrix world = worldMatrixOf(thisMObject());
        block.outputValue(plug).set(shareData(input, world));
    }
    return MS::kSuccess;
}

MObject GeometryShape::outputData(const MObject& node)
{
    const Attrs a = attrsOf(node);
    if (a.output.isNull())
        return MObject();
    MObject data;
    plugOf(node, a.output).getValue(data);
    return data;
}

MObject GeometryShape::currentData(const MObject& node)
{
    const Attrs a = attrsOf(node);
    if (a.input.isNull())
        return MObject();
    MPlug in = plugOf(node, a.input);
    MObject data;
    // A connected input is skipped in favour of the evaluated output. An unconnected input holding
    // null also falls through to it, and compute then supplies empty data.
    if (!in.isConnected())
        in.getValue(data);
    return data.isNull() ? outputData(node) : data;
}

MObject GeometryShape::editableData(const MObject& node)
{
    const Attrs a = attrsOf(node);
    if (a.input.isNull())
        return MObject();
    MPlug in = plugOf(node, a.input);
    if (in.isConnected()) {
        // Fed from upstream: edit the shape's own output, leaving the source alone.
        return outputData(node);
    }
    MObject data;
    in.getValue(data);
    if (data.isNull()) {
        const dg::Node* n = dg::nodeOf(node);
        // The static_cast rests on the check above: attrsOf returns a non-null input just when the
        // node exists and its px is a GeometryShape.
        data = static_cast<GeometryShape*>(n->px)->emptyData();
        in.setValue(data);
    }
    return data;
}

void GeometryShape::touched(const MObject& node)
{
    const Attrs a = attrsOf(node);
    dg::Node* n = dg::nodeOf(node);
    if (!n || a.input.isNull())
        return;
    MPlug in = plugOf(node, a.input);
    dg::Graph& g = dg::Graph::instance();
    if (in.isConnected()) {
        // The edited output stays as it is; what reads it downstream goes stale.
        if (dg::Cell* c = n->directCell(dg::attributeOf(a.world)))
            g.makeDirty(c);
        // The output is touched rather than dirtied, because recomputing it would share the
        // upstream geometry again and lose the edit. The world elements were derived from it and
        // do need recomputing.
        if (dg::Cell* c = n->directCell(dg::attributeOf(a.output)))
            g.touch(c);
    } else if (dg::Cell* c = n->directCell(dg::attributeOf(a.input))) {
        g.touch(c);
    }
}

MStatus GeometryShape::setGeometry(const MObject& node, const MObject& data)
{
    const Attrs a = attrsOf(node);
    if (a.input.isNull())
        return MS::kInvalidParameter;
    // MPlug::setValue takes a non-const MObject reference, hence the local handle.
    MObject value = data;
    return plugOf(node, a.input).setValue(value);
}

MBoundingBox GeometryShape::boundingBox(const MObject& node)
{
    MBoundingBox box;
    // The matrix is not applied, so the box is in object space; for a non-shape node no point is
    // added.
    forEachPoint(outputData(node), [&](const geom::Vec3& p) { box.expand(MPoint(p.x, p.y, p.z)); });
    return box;
}

MStatus MeshShape::initialize()
{
    MStatus st = initializeShape(inMesh, outMesh, worldMesh, "inMesh", "i", "outMesh", "o", "worldMesh", "w",
                                 MFnData::kMesh);
    if (!st)
        return st;
    // The message attribute has no attributeAffects entry, so connecting it does not make the
    // geometry stale.
    MFnMessageAttribute msg;
    referenceObject = msg.create("referenceObject", "rob");
    return addAttribute(referenceObject);
}
MObject MeshShape::shareData(const MObject& d, const MMatrix& m) const { return shareAs<geom::MeshData>(d, m); }
MObject MeshShape::emptyData() const { return geom::MeshData::create(); }

MStatus NurbsSurfaceShape::initialize()
{
    return initializeShape(create, local, worldSpace, "create", "cr", "local", "l", "worldSpace", "ws",
                           MFnData::kNurbsSurface);
}
MObject NurbsSurfaceShape::shareData(const MObject& d, const MMatrix& m) const
{
    return shareAs<geom::NurbsSurfaceData>(d, m);
}
MObject NurbsSurfaceShape::emptyData() const { return geom::NurbsSurfaceData::create(); }

MStatus NurbsCurveShape::initialize()
{
    return initializeShape(create, local, worldSpace, "create", "cr", "local", "l", "worldSpace", "ws",
                           MFnData::kNurbsCurve);
}
MObject NurbsCurveShape::shareData(const MObject& d, const MMatrix& m) const
{
    return shareAs<geom::NurbsCurveData>(d, m);
}
MObject NurbsCurveShape::emptyData() const { return geom::NurbsCurveData::create(); }

namespace {
// These objects register the types from their constructors during static initialization; nothing
// else in the code refers to them by name.
dg::NodeTypeRegistrar meshType({"mesh", 0x584d5348, &MeshShape::creator, &MeshShape::initialize, "shape", MFn::kMesh,
                                MPxNode::kDependNode});
dg::NodeTypeRegistrar surfaceType({"nurbsSurface", 0x584e5346, &NurbsSurfaceShape::creator,
                                   &NurbsSurfaceShape::initialize, "shape", MFn::kNurbsSurface,
                                   MPxNode::kDependNode});
dg::NodeTypeRegistrar curveType({"nurbsCurve", 0x584e4352, &NurbsCurveShape::creator, &NurbsCurveShape::initialize,
                                 "shape", MFn::kNurbsCurve, MPxNode::kDependNode});
} // namespace

} // namespace nodes
} // namespace kx
