#include "geom/PolyMesh.h"

#include "geom/Triangulator.h"

#include <algorithm>
#include <cmath>

namespace kx {
namespace geom {

namespace {

bool setError(std::string* error, const std::string& why)
{
    if (error)
        *error = why;
    return false;
}

} // namespace

PolyMesh::PolyMesh() : faceStart_(1, 0), uvSets_(1)
{
    uvSets_[0].name = "map1";
}

bool PolyMesh::create(int numVertices, int numPolygons, std::vector<FVec3> points, const int* counts,
                      size_t numCounts, const int* connects, size_t numConnects, std::string* error)
{
    if (numVertices < 0 || numPolygons < 0)
        return setError(error, "negative vertex or polygon count");
    if (points.size() != size_t(numVertices))
        return setError(error, "expected " + std::to_string(numVertices) + " points, got " +
                                   std::to_string(points.size()));
    if (numCounts != size_t(numPolygons))
        return setError(error, "expected " + std::to_string(numPolygons) + " polygon counts, got " +
                                   std::to_string(numCounts));
    size_t total = 0;
    for (size_t f = 0; f < numCounts; ++f) {
        if (counts[f] < 3)
            return setError(error, "polygon " + std::to_string(f) + " has fewer than 3 vertices");
        total += size_t(counts[f]);
    }
    if (total != numConnects)
        return setError(error, "polygon counts add up to " + std::to_string(total) + " but " +
                                   std::to_string(numConnects) + " polygon connects were given");
    for (size_t i = 0; i < points.size(); ++i)
        if (!std::isfinite(points[i].x) || !std::isfinite(points[i].y) || !std::isfinite(points[i].z))
            return setError(error, "vertex " + std::to_string(i) + " is not a finite point");
    {
        size_t at = 0;
        for (size_t f = 0; f < numCounts; ++f) {
            const int n = counts[f];
            for (int c = 0; c < n; ++c) {
                const int a = connects[at + c], b = connects[at + (c + 1 == n ? 0 : c + 1)];
                if (a < 0 || a >= numVertices)
                    return setError(error, "polygon " + std::to_string(f) + " names vertex " +
                                               std::to_string(a) + ", which does not exist");
                if (a == b)
                    return setError(error, "polygon " + std::to_string(f) + " repeats vertex " +
                                               std::to_string(a) + " on one edge");
            }
            at += n;
        }
    }

    // All checks passed: build into locals, then swap in.
    std::vector<int> faceStart(numPolygons + 1);
    faceStart[0] = 0;
    for (int f = 0; f < numPolygons; ++f)
        faceStart[f + 1] = faceStart[f] + counts[f];
    std::vector<int> faceVerts(connects, connects + numConnects);

    // Edges keyed by their lower vertex; each vertex's bucket is sized by the corners that may use it.
    std::vector<int> bucketStart(size_t(numVertices) + 1, 0);
    for (int f = 0; f < numPolygons; ++f) {
        const int s = faceStart[f], n = counts[f];
        for (int c = 0; c < n; ++c)
            ++bucketStart[std::min(faceVerts[s + c], faceVerts[s + (c + 1 == n ? 0 : c + 1)]) + 1];
    }
    for (int v = 0; v < numVertices; ++v)
        bucketStart[v + 1] += bucketStart[v];
    std::vector<int> bucketFill(numVertices, 0);
    struct Slot {
        int hi, edge;
    };
    std::vector<Slot> slots(numConnects);
    std::vector<int> faceEdges(numConnects);
    std::vector<int> edgeVerts;
    edgeVerts.reserve(numConnects);
    std::vector<int> edgeUse;
    edgeUse.reserve(numConnects / 2 + 1);
    std::vector<int> lastFace;
    lastFace.reserve(numConnects / 2 + 1);
    for (int f = 0; f < numPolygons; ++f) {
        const int s = faceStart[f], n = counts[f];
        for (int c = 0; c < n; ++c) {
            const int a = faceVerts[s + c], b = faceVerts[s + (c + 1 == n ? 0 : c + 1)];
            const int lo = std::min(a, b), hi = std::max(a, b);
            Slot* bucket = &slots[bucketStart[lo]];
            int& fill = bucketFill[lo];
            int edge = -1;
            for (int i = 0; i < fill; ++i)
                if (bucket[i].hi == hi) {
                    edge = bucket[i].edge;
                    break;
                }
            if (edge < 0) {
                edge = static_cast<int>(edgeUse.size());
                bucket[fill++] = {hi, edge};
                edgeVerts.push_back(a);
                edgeVerts.push_back(b);
                edgeUse.push_back(0);
                lastFace.push_back(-1);
            }
            if (lastFace[edge] != f) {
                lastFace[edge] = f;
                ++edgeUse[edge];
            }
            faceEdges[s + c] = edge;
        }
    }
    const int numEdges = static_cast<int>(edgeUse.size());
    std::vector<int> edgeFaceStart(numEdges + 1, 0);
    for (int e = 0; e < numEdges; ++e)
        edgeFaceStart[e + 1] = edgeFaceStart[e] + edgeUse[e];
    std::vector<int> edgeFaces(edgeFaceStart[numEdges]);
    std::fill(lastFace.begin(), lastFace.end(), -1);
    std::fill(edgeUse.begin(), edgeUse.end(), 0);
    for (int f = 0; f < numPolygons; ++f) {
        for (int i = faceStart[f]; i < faceStart[f + 1]; ++i) {
            const int e = faceEdges[i];
            if (lastFace[e] == f)
                continue;
            lastFace[e] = f;
            edgeFaces[edgeFaceStart[e] + edgeUse[e]++] = f;
        }
    }

    points_ = std::move(points);
    counts_.assign(counts, counts + numCounts);
    faceStart_ = std::move(faceStart);
    faceVerts_ = std::move(faceVerts);
    faceEdges_ = std::move(faceEdges);
    edgeVerts_ = std::move(edgeVerts);
    edgeFaceStart_ = std::move(edgeFaceStart);
    edgeFaces_ = std::move(edgeFaces);
    smooth_.assign(numEdges, 1);
    uvSets_.assign(1, UVSet());
    uvSets_[0].name = "map1";
    uvSets_[0].ids.assign(numConnects, -1);
    currentUVSet_ = 0;
    fvNormals_.clear();
    fvNormalSet_.clear();
    return true;
}

bool PolyMesh::setPoints(std::vector<FVec3> points, std::string* error)
{
    if (points.size() != points_.size())
        return setError(error, "expected " + std::to_string(points_.size()) + " points, got " +
                                   std::to_string(points.size()));
    points_ = std::move(points);
    return true;
}

std::vector<int> PolyMesh::connectedFaces(int f) const
{
    std::vector<int> out;
    for (int i = faceStart_[f]; i < faceStart_[f + 1]; ++i) {
        const int e = faceEdges_[i];
        for (int k = edgeFaceStart_[e]; k < edgeFaceStart_[e + 1]; ++k) {
            const int g = edgeFaces_[k];
            if (g != f && std::find(out.begin(), out.end(), g) == out.end())
                out.push_back(g);
        }
    }
    return out;
}

std::vector<int> PolyMesh::vertexFaces(int v) const
{
    std::vector<int> out;
    for (int f = 0; f < numPolygons(); ++f)
        if (cornerOf(f, v) >= 0)
            out.push_back(f);
    return out;
}

int PolyMesh::cornerOf(int f, int v) const
{
    for (int i = faceStart_[f]; i < faceStart_[f + 1]; ++i)
        if (faceVerts_[i] == v)
            return i - faceStart_[f];
    return -1;
}

Vec3 PolyMesh::polygonNormal(int f) const
{
    const int n = polygonVertexCount(f);
    Vec3 local[8];
    std::vector<Vec3> big;
    Vec3* pts = local;
    if (n > 8) {
        big.resize(n);
        pts = big.data();
    }
    const int* vs = polygonVertices(f);
    for (int i = 0; i < n; ++i)
        pts[i] = points_[vs[i]].toVec3();
    return newellNormal(pts, n).normalized();
}

double PolyMesh::polygonArea(int f) const
{
    std::vector<int> tris;
    triangulate(f, &tris);
    double area = 0.0;
    for (size_t t = 0; t < tris.size(); t += 3) {
        const Vec3 a = points_[tris[t]].toVec3(), b = points_[tris[t + 1]].toVec3(), c = points_[tris[t + 2]].toVec3();
        area += 0.5 * (b - a).cross(c - a).length();
    }
    return area;
}

int PolyMesh::triangulate(int f, std::vector<int>* vertexIds) const
{
    const int n = polygonVertexCount(f);
    const int* vs = polygonVertices(f);
    if (n == 3) {
        vertexIds->insert(vertexIds->end(), vs, vs + 3);
        return 1;
    }
    std::vector<Vec3> pts(n);
    for (int i = 0; i < n; ++i)
        pts[i] = points_[vs[i]].toVec3();
    const size_t first = vertexIds->size();
    const int count = triangulatePolygon(pts.data(), n, vertexIds);
    for (size_t i = first; i < vertexIds->size(); ++i)
        (*vertexIds)[i] = vs[(*vertexIds)[i]];
    return count;
}

std::vector<Vec3> PolyMesh::vertexNormals() const
{
    std::vector<Vec3> area(points_.size()), user(points_.size());
    for (int f = 0; f < numPolygons(); ++f) {
        const int n = polygonVertexCount(f);
        const int* vs = polygonVertices(f);
        std::vector<Vec3> pts(n);
        for (int i = 0; i < n; ++i)
            pts[i] = points_[vs[i]].toVec3();
        const Vec3 weighted = newellNormal(pts.data(), n);
        for (int i = 0; i < n; ++i) {
            const int fv = faceStart_[f] + i;
            if (hasFaceVertexNormal(fv))
                user[vs[i]] += fvNormals_[fv].toVec3();
            else
                area[vs[i]] += weighted;
        }
    }
    for (size_t v = 0; v < area.size(); ++v)
        area[v] = (user[v].length2() > 0.0 ? user[v] : area[v]).normalized();
    return area;
}

bool PolyMesh::setFaceVertexNormal(int f, int v, const Vec3& n)
{
    if (f < 0 || f >= numPolygons() || !n.isFinite())
        return false;
    const int corner = cornerOf(f, v);
    if (corner < 0)
        return false;
    if (fvNormalSet_.empty()) {
        fvNormals_.assign(faceVerts_.size(), FVec3());
        fvNormalSet_.assign(faceVerts_.size(), 0);
    }
    fvNormals_[faceStart_[f] + corner] = FVec3(n);
    fvNormalSet_[faceStart_[f] + corner] = 1;
    return true;
}

const PolyMesh::UVSet* PolyMesh::uvSet(const std::string& name) const
{
    if (name.empty())
        return &uvSets_[currentUVSet_];
    for (const UVSet& s : uvSets_)
        if (s.name == name)
            return &s;
    return nullptr;
}

PolyMesh::UVSet* PolyMesh::uvSet(const std::string& name)
{
    return const_cast<UVSet*>(static_cast<const PolyMesh*>(this)->uvSet(name));
}

bool PolyMesh::setUVs(const std::vector<float>& u, const std::vector<float>& v, const std::string& set,
                      std::string* error)
{
    UVSet* s = uvSet(set);
    if (!s)
        return setError(error, "no UV set named \"" + set + "\"");
    if (u.size() != v.size())
        return setError(error, "U and V arrays differ in length");
    s->u = u;
    s->v = v;
    return true;
}

bool PolyMesh::assignUVs(const std::vector<int>& counts, const std::vector<int>& ids, const std::string& set,
                         std::string* error)
{
    UVSet* s = uvSet(set);
    if (!s)
        return setError(error, "no UV set named \"" + set + "\"");
    if (counts.size() != size_t(numPolygons()))
        return setError(error, "expected one UV count per polygon");
    size_t total = 0;
    for (int f = 0; f < numPolygons(); ++f) {
        if (counts[f] != 0 && counts[f] != polygonVertexCount(f))
            return setError(error, "polygon " + std::to_string(f) + " needs as many UVs as vertices");
        total += size_t(counts[f]);
    }
    if (total != ids.size())
        return setError(error, "UV counts and UV ids disagree");
    for (int id : ids)
        if (id < 0 || size_t(id) >= s->u.size())
            return setError(error, "UV id " + std::to_string(id) + " does not exist");
    s->ids.assign(faceVerts_.size(), -1);
    size_t at = 0;
    for (int f = 0; f < numPolygons(); ++f) {
        for (int c = 0; c < counts[f]; ++c)
            s->ids[faceStart_[f] + c] = ids[at++];
    }
    return true;
}

int PolyMesh::uvId(int f, int corner, const std::string& set) const
{
    const UVSet* s = uvSet(set);
    if (!s || f < 0 || f >= numPolygons() || corner < 0 || corner >= polygonVertexCount(f))
        return -1;
    const int fv = faceStart_[f] + corner;
    if (size_t(fv) >= s->ids.size())
        return -1;
    const int id = s->ids[fv];
    return id >= 0 && size_t(id) < s->u.size() ? id : -1;
}

} // namespace geom
} // namespace kx
