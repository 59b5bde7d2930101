#pragma once

#include "NxPhysics.h"

#include <btBulletCollisionCommon.h>

#include <memory>
#include <vector>

namespace kxphysx {

// A convex mesh read back from its cooked stream: the hull's vertices, one Bullet hull shape
// that every shape made from the mesh shares, and the hull's volume for weighing.
class ConvexMesh final : public NxConvexMesh
{
public:
    explicit ConvexMesh(std::vector<btVector3> vertices);
    ~ConvexMesh() override;

    NxU32 getNbVertices() const override { return static_cast<NxU32>(m_vertices.size()); }
    btConvexHullShape* shape() const { return m_shape; }
    double volume() const { return m_volume; }

    // Reads a stream that the cooker wrote; null when it holds anything else.
    static std::unique_ptr<ConvexMesh> read(const NxStream& stream);

private:
    std::vector<btVector3> m_vertices;
    btConvexHullShape* m_shape;
    double m_volume;
};

// A triangle mesh read back from its cooked stream, as one static Bullet BVH mesh. The
// height-field axis and extent are kept; the mesh collides as its triangles alone.
class TriangleMesh final : public NxTriangleMesh
{
public:
    TriangleMesh(std::vector<float> points, std::vector<int> indices, NxU32 axis, float extent);
    ~TriangleMesh() override;

    NxU32 getNbTriangles() const override { return static_cast<NxU32>(m_indices.size() / 3); }
    btBvhTriangleMeshShape* shape() const { return m_shape; }
    NxU32 verticalAxis() const { return m_axis; }
    float verticalExtent() const { return m_extent; }

    static std::unique_ptr<TriangleMesh> read(const NxStream& stream);

private:
    std::vector<float> m_points;
    std::vector<int> m_indices;
    NxU32 m_axis;
    float m_extent;
    btTriangleIndexVertexArray* m_array;
    btBvhTriangleMeshShape* m_shape;
};

}  // namespace kxphysx
