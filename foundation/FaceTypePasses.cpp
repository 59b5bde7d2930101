#include "foundation/FaceTypePasses.h"

#include <maya/MFnGeometryData.h>
#include <maya/MFnMesh.h>
#include <maya/MItMeshEdge.h>
#include <maya/MItMeshPolygon.h>
#include <maya/MVector.h>

#include <algorithm>

namespace FaceTypePasses {

ComponentChoice ComponentChoice::fromFlags(MDataBlock& block, const MObject* const (&flags)[8])
{
    ComponentChoice choice;
    for (int t = 0; t < 4; ++t)
        if (block.inputValue(*flags[t]).asBool())
            choice.typeMask |= 1 << t;
    choice.upperBorderFaces = block.inputValue(*flags[4]).asBool();
    choice.lowerBorderFaces = block.inputValue(*flags[5]).asBool();
    choice.upperBorderEdges = block.inputValue(*flags[6]).asBool();
    choice.lowerBorderEdges = block.inputValue(*flags[7]).asBool();
    return choice;
}

void addObjectGroups(MObject mesh, const MIntArray& faceTypes, int polygonCount, MArrayDataHandle groups,
                     const MPlug& groupPlug)
{
    MFnGeometryData dataFn(mesh);
    const int faces = std::min(polygonCount, static_cast<int>(faceTypes.length()));
    const unsigned count = groups.elementCount();
    for (unsigned e = 0; e < count; ++e) {
        groups.jumpToArrayElement(e);
        const unsigned k = groups.elementIndex();
        if (!groupPlug.elementByLogicalIndex(k).isConnected())
            continue;
        const unsigned id = static_cast<unsigned>(groups.inputValue().asInt());
        dataFn.addObjectGroup(id);
        MFnSingleIndexedComponent members;
        MObject component = members.create(MFn::kMeshPolygonComponent);
        for (int j = 0; j < faces; ++j)
            if (faceTypes[j] == static_cast<int>(k))
                members.addElement(j);
        dataFn.addObjectGroupComponent(id, component);
    }
}

void selectComponents(MObject mesh, const MIntArray& faceTypes, int polygonCount, const ComponentChoice& choice,
                      MFnSingleIndexedComponent& faceFn, MFnSingleIndexedComponent& edgeFn)
{
    auto typeOf = [&](int face) {
        return face >= 0 && static_cast<unsigned>(face) < faceTypes.length() ? faceTypes[face] : -1;
    };
    const bool ue = choice.upperBorderEdges, le = choice.lowerBorderEdges;
    const bool uf = choice.upperBorderFaces, lf = choice.lowerBorderFaces;
    MItMeshPolygon polygon(mesh);
    MItMeshEdge edgeIt(mesh);
    const int polygons = std::min({polygonCount, static_cast<int>(polygon.count()), static_cast<int>(faceTypes.length())});
    MIntArray edges, faces;
    int previous = 0;
    for (int i = 0; i < polygons; ++i) {
        const int t = faceTypes[i];
        bool added = false;
        if (t > 1 && (ue || le)) {
            polygon.setIndex(i, previous);
            polygon.getEdges(edges);
            for (unsigned e = 0; e < edges.length(); ++e) {
                edgeIt.setIndex(edges[e], previous);
                edgeIt.getConnectedFaces(faces);
                for (unsigned j = 0; j < faces.length(); ++j) {
                    const int h = typeOf(faces[j]);
                    if ((h == 0 && ue) || (h == 1 && le))
                        edgeFn.addElement(edges[e]);
                }
            }
        }
        if (t >= 0 && t < 32 && (choice.typeMask & (1 << t))) {
            faceFn.addElement(i);
            added = true;
        }
        if ((uf || lf) && t > 1) {
            if (!added)
                faceFn.addElement(i);
            polygon.setIndex(i, previous);
            polygon.getConnectedFaces(faces);
            for (unsigned j = 0; j < faces.length(); ++j) {
                const int h = typeOf(faces[j]);
                if ((h == 0 && uf) || (h == 1 && lf))
                    faceFn.addElement(faces[j]);
            }
        }
    }
}

void setSharpEdges(MObject mesh, double threshold, bool smooth)
{
    MFnMesh meshFn(mesh);
    MIntArray faces;
    for (MItMeshEdge edge(mesh); !edge.isDone(); edge.next()) {
        edge.getConnectedFaces(faces);
        bool sharp = true;
        if (faces.length() >= 2) {
            MVector a, b;
            meshFn.getPolygonNormal(faces[0], a, MSpace::kObject);
            meshFn.getPolygonNormal(faces[1], b, MSpace::kObject);
            sharp = a.angle(b) > threshold;
        }
        if (sharp)
            meshFn.setEdgeSmoothing(edge.index(), smooth);
    }
}

} // namespace FaceTypePasses
