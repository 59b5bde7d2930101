#pragma once
// The construction-history nodes of the creation commands. Each turns its settings into geometry
// on its output, which feeds the shape the command made: makeNurbPlane.outputSurface ->
// nurbsSurface.create, makeNurbCircle.outputCurve -> nurbsCurve.create, polyPlane.output and
// polyCube.output -> mesh.inMesh.
#include <maya/MObject.h>

namespace kx {
namespace nodes {

struct HistoryOutputs {
    static MObject makeNurbPlaneOutput();
    static MObject makeNurbCircleOutput();
    static MObject polyPlaneOutput();
    static MObject polyCubeOutput();
};

} // namespace nodes
} // namespace kx
