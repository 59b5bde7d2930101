#pragma once

#include "foundation/zq/ZqHullActorModel.h"
#include "physics/ZqScene.h"
#include "physics/bullet/ZqBulletScene.h"
#include "physics/bullet/ZqBulletSolver.h"

#include <btBulletDynamicsCommon.h>

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <vector>

namespace physics_test {

// A scene of some other engine: Bullet bodies must refuse it.
class ForeignScene final : public ZqScene
{
public:
    ForeignScene() : ZqScene(nullptr) { engineType = kPhysx; }
    void initialize() override {}
    void release() override {}
    void simulate(float, int, float) override {}
    void step(float) override {}
    void debugDraw(float) override {}
    void setGravity(Zq::ZqVector<float>) override {}
    int objectCount() override { return 0; }
    std::uint32_t staticShapeCount() override { return 0; }
    std::uint32_t dynamicShapeCount() override { return 0; }
    std::uint32_t totalShapeCount() override { return 0; }
    std::uint32_t jointCount() override { return 0; }
};

inline std::unique_ptr<ZqBulletScene> makeScene(float gravityY = 0.0f)
{
    auto scene = std::make_unique<ZqBulletScene>(bulletSolver);
    scene->setGravity(Zq::ZqVector<float>(0, gravityY, 0));
    return scene;
}

inline Zq::ZqMatrix<float> translation(float x, float y, float z)
{
    Zq::ZqMatrix<float> m;
    m.at(3, 0) = x;
    m.at(3, 1) = y;
    m.at(3, 2) = z;
    return m;
}

// Rotation by `angle` radians about z, then a translation; row-vector convention.
inline Zq::ZqMatrix<float> rotationZ(float angle, float x = 0, float y = 0, float z = 0)
{
    Zq::ZqMatrix<float> m = translation(x, y, z);
    const float c = std::cos(angle), s = std::sin(angle);
    m.at(0, 0) = c;
    m.at(0, 1) = s;
    m.at(1, 0) = -s;
    m.at(1, 1) = c;
    return m;
}

inline void addPolygon(ZqHullActorModel& model, std::initializer_list<int> vertices)
{
    model.polygonCounts.append(static_cast<int>(vertices.size()));
    for (int v : vertices)
        model.polygonConnects.append(v);
    // A fan is enough for the convex polygons of these tests.
    std::vector<int> list(vertices);
    for (size_t i = 1; i + 1 < list.size(); ++i) {
        model.triangleIndices.append(list[0]);
        model.triangleIndices.append(list[i]);
        model.triangleIndices.append(list[i + 1]);
        ++model.triangleCount;
    }
}

// An axis-aligned cube of the given side around `centre`, its quads wound counter-clockwise
// seen from outside (or inward when asked), optionally without its top face.
inline ZqHullActorModel cube(float side, bool inward = false, bool withTop = true, float cx = 0, float cy = 0,
                             float cz = 0)
{
    ZqHullActorModel model;
    model.valid = true;
    const float h = side / 2;
    for (int i = 0; i < 8; ++i)
        model.points.append(Zq::ZqPoint<float>(cx + (i & 1 ? h : -h), cy + (i & 2 ? h : -h), cz + (i & 4 ? h : -h)));
    // Outward windings; vertex index bits are x (1), y (2), z (4).
    const std::vector<std::vector<int>> faces = {
        {0, 4, 6, 2},  // -x
        {1, 3, 7, 5},  // +x
        {0, 1, 5, 4},  // -y
        {2, 6, 7, 3},  // +y
        {0, 2, 3, 1},  // -z
        {4, 5, 7, 6},  // +z
    };
    for (size_t f = 0; f < faces.size(); ++f) {
        if (!withTop && f == 3)
            continue;
        const std::vector<int>& q = faces[f];
        if (inward)
            addPolygon(model, {q[3], q[2], q[1], q[0]});
        else
            addPolygon(model, {q[0], q[1], q[2], q[3]});
    }
    return model;
}

// A square pyramid: base of half-width 1 at y = -0.5, apex at y = 1.5, with some points inside.
inline Zq::ZqPointArray pyramidCloud()
{
    Zq::ZqPointArray points;
    for (int i = 0; i < 4; ++i)
        points.append(Zq::ZqPoint<float>(i & 1 ? 1.0f : -1.0f, -0.5f, i & 2 ? 1.0f : -1.0f));
    points.append(Zq::ZqPoint<float>(0, 1.5f, 0));
    for (float y : {-0.25f, 0.0f, 0.5f})
        points.append(Zq::ZqPoint<float>(0.1f, y, -0.1f));
    return points;
}

// Nearest hit of a vertical ray from high above (x, z) down to far below; false on a miss.
inline bool dropRay(btDiscreteDynamicsWorld* world, float x, float z, float& hitY)
{
    world->updateAabbs();  // bodies placed since the last step
    const btVector3 from(x, 100, z), to(x, -100, z);
    btCollisionWorld::ClosestRayResultCallback hit(from, to);
    world->rayTest(from, to, hit);
    if (!hit.hasHit())
        return false;
    hitY = hit.m_hitPointWorld.y();
    return true;
}

// Steps `seconds` in sixtieths of a second.
inline void run(ZqScene& scene, float seconds)
{
    const int steps = static_cast<int>(seconds * 60.0f + 0.5f);
    for (int i = 0; i < steps; ++i)
        scene.simulate(1.0f / 60.0f, 8, 1.0f / 60.0f);
}

}  // namespace physics_test
