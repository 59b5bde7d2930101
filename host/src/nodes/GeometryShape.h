#pragma once
// The geometry shapes: "mesh" (inMesh -> outMesh, worldMesh[]), "nurbsSurface" and "nurbsCurve"
// (create -> local, worldSpace[]). The input holds the shape's own geometry when nothing feeds it.
// The object-space output shares the input's geometry; each world-space element shares it again
// with the shape's world matrix as the data's transform.
#include "nodes/DagNode.h"

#include <maya/MBoundingBox.h>

namespace kx {
namespace nodes {

class GeometryShape : public DagNode {
public:
    MStatus compute(const MPlug& plug, MDataBlock& block) override;

    // Attributes of a shape node's geometry, whatever its type; null attributes when it has none.
    struct Attrs {
        MObject input, output, world;
    };
    static Attrs attrsOf(const MObject& node);
    // The shape's object-space geometry data (evaluated), or null.
    static MObject outputData(const MObject& node);
    // The geometry the output carries, read without evaluating it where that gives the same: the
    // shape's own geometry when nothing feeds its input (the output only passes it on).
    static MObject currentData(const MObject& node);
    // The data object to change in place for edits through a function set; marks what depends
    // on it stale when `touch` runs after the edit.
    static MObject editableData(const MObject& node);
    static void touched(const MObject& node);
    // Replaces the shape's own geometry (its unconnected input).
    static MStatus setGeometry(const MObject& node, const MObject& data);
    static MBoundingBox boundingBox(const MObject& node);

protected:
    virtual Attrs attrs() const = 0;
    virtual MObject shareData(const MObject& data, const MMatrix& m) const = 0;
    virtual MObject emptyData() const = 0;
    static MStatus initializeShape(MObject& input, MObject& output, MObject& world, const char* inLong,
                                   const char* inShort, const char* outLong, const char* outShort,
                                   const char* worldLong, const char* worldShort, int dataType);
};

class MeshShape : public GeometryShape {
public:
    static void* creator() { return new MeshShape(); }
    static MStatus initialize();
    static MObject inMesh, outMesh, worldMesh, referenceObject;

protected:
    Attrs attrs() const override { return {inMesh, outMesh, worldMesh}; }
    MObject shareData(const MObject& data, const MMatrix& m) const override;
    MObject emptyData() const override;
};

class NurbsSurfaceShape : public GeometryShape {
public:
    static void* creator() { return new NurbsSurfaceShape(); }
    static MStatus initialize();
    static MObject create, local, worldSpace;

protected:
    Attrs attrs() const override { return {create, local, worldSpace}; }
    MObject shareData(const MObject& data, const MMatrix& m) const override;
    MObject emptyData() const override;
};

class NurbsCurveShape : public GeometryShape {
public:
    static void* creator() { return new NurbsCurveShape(); }
    static MStatus initialize();
    static MObject create, local, worldSpace;

protected:
    Attrs attrs() const override { return {create, local, worldSpace}; }
    MObject shareData(const MObject& data, const MMatrix& m) const override;
    MObject emptyData() const override;
};

} // namespace nodes
} // namespace kx
