/*
 * Turns raw geometry into cooked streams and reads those streams back into Bullet collision
 * shapes. The two cook functions check the whole description before they store a word, so a
 * refused one leaves the stream untouched, and they refuse everything while the count of cooking
 * users is zero. The two read functions take the fields in the same order as they were stored,
 * check the counts before sizing a buffer by them, and return null at the first mismatch. Convex
 * input is reduced to its hull; triangles keep their order, with indices widened to 32 bits.
 */
#include "CookedMeshes.h"

#include "NxCooking.h"

#include <LinearMath/btConvexHullComputer.h>

#include <cmath>
#include <cstring>

// Cooked streams: a magic word, the counts, the data, and the magic word reversed at the end,
// so that a stream read past its end (which reads zeros) is refused.

namespace kxphysx {

namespace {

constexpr NxU32 kConvexMagic = 0x5643584B;    // "KXCV"
constexpr NxU32 kConvexEnd = 0x4B584356;
constexpr NxU32 kTriangleMagic = 0x4D54584B;  // "KXTM"
constexpr NxU32 kTriangleEnd = 0x4B58544D;
constexpr NxU32 kVersion = 1;
constexpr NxU32 kMaxHullVertices = 65536;
// The limits hold both when cooking and when reading, and keep byte sizes within 32 bits: the
// largest point or index array is 16,777,216 × 12 = 201,326,592 bytes.
constexpr NxU32 kMaxMeshCount = 1u << 24;

int cookingUsers = 0;

bool finite(const btVector3& v)
{
    return std::isfinite(v.x()) && std::isfinite(v.y()) && std::isfinite(v.z());
}

// The hull of the points, with its volume; false when it encloses none.
bool computeHull(const std::vector<btVector3>& points, std::vector<btVector3>& vertices, double& volume)
{
    if (points.size() < 4)
        return false;
    btConvexHullComputer hull;
    // The two zeros turn shrinking off, so the hull keeps the full extent of the points.
    hull.compute(&points[0].x(), sizeof(btVector3), static_cast<int>(points.size()), 0, 0);
    if (hull.vertices.size() < 4)
        return false;
    vertices.assign(&hull.vertices[0], &hull.vertices[0] + hull.vertices.size());
    const btVector3 origin = vertices[0];
    // Each face is cut into a fan of triangles, and each triangle with the origin vertex spans a
    // tetrahedron whose triple product is six times its volume. For a unit cube the three faces
    // touching the origin add 0 and the other three add two triangles of 1 each, so the sum is 6
    // and the volume 1.
    double sum = 0.0;
    for (int f = 0; f < hull.faces.size(); ++f) {
        const btConvexHullComputer::Edge* first = &hull.edges[hull.faces[f]];
        const btVector3 a = hull.vertices[first->getSourceVertex()] - origin;
        const btConvexHullComputer::Edge* e = first->getNextEdgeOfFace();
        btVector3 b = hull.vertices[e->getSourceVertex()] - origin;
        for (e = e->getNextEdgeOfFace(); e != first; e = e->getNextEdgeOfFace()) {
            const btVector3 c = hull.vertices[e->getSourceVertex()] - origin;
            sum += static_cast<double>(a.dot(b.cross(c)));
            b = c;
        }
    }
    // The absolute value makes the result independent of which way round the faces are wound. Flat
    // or nearly flat input ends below the threshold and is refused.
    volume = std::fabs(sum) / 6.0;
    return volume > 1e-12;
}

btVector3 pointAt(const void* base, NxU32 stride, NxU32 i)
{
    // Copied bytewise because a caller's stride need not leave the floats aligned; the offset is
    // widened before multiplying so that it can't wrap at 32 bits.
    float p[3];
    std::memcpy(p, static_cast<const char*>(base) + static_cast<std::size_t>(stride) * i, sizeof p);
    return btVector3(p[0], p[1], p[2]);
}

}  // namespace

// Needs at least one vertex, since it takes the address of the first. The hull is computed again
// only for its volume, which stays 0 if no hull can be made; the shape keeps the vertices as they
// were given.
ConvexMesh::ConvexMesh(std::vector<btVector3> vertices) : m_vertices(std::move(vertices)), m_volume(0.0)
{
    m_shape = new btConvexHullShape(&m_vertices[0].x(), static_cast<int>(m_vertices.size()), sizeof(btVector3));
    std::vector<btVector3> again;
    computeHull(m_vertices, again, m_volume);
}

ConvexMesh::~ConvexMesh()
{
    delete m_shape;
}

std::unique_ptr<ConvexMesh> ConvexMesh::read(const NxStream& stream)
{
    if (stream.readDword() != kConvexMagic || stream.readDword() != kVersion)
        return nullptr;
    const NxU32 n = stream.readDword();
    // Checked before the vector is sized, so a corrupt count can't ask for a huge allocation.
    if (n < 4 || n > kMaxHullVertices)
        return nullptr;
    std::vector<btVector3> vertices(n);
    for (btVector3& v : vertices) {
        float p[3];
        stream.readBuffer(p, sizeof p);
        v.setValue(p[0], p[1], p[2]);
        if (!finite(v))
            return nullptr;
    }
    // A stream that ran out gives zero here, which never equals the end word, so a cut-off mesh
    // isn't mistaken for one with vertices at the origin.
    if (stream.readDword() != kConvexEnd)
        return nullptr;
    return std::make_unique<ConvexMesh>(std::move(vertices));
}

TriangleMesh::TriangleMesh(std::vector<float> points, std::vector<int> indices, NxU32 axis, float extent)
    : m_points(std::move(points)), m_indices(std::move(indices)), m_axis(axis), m_extent(extent)
{
    // Bullet keeps pointers into m_points and m_indices instead of copying them, so neither vector
    // may be resized or reassigned while the shape lives. The BVH is built from them at once, with
    // compressed bounds.
    m_array = new btTriangleIndexVertexArray(static_cast<int>(m_indices.size() / 3), m_indices.data(),
                                             3 * sizeof(int), static_cast<int>(m_points.size() / 3),
                                             m_points.data(), 3 * sizeof(float));
    m_shape = new btBvhTriangleMeshShape(m_array, true, true);
}

TriangleMesh::~TriangleMesh()
{
    // The shape refers to the array, so it goes first.
    delete m_shape;
    delete m_array;
}

std::unique_ptr<TriangleMesh> TriangleMesh::read(const NxStream& stream)
{
    if (stream.readDword() != kTriangleMagic || stream.readDword() != kVersion)
        return nullptr;
    const NxU32 nv = stream.readDword();
    const NxU32 nt = stream.readDword();
    const NxU32 axis = stream.readDword();
    const float extent = stream.readFloat();
    if (nv == 0 || nt == 0 || nv > kMaxMeshCount || nt > kMaxMeshCount)
        return nullptr;
    std::vector<float> points(static_cast<std::size_t>(nv) * 3);
    stream.readBuffer(points.data(), static_cast<NxU32>(points.size() * sizeof(float)));
    for (float f : points)
        if (!std::isfinite(f))
            return nullptr;
    std::vector<int> indices(static_cast<std::size_t>(nt) * 3);
    stream.readBuffer(indices.data(), static_cast<NxU32>(indices.size() * sizeof(int)));
    // Bullet doesn't check indices while it walks the triangles, so one outside the points would
    // read beyond them. The indices were stored unsigned, and a value with its top bit set shows
    // up here as negative.
    for (int i : indices)
        if (i < 0 || static_cast<NxU32>(i) >= nv)
            return nullptr;
    if (stream.readDword() != kTriangleEnd)
        return nullptr;
    return std::make_unique<TriangleMesh>(std::move(points), std::move(indices), axis, extent);
}

}  // namespace kxphysx

using namespace kxphysx;

bool NxInitCooking(NxUserAllocator*, NxUserOutputStream*)
{
    ++cookingUsers;
    return true;
}

void NxCloseCooking()
{
    // A surplus close is ignored, so the count can't go negative and upset later pairs of calls.
    if (cookingUsers > 0)
        --cookingUsers;
}

bool NxCookConvexMesh(const NxConvexMeshDesc& desc, NxStream& stream)
{
    if (cookingUsers == 0 || !desc.points || desc.pointStrideBytes < 3 * sizeof(float) ||
        desc.numVertices > kMaxHullVertices)
        return false;
    std::vector<btVector3> points;
    points.reserve(desc.numVertices);
    for (NxU32 i = 0; i < desc.numVertices; ++i) {
        points.push_back(pointAt(desc.points, desc.pointStrideBytes, i));
        if (!finite(points.back()))
            return false;
    }
    // Without NX_CF_COMPUTE_CONVEX the points are meant to be a hull already; computing it
    // changes nothing for them.
    std::vector<btVector3> vertices;
    double volume = 0.0;
    // Fewer than four points, or points all in one plane, fail here.
    if (!computeHull(points, vertices, volume))
        return false;
    // The count stored is the hull's, not the caller's: a cube given with an extra point at its
    // centre is stored with 8 vertices, not 9.
    stream.storeDword(kConvexMagic).storeDword(kVersion).storeDword(static_cast<NxU32>(vertices.size()));
    for (const btVector3& v : vertices)
        stream.storeFloat(v.x()).storeFloat(v.y()).storeFloat(v.z());
    stream.storeDword(kConvexEnd);
    return true;
}

bool NxCookTriangleMesh(const NxTriangleMeshDesc& desc, NxStream& stream)
{
    const bool sixteenBit = (desc.flags & 2) != 0;
    // A row of three indices thus needs a stride of at least 6 bytes with 16-bit indices and 12
    // with 32-bit ones.
    const NxU32 indexBytes = sixteenBit ? 2 : 4;
    if (cookingUsers == 0 || !desc.points || !desc.triangles || desc.numVertices == 0 || desc.numTriangles == 0 ||
        desc.numVertices > kMaxMeshCount || desc.numTriangles > kMaxMeshCount ||
        desc.pointStrideBytes < 3 * sizeof(float) || desc.triangleStrideBytes < 3 * indexBytes)
        return false;
    std::vector<float> points;
    points.reserve(static_cast<std::size_t>(desc.numVertices) * 3);
    for (NxU32 i = 0; i < desc.numVertices; ++i) {
        const btVector3 p = pointAt(desc.points, desc.pointStrideBytes, i);
        if (!finite(p))
            return false;
        points.insert(points.end(), {p.x(), p.y(), p.z()});
    }
    std::vector<NxU32> indices;
    indices.reserve(static_cast<std::size_t>(desc.numTriangles) * 3);
    for (NxU32 t = 0; t < desc.numTriangles; ++t) {
        const char* row = static_cast<const char*>(desc.triangles) + static_cast<std::size_t>(desc.triangleStrideBytes) * t;
        for (int k = 0; k < 3; ++k) {
            NxU32 index = 0;
            if (sixteenBit) {
                NxU16 w;
                std::memcpy(&w, row + 2 * k, 2);
                index = w;
            } else {
                std::memcpy(&index, row + 4 * k, 4);
            }
            // The reader makes the same test, but failing here tells the caller while the
            // description is still at hand.
            if (index >= desc.numVertices)
                return false;
            indices.push_back(index);
        }
    }
    stream.storeDword(kTriangleMagic).storeDword(kVersion).storeDword(desc.numVertices);
    stream.storeDword(desc.numTriangles).storeDword(desc.heightFieldVerticalAxis);
    stream.storeFloat(desc.heightFieldVerticalExtent);
    stream.storeBuffer(points.data(), static_cast<NxU32>(points.size() * sizeof(float)));
    stream.storeBuffer(indices.data(), static_cast<NxU32>(indices.size() * sizeof(NxU32)));
    stream.storeDword(kTriangleEnd);
    return true;
}
