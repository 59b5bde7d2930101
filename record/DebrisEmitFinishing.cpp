// The steps that make a DebrisEmit layer mesh ready for shading: object groups by face kind,
// hard edges at sharp angles and borders, controlled cap normals, and (layer 0) components
// that select faces and edges by kind. Face kinds: 0 upper cap, 1 lower cap, 2 inner side,
// 3 outer side.
#include "record/DebrisEmit.h"

#include "foundation/FaceTypePasses.h"
#include "foundation/FloatMeshBuilder.h"

#include <maya/MArrayDataHandle.h>
#include <maya/MFnComponentListData.h>
#include <maya/MFnIntArrayData.h>
#include <maya/MFnMesh.h>
#include <maya/MFnSingleIndexedComponent.h>
#include <maya/MPlug.h>

#include <algorithm>

MStatus DebrisEmit::buildObjectGroups(MObject mesh, FloatMeshBuilder& builder, MDataBlock& block)
{
    FaceTypePasses::addObjectGroups(mesh, builder.faceValues, builder.polygonCount, block.inputArrayValue(PolyGrpId),
                                    fn.findPlug("PolyGrpId"));
    builder.dataHandle.set(mesh);
    return MS::kSuccess;
}

MStatus DebrisEmit::smoothEdges(MObject mesh, FloatMeshBuilder& builder, MDataBlock& block)
{
    if (!block.inputValue(SmoothEdgeFlag).asBool())
        return MS::kSuccess;
    FaceTypePasses::setSharpEdges(mesh, block.inputValue(SmoothAngle).asDouble() * 0.017453292519943295, false);
    builder.dataHandle.set(mesh);
    return MS::kSuccess;
}

MStatus DebrisEmit::controlNormals(MObject mesh, FloatMeshBuilder& builder, MDataBlock& block)
{
    if (!block.inputValue(ControlNormalsFlag).asBool())
        return MS::kSuccess;
    MFnMesh meshFn(mesh);
    MVectorArray normals;
    MIntArray faceList, vertexList, vertices;
    const int polygons = std::min(builder.polygonCount, meshFn.numPolygons());
    for (int i = 0; i < polygons && i < static_cast<int>(builder.faceValues.length()); ++i) {
        const int group = builder.faceValues[i];
        if (group != 0 && group != 1)
            continue;
        meshFn.getPolygonVertices(i, vertices);
        for (unsigned v = 0; v < vertices.length(); ++v) {
            const int vertex = vertices[v];
            if (vertex < 0 || static_cast<unsigned>(vertex) >= builder.vectors.length())
                continue;
            const MVector& n = builder.vectors[static_cast<unsigned>(vertex)];
            if (n == MVector::zero)
                continue;
            normals.append(n);
            faceList.append(i);
            vertexList.append(vertex);
        }
    }
    if (normals.length() > 0) {
        meshFn.setFaceVertexNormals(normals, faceList, vertexList, MSpace::kObject);
        builder.dataHandle.set(mesh);
    }
    return MS::kSuccess;
}

MStatus DebrisEmit::buildComponents(MObject mesh, FloatMeshBuilder& builder, MDataBlock& block)
{
    MFnSingleIndexedComponent faceFn, edgeFn;
    faceComponent = faceFn.create(MFn::kMeshPolygonComponent);
    edgeComponent = edgeFn.create(MFn::kMeshEdgeComponent);
    if (!block.inputValue(OutputComponentsFlag).asBool()) {
        publishComponents(block);
        return MS::kSuccess;
    }
    const MObject* const flags[8] = {&CompUpperFaceFlag,       &CompLowerFaceFlag,       &CompInnerSideFaceFlag,
                                     &CompOuterSideFaceFlag,   &CompUpperBorderFaceFlag, &CompLowerBorderFaceFlag,
                                     &CompUpperBorderEdgeFlag, &CompLowerBorderEdgeFlag};
    const FaceTypePasses::ComponentChoice choice = FaceTypePasses::ComponentChoice::fromFlags(block, flags);
    const MIntArray& groups = builder.faceValues;
    FaceTypePasses::selectComponents(mesh, groups, builder.polygonCount, choice, faceFn, edgeFn);
    publishComponents(block);
    MFnIntArrayData arrayFn;
    MIntArray faceGroups = groups;
    block.outputValue(OutFaceArray).set(arrayFn.create(faceGroups));
    return MS::kSuccess;
}

void DebrisEmit::publishComponents(MDataBlock& block)
{
    MFnComponentListData listFn;
    faceComponentList = listFn.create();
    listFn.add(faceComponent);
    block.outputValue(OutFaceComponent).set(faceComponentList);
    edgeComponentList = listFn.create();
    listFn.add(edgeComponent);
    block.outputValue(OutEdgeComponent).set(edgeComponentList);
}
