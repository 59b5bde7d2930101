// The construction-history nodes of the creation commands. Each turns its settings into geometry
// on its output, which feeds the shape the command made: makeNurbPlane.outputSurface ->
// nurbsSurface.create, makeNurbCircle.outputCurve -> nurbsCurve.create, polyPlane.output and
// polyCube.output -> mesh.inMesh.
#include "dg/Messages.h"
#include "dg/Registry.h"
#include "geom/GeometryData.h"
#include "geom/Primitives.h"

#include <maya/MDataBlock.h>
#include <maya/MDataHandle.h>
#include <maya/MFnNumericAttribute.h>
#include <maya/MFnTypedAttribute.h>
#include <maya/MFnUnitAttribute.h>
#include <maya/MPlug.h>
#include <maya/MPxNode.h>
#include <maya/MVector.h>

#include <initializer_list>
#include <string>
#include <utility>

namespace kx {
namespace nodes {

namespace {

using geom::Vec3;

MObject number(const char* longName, const char* shortName, MFnNumericData::Type type, double value)
{
    MFnNumericAttribute fn;
    MObject a = fn.create(longName, shortName, type, value);
    fn.setKeyable(true);
    return a;
}

// The default is set in a second step because create takes a single number, which could not
// express a vector such as (0, 1, 0).
MObject vector3(const char* longName, const char* shortName, double x, double y, double z)
{
    MFnNumericAttribute fn;
    MObject a = fn.create(longName, shortName, MFnNumericData::k3Double);
    fn.setDefault(x, y, z);
    return a;
}

// The result can always be rebuilt from the settings, so it is neither saved with the node nor
// open to being set from outside.
MObject output(const char* longName, const char* shortName, MFnData::Type type)
{
    MFnTypedAttribute fn;
    MObject a = fn.create(longName, shortName, type);
    fn.setWritable(false);
    fn.setStorable(false);
    return a;
}

// Settings past the caps of the creation commands are refused, not built.
bool withinCap(const MPlug& plug, MDataBlock& block, std::initializer_list<std::pair<const MObject*, int>> counts)
{
    // Values are read through the data block, so a count driven by a connection is checked just
    // like one typed in. The list holds pointers to the static handles, paired with their caps.
    for (const auto& [attr, cap] : counts) {
        const int v = block.inputValue(*attr).asInt();
        // The cap itself is accepted: with a cap of 100, 100 passes and 101 is refused. The first
        // setting over its cap ends the check, so later ones are not reported.
        if (v > cap) {
            MPlug setting(plug.node(), *attr);
            // A plug is built just to get the node and attribute name into the message. The
            // numbers go through c_str() because MString cannot be joined with a std::string.
            dg::reportError(setting.name() + " is " + std::to_string(v).c_str() + ", past the largest (" +
                            std::to_string(cap).c_str() + ")");
            return false;
        }
    }
    return true;
}

// The output is added first because attributeAffects needs both of its attributes to be on the
// node type already. A setting left out of the list would still exist if added elsewhere, but
// changing it would not make the output stale.
MStatus addAll(MObject out, std::initializer_list<MObject> inputs)
{
    MStatus st = MPxNode::addAttribute(out);
    for (const MObject& a : inputs) {
        // After a failure the remaining rounds do nothing, so st keeps the first error and
        // initialize returns it.
        if (st)
            st = MPxNode::addAttribute(a);
        if (st)
            st = MPxNode::attributeAffects(a, out);
    }
    return st;
}

// Reads a three-component attribute made by vector3 and converts it to the vector type the
// geometry builders take.
Vec3 vec(MDataBlock& block, const MObject& a)
{
    const MVector v = block.inputValue(a).asVector();
    return {v.x, v.y, v.z};
}

// Evaluates a NURBS plane from its settings. Every setting passed to addAll makes outputSurface
// stale, and the next pull rebuilds the whole surface.
class MakeNurbPlane : public MPxNode {
public:
    static void* creator() { return new MakeNurbPlane(); }
    static MStatus initialize()
    {
        width = number("width", "w", MFnNumericData::kDouble, 1.0);
        lengthRatio = number("lengthRatio", "lr", MFnNumericData::kDouble, 1.0);
        degree = number("degree", "d", MFnNumericData::kInt, 3.0);
        patchesU = number("patchesU", "u", MFnNumericData::kInt, 1.0);
        patchesV = number("patchesV", "v", MFnNumericData::kInt, 1.0);
        // The default axis is +Y and the default pivot the origin.
        axis = vector3("axis", "ax", 0, 1, 0);
        pivot = vector3("pivot", "p", 0, 0, 0);
        outputSurface = output("outputSurface", "os", MFnData::kNurbsSurface);
        return addAll(outputSurface, {width, lengthRatio, degree, patchesU, patchesV, axis, pivot});
    }
    MStatus compute(const MPlug& plug, MDataBlock& block) override
    {
        // Returning kUnknownParameter tells the caller that this node does not compute the plug,
        // which is different from a failed computation.
        if (plug.attribute() != outputSurface)
            return MS::kUnknownParameter;
        // The check runs before any geometry is built, so an excessive count costs no more than
        // reading the settings. The two counts are capped separately, so up to cap times cap
        // patches can still be requested.
        if (!withinCap(plug, block, {{&patchesU, geom::kMaxPlanePatches}, {&patchesV, geom::kMaxPlanePatches}}))
            return MS::kFailure;
        // The result goes into a data object created for this evaluation instead of editing the
        // previous one, whose geometry a connected shape may be sharing.
        MObject data = geom::NurbsSurfaceData::create();
        objectAs<geom::NurbsSurfaceData>(data)->set(geom::makeNurbsPlane(
            block.inputValue(width).asDouble(), block.inputValue(lengthRatio).asDouble(),
            block.inputValue(degree).asInt(), block.inputValue(patchesU).asInt(), block.inputValue(patchesV).asInt(),
            vec(block, axis), vec(block, pivot)));
        block.outputValue(outputSurface).set(data);
        return MS::kSuccess;
    }
    static MObject width, lengthRatio, degree, patchesU, patchesV, axis, pivot, outputSurface;
};
// The handles are null until initialize assigns them, and one set serves all nodes of the type.
// Both initialize and compute depend on them, so a new attribute needs a declaration, a definition
// here and a place in the addAll list.
MObject MakeNurbPlane::width, MakeNurbPlane::lengthRatio, MakeNurbPlane::degree, MakeNurbPlane::patchesU,
    MakeNurbPlane::patchesV, MakeNurbPlane::axis, MakeNurbPlane::pivot, MakeNurbPlane::outputSurface;

// Evaluates a NURBS circle or arc. The defaults describe a full turn of radius 1 around the Y
// axis, centred on the origin.
class MakeNurbCircle : public MPxNode {
public:
    static void* creator() { return new MakeNurbCircle(); }
    static MStatus initialize()
    {
        center = vector3("center", "c", 0, 0, 0);
        normal = vector3("normal", "nr", 0, 1, 0);
        // The attribute is a plain double, not an angle attribute, so no unit conversion takes
        // place and compute passes the number on as it is.
        sweep = number("sweep", "sw", MFnNumericData::kDouble, 360.0); // degrees
        radius = number("radius", "r", MFnNumericData::kDouble, 1.0);
        degree = number("degree", "d", MFnNumericData::kInt, 3.0);
        sections = number("sections", "s", MFnNumericData::kInt, 8.0);
        useTolerance = number("useTolerance", "ut", MFnNumericData::kBoolean, 0.0);
        tolerance = number("tolerance", "tol", MFnNumericData::kDouble, 0.01);
        outputCurve = output("outputCurve", "oc", MFnData::kNurbsCurve);
        return addAll(outputCurve, {center, normal, sweep, radius, degree, sections, useTolerance, tolerance});
    }
    MStatus compute(const MPlug& plug, MDataBlock& block) override
    {
        if (plug.attribute() != outputCurve)
            return MS::kUnknownParameter;
        // The section count is the one setting capped here; the degree goes to makeCircle
        // unchecked by this node.
        if (!withinCap(plug, block, {{&sections, geom::kMaxCircleSections}}))
            return MS::kFailure;
        MObject data = geom::NurbsCurveData::create();
        objectAs<geom::NurbsCurveData>(data)->set(geom::makeCircle(
            vec(block, center), vec(block, normal), block.inputValue(sweep).asDouble(),
            block.inputValue(radius).asDouble(), block.inputValue(degree).asInt(), block.inputValue(sections).asInt()));
        block.outputValue(outputCurve).set(data);
        return MS::kSuccess;
    }
    static MObject center, normal, sweep, radius, degree, sections, useTolerance, tolerance, outputCurve;
};
MObject MakeNurbCircle::center, MakeNurbCircle::normal, MakeNurbCircle::sweep, MakeNurbCircle::radius,
    MakeNurbCircle::degree, MakeNurbCircle::sections, MakeNurbCircle::useTolerance, MakeNurbCircle::tolerance,
    MakeNurbCircle::outputCurve;

// Evaluates a polygon plane. Unlike the NURBS nodes, it has the builder fill a local mesh, which
// is then moved into the data object.
class PolyPlane : public MPxNode {
public:
    static void* creator() { return new PolyPlane(); }
    static MStatus initialize()
    {
        width = number("width", "w", MFnNumericData::kDouble, 1.0);
        height = number("height", "h", MFnNumericData::kDouble, 1.0);
        subdivisionsWidth = number("subdivisionsWidth", "sw", MFnNumericData::kInt, 10.0);
        subdivisionsHeight = number("subdivisionsHeight", "sh", MFnNumericData::kInt, 10.0);
        axis = vector3("axis", "ax", 0, 1, 0);
        // The member is called out although the attribute is "output": a member named output would
        // hide the helper function of that name inside the class, and this call would not compile.
        out = output("output", "out", MFnData::kMesh);
        return addAll(out, {width, height, subdivisionsWidth, subdivisionsHeight, axis});
    }
    MStatus compute(const MPlug& plug, MDataBlock& block) override
    {
        if (plug.attribute() != out)
            return MS::kUnknownParameter;
        // Each direction has its own check against the same cap, so a plane with one direction at
        // the cap and the other at 1 is accepted.
        if (!withinCap(plug, block, {{&subdivisionsWidth, geom::kMaxPlaneSubdivisions},
                                     {&subdivisionsHeight, geom::kMaxPlaneSubdivisions}}))
            return MS::kFailure;
        geom::PolyMesh mesh;
        geom::makePolyPlane(block.inputValue(width).asDouble(), block.inputValue(height).asDouble(),
                            block.inputValue(subdivisionsWidth).asInt(), block.inputValue(subdivisionsHeight).asInt(),
                            vec(block, axis), &mesh);
        MObject data = geom::MeshData::create();
        // Moving hands the mesh's storage over instead of copying every point and face; mesh must
        // not be read after this line.
        objectAs<geom::MeshData>(data)->set(std::move(mesh));
        block.outputValue(out).set(data);
        return MS::kSuccess;
    }
    static MObject width, height, subdivisionsWidth, subdivisionsHeight, axis, out;
};
MObject PolyPlane::width, PolyPlane::height, PolyPlane::subdivisionsWidth, PolyPlane::subdivisionsHeight,
    PolyPlane::axis, PolyPlane::out;

// Evaluates a polygon cube in the same way as the plane, with a third size and subdivision count
// and no axis setting.
class PolyCube : public MPxNode {
public:
    static void* creator() { return new PolyCube(); }
    static MStatus initialize()
    {
        width = number("width", "w", MFnNumericData::kDouble, 1.0);
        height = number("height", "h", MFnNumericData::kDouble, 1.0);
        depth = number("depth", "d", MFnNumericData::kDouble, 1.0);
        subdivisionsWidth = number("subdivisionsWidth", "sw", MFnNumericData::kInt, 1.0);
        subdivisionsHeight = number("subdivisionsHeight", "sh", MFnNumericData::kInt, 1.0);
        subdivisionsDepth = number("subdivisionsDepth", "sd", MFnNumericData::kInt, 1.0);
        out = output("output", "out", MFnData::kMesh);
        // All six settings are listed, so changing any size or count marks the mesh stale.
        return addAll(out, {width, height, depth, subdivisionsWidth, subdivisionsHeight, subdivisionsDepth});
    }
    MStatus compute(const MPlug& plug, MDataBlock& block) override
    {
        if (plug.attribute() != out)
            return MS::kUnknownParameter;
        // The three counts are checked in this order, so if width and depth are both too large,
        // the error names the width.
        if (!withinCap(plug, block, {{&subdivisionsWidth, geom::kMaxCubeSubdivisions},
                                     {&subdivisionsHeight, geom::kMaxCubeSubdivisions},
                                     {&subdivisionsDepth, geom::kMaxCubeSubdivisions}}))
            return MS::kFailure;
        geom::PolyMesh mesh;
        // The arguments are positional, three sizes followed by three counts, each in width,
        // height, depth order. Swapping two of the same type would still compile and give a
        // wrongly proportioned cube.
        geom::makePolyCube(block.inputValue(width).asDouble(), block.inputValue(height).asDouble(),
                           block.inputValue(depth).asDouble(), block.inputValue(subdivisionsWidth).asInt(),
                           block.inputValue(subdivisionsHeight).asInt(), block.inputValue(subdivisionsDepth).asInt(),
                           &mesh);
        MObject data = geom::MeshData::create();
        objectAs<geom::MeshData>(data)->set(std::move(mesh));
        block.outputValue(out).set(data);
        return MS::kSuccess;
    }
    static MObject width, height, depth, subdivisionsWidth, subdivisionsHeight, subdivisionsDepth, out;
};
MObject PolyCube::width, PolyCube::height, PolyCube::depth, PolyCube::subdivisionsWidth,
    PolyCube::subdivisionsHeight, PolyCube::subdivisionsDepth, PolyCube::out;

// Each registrar pairs a type name with its creator and initialize function. The classes are local
// to this source file, so these entries are how the rest of the program gets to create such nodes.
dg::NodeTypeRegistrar planeType({"makeNurbPlane", 0x584d4e50, &MakeNurbPlane::creator, &MakeNurbPlane::initialize,
                                 "dependNode", MFn::kMakeNurbPlane, MPxNode::kDependNode});
dg::NodeTypeRegistrar circleType({"makeNurbCircle", 0x584d4e43, &MakeNurbCircle::creator,
                                  &MakeNurbCircle::initialize, "dependNode", MFn::kMakeNurbCircle,
                                  MPxNode::kDependNode});
dg::NodeTypeRegistrar polyPlaneType({"polyPlane", 0x58505050, &PolyPlane::creator, &PolyPlane::initialize,
                                     "dependNode", MFn::kPolyPlane, MPxNode::kDependNode});
dg::NodeTypeRegistrar polyCubeType({"polyCube", 0x58504342, &PolyCube::creator, &PolyCube::initialize, "dependNode",
                                    MFn::kPolyCube, MPxNode::kDependNode});

} // namespace

} // namespace nodes
} // namespace kx
