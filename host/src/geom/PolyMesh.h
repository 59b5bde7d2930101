#pragma once
// A polygon mesh as the platform keeps it: vertices and polygons in exactly the order given,
// n-gons, unused vertices and coincident positions allowed, positions in single precision.
//
// Edges are numbered in order of first appearance, walking the polygons in order and each polygon's
// corners in order; an edge's vertex 0 is the corner met first. Every edge of a new mesh is smooth.
#include "geom/Vec3.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kx {
namespace geom {

class PolyMesh {
public:
    struct UVSet {
        std::string name;
        std::vector<float> u, v;
        // One id per face-vertex; -1 where a polygon has no UVs assigned.
        std::vector<int> ids;
    };

    PolyMesh();

    // Replaces the mesh. Counts must agree: numVertices points, numPolygons counts of at least 3
    // corners, connects that add up to the counts and name existing vertices, no corner repeated
    // next to itself, finite points. On failure the mesh is left unchanged and `error` says why.
    bool create(int numVertices, int numPolygons, std::vector<FVec3> points, const int* counts,
                size_t numCounts, const int* connects, size_t numConnects, std::string* error = nullptr);

    int numVertices() const { return static_cast<int>(points_.size()); }
    int numPolygons() const { return static_cast<int>(faceStart_.size()) - 1; }
    int numEdges() const { return static_cast<int>(edgeVerts_.size() / 2); }
    int numFaceVertices() const { return static_cast<int>(faceVerts_.size()); }

    const std::vector<FVec3>& points() const { return points_; }
    bool setPoints(std::vector<FVec3> points, std::string* error = nullptr);
    void setPoint(int i, const FVec3& p) { points_[i] = p; }

    int polygonVertexCount(int f) const { return faceStart_[f + 1] - faceStart_[f]; }
    const int* polygonVertices(int f) const { return faceVerts_.data() + faceStart_[f]; }
    // Offset of polygon f's first corner in the face-vertex lists.
    int faceVertexOffset(int f) const { return faceStart_[f]; }
    const std::vector<int>& polygonCounts() const { return counts_; }
    const std::vector<int>& polygonConnects() const { return faceVerts_; }

    // Edge between corner i and corner i + 1 of polygon f.
    int polygonEdge(int f, int corner) const { return faceEdges_[faceStart_[f] + corner]; }
    int edgeVertex(int e, int end) const { return edgeVerts_[2 * size_t(e) + end]; }
    // Polygons on an edge, in polygon order.
    int edgeFaceCount(int e) const { return edgeFaceStart_[e + 1] - edgeFaceStart_[e]; }
    const int* edgeFaces(int e) const { return edgeFaces_.data() + edgeFaceStart_[e]; }
    // Polygons sharing an edge with f, in the order f's edges meet them, each once.
    std::vector<int> connectedFaces(int f) const;
    // Polygons that use vertex v, in polygon order.
    std::vector<int> vertexFaces(int v) const;

    bool isEdgeSmooth(int e) const { return smooth_[e] != 0; }
    void setEdgeSmooth(int e, bool smooth) { smooth_[e] = smooth ? 1 : 0; }

    // Unit polygon normal by Newell's rule (right hand around the corners); zero without area.
    Vec3 polygonNormal(int f) const;
    double polygonArea(int f) const;
    // Triangles of polygon f as mesh vertex ids, appended to `vertexIds`; returns the count.
    int triangulate(int f, std::vector<int>* vertexIds) const;
    int numTriangles(int f) const { return polygonVertexCount(f) - 2; }

    // Per-vertex normals: the user's face-vertex normals where set, else area-weighted polygon normals.
    std::vector<Vec3> vertexNormals() const;
    // Face-vertex normal overrides; invalid indices fail without changing anything.
    bool setFaceVertexNormal(int f, int v, const Vec3& n);
    bool hasFaceVertexNormal(int fv) const { return !fvNormalSet_.empty() && fvNormalSet_[fv]; }
    // Offset of vertex v in polygon f's corners, or -1.
    int cornerOf(int f, int v) const;

    // UV sets. A new mesh has one empty set, "map1", and it is current.
    int numUVSets() const { return static_cast<int>(uvSets_.size()); }
    const UVSet& uvSetAt(int i) const { return uvSets_[i]; }
    const UVSet* uvSet(const std::string& name) const;
    UVSet* uvSet(const std::string& name);
    const std::string& currentUVSetName() const { return uvSets_[currentUVSet_].name; }
    bool setUVs(const std::vector<float>& u, const std::vector<float>& v, const std::string& set,
                std::string* error = nullptr);
    bool assignUVs(const std::vector<int>& counts, const std::vector<int>& ids, const std::string& set,
                   std::string* error = nullptr);
    // UV id of corner `corner` of polygon f, or -1.
    int uvId(int f, int corner, const std::string& set) const;

private:
    std::vector<FVec3> points_;
    std::vector<int> counts_;
    std::vector<int> faceStart_;
    std::vector<int> faceVerts_;
    std::vector<int> faceEdges_;
    std::vector<int> edgeVerts_;
    std::vector<int> edgeFaceStart_;
    std::vector<int> edgeFaces_;
    std::vector<std::uint8_t> smooth_;
    std::vector<UVSet> uvSets_;
    int currentUVSet_ = 0;
    std::vector<FVec3> fvNormals_;
    std::vector<std::uint8_t> fvNormalSet_;
};

} // namespace geom
} // namespace kx
