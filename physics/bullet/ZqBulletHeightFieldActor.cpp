/*
 * Turns a triangle model into a static Bullet mesh body. create checks the model, copies its
 * points and indices into the actor's own arrays, and builds the mesh shape over those copies. The
 * descriptor's pose is not read, so the body starts at the origin.
 */
#include "physics/bullet/ZqBulletHeightFieldActor.h"

#include <btBulletDynamicsCommon.h>

#include <cmath>

ZqBulletHeightFieldActor::~ZqBulletHeightFieldActor()
{
    // The body and its mesh shape go before the arrays they read.
    release();
    // Null if create failed. The base destructor calls release again and finds nothing left to do.
    delete meshInterface;
}

bool ZqBulletHeightFieldActor::create(const ZqActorDesc& desc, const ZqHullActorModel& mesh,
                                      std::uint16_t /*verticalAxis*/, float /*extent*/)
{
    if (!bindScene(desc.scene))
        return false;

    const std::uint64_t n = mesh.points.length();
    const std::uint64_t m = mesh.triangleIndices.length();
    const std::int64_t triangles = mesh.triangleCount;
    // Two triangles need at least 6 indices. The upper limits exist because Bullet takes its
    // counts as int.
    if (triangles <= 0 || static_cast<std::uint64_t>(triangles) * 3 > m || n > 0x7fffffff || m > 0x7fffffff)
        return false;
    for (std::uint64_t i = 0; i < static_cast<std::uint64_t>(triangles) * 3; ++i) {
        const int index = mesh.triangleIndices.at(i);
        if (index < 0 || static_cast<std::uint64_t>(index) >= n)
            return false;
    }

    // Four floats a vertex, matching the stride given to Bullet below; the fourth is padding.
    vertexCopy.resize(n * 4);
    for (std::uint64_t i = 0; i < n; ++i) {
        const Zq::ZqBasePoint<float>& p = mesh.points.at(i);
        if (!std::isfinite(p.x()) || !std::isfinite(p.y()) || !std::isfinite(p.z())) {
            vertexCopy.clear();
            return false;  // the mesh's bounding-volume tree cannot hold it
        }
        vertexCopy[i * 4 + 0] = p.x();
        vertexCopy[i * 4 + 1] = p.y();
        vertexCopy[i * 4 + 2] = p.z();
        vertexCopy[i * 4 + 3] = 0.0f;
    }
    indexCopy.resize(m);
    for (std::uint64_t i = 0; i < m; ++i)
        indexCopy[i] = mesh.triangleIndices.at(i);

    // Bullet keeps these raw pointers, so neither vector may be resized while the shape lives.
    meshInterface = new btTriangleIndexVertexArray(static_cast<int>(triangles), indexCopy.data(),
                                                   3 * sizeof(int), static_cast<int>(n), vertexCopy.data(),
                                                   4 * sizeof(float));
    // The tree is built inside this constructor, so the arrays must already be filled.
    auto* terrain = store().make<btBvhTriangleMeshShape>(meshInterface, true, true);
    createBody(terrain, Zq::ZqMatrix<float>(), 0.0f);
    return true;
}
