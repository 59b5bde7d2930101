#pragma once
// The passes that finish a mesh whose faces carry a face type (0 upper, 1 lower, 2 inner side,
// 3 outer side): object groups by type, face and edge components chosen by type, and edge
// smoothing by the angle between the faces an edge joins. The debris and damage output nodes
// all finish their meshes this way.
#include <maya/MArrayDataHandle.h>
#include <maya/MDataBlock.h>
#include <maya/MFnSingleIndexedComponent.h>
#include <maya/MIntArray.h>
#include <maya/MObject.h>
#include <maya/MPlug.h>

namespace FaceTypePasses {

// For every connected element i of the group array: an object group whose id is the element's
// value, holding every face of type i. Unconnected elements are skipped.
void addObjectGroups(MObject mesh, const MIntArray& faceTypes, int polygonCount, MArrayDataHandle groups,
                     const MPlug& groupPlug);

// Which faces and edges the component outputs select.
struct ComponentChoice {
    int typeMask = 0;            // bit t: faces of type t
    bool upperBorderFaces = false; // side faces and the upper faces next to them
    bool lowerBorderFaces = false; // side faces and the lower faces next to them
    bool upperBorderEdges = false; // edges between a side face and an upper face
    bool lowerBorderEdges = false; // edges between a side face and a lower face

    // From the eight boolean flags of a node, in the order: upper, lower, inner side and outer
    // side faces, upper and lower border faces, upper and lower border edges.
    static ComponentChoice fromFlags(MDataBlock& block, const MObject* const (&flags)[8]);
};

// Adds the chosen faces and edges, in face order, to the two components; a face or edge reached
// more than once is added more than once.
void selectComponents(MObject mesh, const MIntArray& faceTypes, int polygonCount, const ComponentChoice& choice,
                      MFnSingleIndexedComponent& faces, MFnSingleIndexedComponent& edges);

// Sets the smoothing of every border edge and of every edge whose first two faces meet at more
// than `threshold` radians to `smooth`; other edges keep theirs.
void setSharpEdges(MObject mesh, double threshold, bool smooth);

} // namespace FaceTypePasses
