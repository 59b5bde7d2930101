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

namespace {

// Every new empty mesh starts from one shared empty topology and one shared "map1" set list.
template <class T>
std::shared_ptr<T> emptyPart(T part)
{
    return std::make_shared<T>(std::move(part));
}

} // namespace

std::vector<PolyMesh::UVSet> PolyMesh::defaultUVSets(size_t numFaceVertices)
{
    std::vector<UVSet> sets(1);
    sets[0].name = "map1";
    sets[0].ids.assign(numFaceVertices, -1);
    return sets;
}

PolyMesh::PolyMesh()
{
    static const std::shared_ptr<const Topology> emptyTopology = std::make_shared<const Topology>();
    static const std::shared_ptr<std::vector<UVSet>> emptySets = emptyPart(defaultUVSets(0));
    static const std::shared_ptr<std::vector<std::uint8_t>> emptySmooth = emptyPart(std::vector<std::uint8_t>());
    topo_ = emptyTopology;
    uvSets_ = SharedPart<std::vector<UVSet>>(emptySets);
    smooth_ = SharedPart<std::vector<std::uint8_t>>(emptySmooth);
    normals_ = SharedPart<FaceVertexNormals>(noFaceVertexNormals());
}

std::shared_ptr<PolyMesh::FaceVertexNormals> PolyMesh::noFaceVertexNormals()
{
    static const std::shared_ptr<FaceVertexNormals> none = emptyPart(FaceVertexNormals());
    return none;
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
    if (std::shared_ptr<const Topology> same = sameAsLast(numVertices, counts, numCounts, connects, numConnects)) {
        // Counts and connects were checked when these were made; only the points are new.
        for (size_t i = 0; i < points.size(); ++i)
            if (!std::isfinite(points[i].x) || !std::isfinite(points[i].y) || !std::isfinite(points[i].z))
                return setError(error, "vertex " + std::to_string(i) + " is not a finite point");
        adopt(std::move(points), std::move(same));
        return true;
    }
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

    auto topo = std::make_shared<Topology>();
    topo->numVertices = numVertices;
    topo->counts.assign(counts, counts + numCounts);
    topo->faceStart = std::move(faceStart);
    topo->faceVerts = std::move(faceVerts);
    topo->faceEdges = std::move(faceEdges);
    topo->edgeVerts = std::move(edgeVerts);
    topo->edgeFaceStart = std::move(edgeFaceStart);
    topo->edgeFaces = std::move(edgeFaces);
    topo->allSmooth = std::make_shared<std::vector<std::uint8_t>>(numEdges, 1);
    topo->noUVs = std::make_shared<std::vector<UVSet>>(defaultUVSets(numConnects));
    lastTopology() = topo;
    adopt(std::move(points), std::move(topo));
    return true;
}

std::weak_ptr<const PolyMesh::Topology>& PolyMesh::lastTopology()
{
    thread_local std::weak_ptr<const Topology> last;
    return last;
}

std::shared_ptr<const PolyMesh::Topology> PolyMesh::sameAsLast(int numVertices, const int* counts, size_t numCounts,
                                                               const int* connects, size_t numConnects)
{
    std::shared_ptr<const Topology> last = lastTopology().lock();
    if (!last || last->numVertices != numVertices || last->counts.size() != numCounts ||
        last->faceVerts.size() != numConnects || !std::equal(counts, counts + numCounts, last->counts.begin()) ||
        !std::equal(connects, connects + numConnects, last->faceVerts.begin()))
        return nullptr;
    return last;
}

void PolyMesh::adopt(std::vector<FVec3> points, std::shared_ptr<const Topology> topo)
{
    points_ = std::move(points);
    smooth_ = SharedPart<std::vector<std::uint8_t>>(topo->allSmooth);
    uvSets_ = SharedPart<std::vector<UVSet>>(topo->noUVs);
    topo_ = std::move(topo);
    currentUVSet_ = 0;
    normals_ = SharedPart<FaceVertexNormals>(noFaceVertexNormals());
}

bool PolyMesh::setPoints(std::vector<FVec3> points, std::string* error)
{
    if (points.size() != points_.size())
        return setError(error, "expected " + std::to_string(points_.size()) + " points, got " +
                                   std::to_string(points.size()));
    points_ = std::move(points);
    return true;
}

bool PolyMesh::copyWithPoints(std::vector<FVec3> points, PolyMesh* out, std::string* error) const
{
    if (points.size() != points_.size())
        return setError(error, "expected " + std::to_string(points_.size()) + " points, got " +
                                   std::to_string(points.size()));
    out->points_ = std::move(points);
    out->topo_ = topo_;
    out->smooth_ = smooth_;
    out->uvSets_ = uvSets_;
    out->currentUVSet_ = currentUVSet_;
    out->normals_ = normals_;
    return true;
}

std::vector<int> PolyMesh::connectedFaces(int f) const
{
    std::vector<int> out;
    const Topology& t = *topo_;
    for (int i = t.faceStart[f]; i < t.faceStart[f + 1]; ++i) {
        const int e = t.faceEdges[i];
        for (int k = t.edgeFaceStart[e]; k < t.edgeFaceStart[e + 1]; ++k) {
            const int g = t.edgeFaces[k];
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
    const Topology& t = *topo_;
    for (int i = t.faceStart[f]; i < t.faceStart[f + 1]; ++i)
        if (t.faceVerts[i] == v)
            return i - t.faceStart[f];
    return -1;
}

Vec3 PolyMesh::polygonNormal(int f) const
{
    const int* vs = polygonVertices(f);
    const FVec3* points = points_.data();
    return newellNormalOf(polygonVertexCount(f), [vs, points](int i) { return points[vs[i]].toVec3(); }).normalized();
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
        const FVec3* points = points_.data();
        const Vec3 weighted = newellNormalOf(n, [vs, points](int i) { return points[vs[i]].toVec3(); });
        for (int i = 0; i < n; ++i) {
            const int fv = faceVertexOffset(f) + i;
            if (hasFaceVertexNormal(fv))
                user[vs[i]] += normals_->normals[fv].toVec3();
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
    FaceVertexNormals& user = normals_.edit();
    if (user.set.empty()) {
        user.normals.assign(topo_->faceVerts.size(), FVec3());
        user.set.assign(topo_->faceVerts.size(), 0);
    }
    user.normals[faceVertexOffset(f) + corner] = FVec3(n);
    user.set[faceVertexOffset(f) + corner] = 1;
    return true;
}

int PolyMesh::uvSetIndex(const std::string& name) const
{
    if (name.empty())
        return currentUVSet_;
    for (size_t i = 0; i < uvSets_->size(); ++i)
        if ((*uvSets_)[i].name == name)
            return static_cast<int>(i);
    return -1;
}

const PolyMesh::UVSet* PolyMesh::uvSet(const std::string& name) const
{
    const int i = uvSetIndex(name);
    return i >= 0 ? &(*uvSets_)[i] : nullptr;
}

PolyMesh::UVSet* PolyMesh::uvSet(const std::string& name)
{
    const int i = uvSetIndex(name);
    return i >= 0 ? &uvSets_.edit()[i] : nullptr;
}

bool PolyMesh::setUVs(std::vector<float> u, std::vector<float> v, const std::string& set, std::string* error)
{
    const int at = uvSetIndex(set);
    if (at < 0)
        return setError(error, "no UV set named \"" + set + "\"");
    if (u.size() != v.size())
        return setError(error, "U and V arrays differ in length");
    if (uvSets_.shared()) {
        // Copy the sets without the values about to be replaced.
        std::vector<UVSet> sets;
        sets.reserve(uvSets_->size());
        for (size_t i = 0; i < uvSets_->size(); ++i) {
            const UVSet& old = (*uvSets_)[i];
            if (int(i) == at)
                sets.push_back(UVSet{old.name, std::move(u), std::move(v), old.ids});
            else
                sets.push_back(old);
        }
        uvSets_ = SharedPart<std::vector<UVSet>>(std::make_shared<std::vector<UVSet>>(std::move(sets)));
        return true;
    }
    UVSet& s = uvSets_.edit()[at];
    s.u = std::move(u);
    s.v = std::move(v);
    return true;
}

bool PolyMesh::assignUVs(const int* counts, size_t numCounts, const int* ids, size_t numIds, const std::string& set,
                         std::string* error)
{
    const int at = uvSetIndex(set);
    if (at < 0)
        return setError(error, "no UV set named \"" + set + "\"");
    if (numCounts != size_t(numPolygons()))
        return setError(error, "expected one UV count per polygon");
    size_t total = 0;
    for (int f = 0; f < numPolygons(); ++f) {
        if (counts[f] != 0 && counts[f] != polygonVertexCount(f))
            return setError(error, "polygon " + std::to_string(f) + " needs as many UVs as vertices");
        total += size_t(counts[f]);
    }
    if (total != numIds)
        return setError(error, "UV counts and UV ids disagree");
    const size_t numUVs = (*uvSets_)[at].u.size();
    for (size_t i = 0; i < numIds; ++i)
        if (ids[i] < 0 || size_t(ids[i]) >= numUVs)
            return setError(error, "UV id " + std::to_string(ids[i]) + " does not exist");
    std::vector<int>& out = uvSets_.edit()[at].ids;
    if (total == topo_->faceVerts.size()) {
        out.assign(ids, ids + numIds); // every polygon has UVs: the ids are the face-vertex list
        return true;
    }
    out.assign(topo_->faceVerts.size(), -1);
    size_t from = 0;
    for (int f = 0; f < numPolygons(); ++f) {
        for (int c = 0; c < counts[f]; ++c)
            out[faceVertexOffset(f) + c] = ids[from++];
    }
    return true;
}

int PolyMesh::uvId(int f, int corner, const std::string& set) const
{
    const UVSet* s = uvSet(set);
    if (!s || f < 0 || f >= numPolygons() || corner < 0 || corner >= polygonVertexCount(f))
        return -1;
    const int fv = faceVertexOffset(f) + corner;
    if (size_t(fv) >= s->ids.size())
        return -1;
    const int id = s->ids[fv];
    return id >= 0 && size_t(id) < s->u.size() ? id : -1;
}

} // namespace geom
} // namespace kx
