// The steps that make a DebrisEmit layer mesh ready for shading: object groups by face kind,
// hard edges at sharp angles and borders, controlled cap normals, and (layer 0) components
// that select faces and edges by kind. Face kinds: 0 upper cap, 1 lower cap, 2 inner side,
// 3 outer side.
#include "record/DebrisEmit.h"

#include "foundation/FloatMeshBuilder.h"

#include <maya/MArrayDataHandle.h>
#include <maya/MFnComponentListData.h>
#include <maya/MFnGeometryData.h>
#include <maya/MFnIntArrayData.h>
#include <maya/MFnMesh.h>
#include <maya/MFnSingleIndexedComponent.h>
#include <maya/MItMeshEdge.h>
#include <maya/MItMeshPolygon.h>
#include <maya/MPlug.h>

#include <algorithm>

MStatus DebrisEmit::buildObjectGroups(MObject mesh, FloatMeshBuilder& builder, MDataBlock& block)
{
    MFnGeometryData dataFn(mesh);
    MArrayDataHandle groups = block.inputArrayValue(PolyGrpId);
    const MPlug groupPlug = fn.findPlug("PolyGrpId");
    const unsigned count = groups.elementCount();
    for (unsigned e = 0; e < count; ++e) {
        groups.jumpToArrayElement(e);
        const unsigned k = groups.elementIndex();
        if (!groupPlug.elementByLogicalIndex(k).isConnected())
            continue;
        const unsigned id = static_cast<unsigned>(groups.inputValue().asInt());
        dataFn.addObjectGroup(id);
        MFnSingleIndexedComponent faces;
        MObject component = faces.create(MFn::kMeshPolygonComponent);
        for (int j = 0; j < builder.polygonCount && j < static_cast<int>(builder.faceValues.length()); ++j)
            if (builder.faceValues[j] == static_cast<int>(k))
                faces.addElement(j);
        dataFn.addObjectGroupComponent(id, component);
    }
    builder.dataHandle.set(mesh);
    return MS::kSuccess;
}

MStatus DebrisEmit::smoothEdges(MObject mesh, FloatMeshBuilder& builder, MDataBlock& block)
{
    if (!block.inputValue(SmoothEdgeFlag).asBool())
        return MS::kSuccess;
    const double threshold = block.inputValue(SmoothAngle).asDouble() * 0.017453292519943295;
    MFnMesh meshFn(mesh);
    MIntArray faces;
    for (MItMeshEdge edge(mesh); !edge.isDone(); edge.next()) {
        edge.getConnectedFaces(faces);
        if (faces.length() >= 2) {
            MVector a, b;
            meshFn.getPolygonNormal(faces[0], a, MSpace::kObject);
            meshFn.getPolygonNormal(faces[1], b, MSpace::kObject);
            if (a.angle(b) > threshold)
                meshFn.setEdgeSmoothing(edge.index(), false);
        } else {
            meshFn.setEdgeSmoothing(edge.index(), false);
        }
    }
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
    int mask = 0;
    if (block.inputValue(CompUpperFaceFlag).asBool()) mask |= 1;
    if (block.inputValue(CompLowerFaceFlag).asBool()) mask |= 2;
    if (block.inputValue(CompInnerSideFaceFlag).asBool()) mask |= 4;
    if (block.inputValue(CompOuterSideFaceFlag).asBool()) mask |= 8;
    const bool ue = block.inputValue(CompUpperBorderEdgeFlag).asBool();
    const bool le = block.inputValue(CompLowerBorderEdgeFlag).asBool();
    const bool uf = block.inputValue(CompUpperBorderFaceFlag).asBool();
    const bool lf = block.inputValue(CompLowerBorderFaceFlag).asBool();

    const MIntArray& groups = builder.faceValues;
    auto groupOf = [&](int face) { return face >= 0 && static_cast<unsigned>(face) < groups.length() ? groups[face] : -1; };
    MItMeshPolygon polygon(mesh);
    MItMeshEdge edgeIt(mesh);
    const int polygons = std::min(builder.polygonCount, static_cast<int>(polygon.count()));
    MIntArray edges, faces;
    for (int i = 0; i < polygons && i < static_cast<int>(groups.length()); ++i) {
        const int g = groups[i];
        bool added = false;
        int previous = 0;
        if (g > 1 && (ue || le)) {
            polygon.setIndex(i, previous);
            polygon.getEdges(edges);
            for (unsigned e = 0; e < edges.length(); ++e) {
                edgeIt.setIndex(edges[e], previous);
                edgeIt.getConnectedFaces(faces);
                for (unsigned j = 0; j < faces.length(); ++j) {
                    const int h = groupOf(faces[j]);
                    if ((h == 0 && ue) || (h == 1 && le))
                        edgeFn.addElement(edges[e]);
                }
            }
        }
        if (mask & (1 << (static_cast<unsigned>(g) % 32))) {
            faceFn.addElement(i);
            added = true;
        }
        if ((uf || lf) && g > 1) {
            if (!added)
                faceFn.addElement(i);
            polygon.setIndex(i, previous);
            polygon.getConnectedFaces(faces);
            for (unsigned j = 0; j < faces.length(); ++j) {
                const int h = groupOf(faces[j]);
                if ((h == 0 && uf) || (h == 1 && lf))
                    faceFn.addElement(faces[j]);
            }
        }
    }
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
