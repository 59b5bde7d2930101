/*
 * Turns the geometry of one collision object into a world-space triangle tree and bounces
 * particles off it. update must succeed before collide has triangles to test; it skips the rebuild
 * when the geometry's address and matrix are both unchanged, without comparing contents. When
 * update fails, the tree is replaced by a default one.
 */
#include "dynamics/Collider.h"

#include "geom/GeometryData.h"
#include "geom/Tessellator.h"

#include <maya/MPoint.h>

#include <algorithm>

namespace kx {
namespace dynamics {

namespace {

// How far off the surface a bounced particle is put, so that its next step starts on its side.
constexpr double kSurfaceOffset = 1e-6;

// The points keep the mesh's order, so the vertex indices from triangulate still address them
// after the transform.
void meshTriangles(const geom::PolyMesh& mesh, const MMatrix& m, std::vector<MVector>& points,
                   std::vector<int>& triangles)
{
    points.clear();
    points.reserve(mesh.points().size());
    for (const geom::FVec3& p : mesh.points()) {
        const MPoint w = MPoint(p.x, p.y, p.z) * m;
        points.emplace_back(w.x, w.y, w.z);
    }
    triangles.clear();
    for (int f = 0; f < mesh.numPolygons(); ++f)
        mesh.triangulate(f, &triangles);
}

} // namespace

bool Collider::update(const MObject& geometryData, MString* why)
{
    const geom::GeometryData* data = geom::geometryDataOf(geometryData);
    const geom::PolyMesh* mesh = nullptr;
    geom::PolyMesh tessellated;
    const void* source = nullptr;
    if (auto* m = dynamic_cast<const geom::MeshData*>(data)) {
        mesh = &m->get();
        source = mesh;
    } else if (auto* s = dynamic_cast<const geom::NurbsSurfaceData*>(data)) {
        // The surface's address identifies the source, because the tessellated mesh is a local
        // that is gone after the return. Testing it here already saves the tessellation.
        source = &s->get();
        if (source == source_ && data->matrix == matrix_)
            return true;
        std::string error;
        if (!geom::tessellate(s->get(), geom::TessellationOptions(), &tessellated, &error)) {
            if (why)
                *why = MString("cannot tessellate the collision surface: ") + error.c_str();
            bvh_ = TriangleBvh();
            // With no source remembered, the next update cannot take the shortcut and tries again.
            source_ = nullptr;
            held_ = MObject();
            return false;
        }
        mesh = &tessellated;
    } else {
        if (why)
            *why = "collision geometry must be a mesh or a NURBS surface";
        bvh_ = TriangleBvh();
        source_ = nullptr;
        held_ = MObject();
        return false;
    }
    if (source == source_ && data->matrix == matrix_)
        return true;
    std::vector<MVector> points;
    std::vector<int> triangles;
    meshTriangles(*mesh, data->matrix, points, triangles);
    bvh_.build(std::move(points), triangles);
    source_ = source;
    held_ = geometryData;
    matrix_ = data->matrix;
    return true;
}

bool Collider::collide(const MVector& from, MVector& position, MVector& velocity, double resilience,
                       double friction) const
{
    TriangleBvh::Hit hit;
    if (!bvh_.firstHit(from, position, hit))
        return false;
    // With velocity (1, -2, 0), normal (0, 1, 0), resilience 0.5 and friction 0.25, vn is -2. The
    // normal part (0, -2, 0) becomes (0, 1, 0), the tangential part (0.75, 0, 0), and the result
    // is (0.75, 1, 0).
    const double vn = velocity * hit.normal;
    const MVector normalPart = hit.normal * vn;
    const MVector tangentPart = velocity - normalPart;
    // Only motion into the surface bounces; a particle leaving it keeps its normal speed.
    const MVector bouncedNormal = vn < 0.0 ? normalPart * -resilience : normalPart;
    // The clamp lets a friction above 1 stop the sliding instead of reversing it, and a negative
    // one cannot speed it up.
    velocity = bouncedNormal + tangentPart * std::clamp(1.0 - friction, 0.0, 1.0);
    position = hit.point + hit.normal * kSurfaceOffset;
    return true;
}

} // namespace dynamics
} // namespace kx
