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

// A part of a mesh that copies of the mesh share until one of them changes it: copying a mesh to
// set its points copies the points only.
template <class T>
class SharedPart {
public:
    SharedPart() = default; // holds nothing until assigned
    explicit SharedPart(std::shared_ptr<T> part) : part_(std::move(part)) {}
    const T& operator*() const { return *part_; }
    const T* operator->() const { return part_.get(); }
    // Writable part; copied first when another mesh shares it.
    T& edit()
    {
        if (part_.use_count() > 1)
            part_ = std::make_shared<T>(*part_);
        return *part_;
    }
    bool shared() const { return part_.use_count() > 1; }

private:
    std::shared_ptr<T> part_;
};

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
    int numPolygons() const { return static_cast<int>(topo_->faceStart.size()) - 1; }
    int numEdges() const { return static_cast<int>(topo_->edgeVerts.size() / 2); }
    int numFaceVertices() const { return static_cast<int>(topo_->faceVerts.size()); }

    const std::vector<FVec3>& points() const { return points_; }
    bool setPoints(std::vector<FVec3> points, std::string* error = nullptr);
    void setPoint(int i, const FVec3& p) { points_[i] = p; }
    // A copy of this mesh with other points (as many as it has), made without copying its own.
    bool copyWithPoints(std::vector<FVec3> points, PolyMesh* out, std::string* error = nullptr) const;

    int polygonVertexCount(int f) const { return topo_->faceStart[f + 1] - topo_->faceStart[f]; }
    const int* polygonVertices(int f) const { return topo_->faceVerts.data() + topo_->faceStart[f]; }
    // Offset of polygon f's first corner in the face-vertex lists.
    int faceVertexOffset(int f) const { return topo_->faceStart[f]; }
    const std::vector<int>& polygonCounts() const { return topo_->counts; }
    const std::vector<int>& polygonConnects() const { return topo_->faceVerts; }

    // Edge between corner i and corner i + 1 of polygon f.
    int polygonEdge(int f, int corner) const { return topo_->faceEdges[topo_->faceStart[f] + corner]; }
    int edgeVertex(int e, int end) const { return topo_->edgeVerts[2 * size_t(e) + end]; }
    // Polygons on an edge, in polygon order.
    int edgeFaceCount(int e) const { return topo_->edgeFaceStart[e + 1] - topo_->edgeFaceStart[e]; }
    const int* edgeFaces(int e) const { return topo_->edgeFaces.data() + topo_->edgeFaceStart[e]; }
    // Polygons sharing an edge with f, in the order f's edges meet them, each once.
    std::vector<int> connectedFaces(int f) const;
    // Polygons that use vertex v, in polygon order.
    std::vector<int> vertexFaces(int v) const;

    bool isEdgeSmooth(int e) const { return (*smooth_)[e] != 0; }
    void setEdgeSmooth(int e, bool smooth)
    {
        const std::uint8_t flag = smooth ? 1 : 0;
        if ((*smooth_)[e] != flag)
            smooth_.edit()[e] = flag;
    }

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
    bool hasFaceVertexNormal(int fv) const { return !normals_->set.empty() && normals_->set[fv]; }
    // Offset of vertex v in polygon f's corners, or -1.
    int cornerOf(int f, int v) const;

    // UV sets. A new mesh has one empty set, "map1", and it is current.
    int numUVSets() const { return static_cast<int>(uvSets_->size()); }
    const UVSet& uvSetAt(int i) const { return (*uvSets_)[i]; }
    const UVSet* uvSet(const std::string& name) const;
    UVSet* uvSet(const std::string& name);
    const std::string& currentUVSetName() const { return (*uvSets_)[currentUVSet_].name; }
    bool setUVs(std::vector<float> u, std::vector<float> v, const std::string& set, std::string* error = nullptr);
    bool assignUVs(const int* counts, size_t numCounts, const int* ids, size_t numIds, const std::string& set,
                   std::string* error = nullptr);
    bool assignUVs(const std::vector<int>& counts, const std::vector<int>& ids, const std::string& set,
                   std::string* error = nullptr)
    {
        return assignUVs(counts.data(), counts.size(), ids.data(), ids.size(), set, error);
    }
    // UV id of corner `corner` of polygon f, or -1.
    int uvId(int f, int corner, const std::string& set) const;

    // True when this mesh and `other` hold one copy of their polygons and edges.
    bool sharesTopologyWith(const PolyMesh& other) const { return topo_ == other.topo_; }

private:
    // Polygons and edges: fixed once the mesh is made, so copies share them for good.
    struct Topology {
        int numVertices = 0;
        std::vector<int> counts;
        std::vector<int> faceStart{0};
        std::vector<int> faceVerts;
        std::vector<int> faceEdges;
        std::vector<int> edgeVerts;
        std::vector<int> edgeFaceStart;
        std::vector<int> edgeFaces;
        // What a mesh made with these starts with (every edge smooth, "map1" without UVs),
        // handed to each such mesh and copied by the first that changes it.
        std::shared_ptr<std::vector<std::uint8_t>> allSmooth;
        std::shared_ptr<std::vector<UVSet>> noUVs;
    };
    struct FaceVertexNormals {
        std::vector<FVec3> normals;
        std::vector<std::uint8_t> set;
    };
    static std::vector<UVSet> defaultUVSets(size_t numFaceVertices);
    static std::shared_ptr<FaceVertexNormals> noFaceVertexNormals();
    // The polygons and edges made last on this thread, while a mesh still holds them. A mesh made
    // again from the same counts and connects (a frame's new points on an unchanged mesh) takes
    // them instead of finding its edges again.
    static std::weak_ptr<const Topology>& lastTopology();
    static std::shared_ptr<const Topology> sameAsLast(int numVertices, const int* counts, size_t numCounts,
                                                      const int* connects, size_t numConnects);
    void adopt(std::vector<FVec3> points, std::shared_ptr<const Topology> topo);
    // Index of the named set (the current one for ""), or -1.
    int uvSetIndex(const std::string& name) const;

    std::vector<FVec3> points_;
    std::shared_ptr<const Topology> topo_;
    SharedPart<std::vector<std::uint8_t>> smooth_;
    SharedPart<std::vector<UVSet>> uvSets_;
    int currentUVSet_ = 0;
    SharedPart<FaceVertexNormals> normals_;
};

} // namespace geom
} // namespace kx
