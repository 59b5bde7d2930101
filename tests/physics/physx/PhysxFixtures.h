#pragma once

#include "physics/PhysicsFixtures.h"
#include "physics/ZqActorDesc.h"
#include "physics/physx/ZqPhysxScene.h"
#include "physics/physx/ZqPhysxSolver.h"

#include <memory>

namespace physics_test {

// A PhysX scene on the library's solver, initialized, with the given gravity.
inline std::unique_ptr<ZqPhysxScene> makePhysxScene(float gravityY = 0.0f, bool groundPlane = false)
{
    auto scene = std::make_unique<ZqPhysxScene>(ZqPhysxSolver::instance());
    scene->groundPlane = groundPlane;
    scene->initialize();
    scene->setGravity(Zq::ZqVector<float>(0, gravityY, 0));
    return scene;
}

inline ZqActorDesc recordFor(ZqScene* scene, float density, const Zq::ZqMatrix<float>& pose = Zq::ZqMatrix<float>())
{
    ZqActorDesc desc;
    desc.scene = scene;
    desc.pose = pose;
    desc.density = density;
    desc.restitution = 0.1f;
    desc.staticFriction = 0.6f;
    desc.dynamicFriction = 0.4f;
    return desc;
}

inline Zq::ZqMatrix<float> matrix(std::initializer_list<float> rows3x3, float tx = 0, float ty = 0, float tz = 0)
{
    Zq::ZqMatrix<float> m = translation(tx, ty, tz);
    int i = 0;
    for (float v : rows3x3) {
        m.at(i / 3, i % 3) = v;
        ++i;
    }
    return m;
}

}  // namespace physics_test
