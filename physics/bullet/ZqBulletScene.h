#pragma once

#include "physics/ZqScene.h"
#include "physics/bullet/GLDebugDrawer.h"
#include "physics/bullet/ZqBulletBodyStore.h"

class btBroadphaseInterface;
class btCollisionDispatcher;
class btDefaultCollisionConfiguration;
class btDiscreteDynamicsWorld;
class btSequentialImpulseConstraintSolver;

// A discrete dynamics world over the default collision configuration, the Dbvt broadphase
// and the sequential-impulse solver. A new scene is ready to use. Bodies are not the scene's:
// each Bullet body removes and frees its own objects, which it makes in the scene's body store;
// the store outlives the world (a body may be released after its scene) and goes with the scene.
class ZqBulletScene final : public ZqScene
{
public:
    explicit ZqBulletScene(ZqSolver* solver);
    ~ZqBulletScene() override;

    void initialize() override;
    void release() override;
    void simulate(float dt, int maxSubSteps, float fixedTimeStep) override;
    // One call of at most one sub-step of 1/60 s.
    void step(float dt) override;
    // Drawn in engine units: the scale is not applied.
    void debugDraw(float scale) override;
    void setGravity(Zq::ZqVector<float> gravity) override;
    int objectCount() override;
    std::uint32_t staticShapeCount() override { return 0; }
    std::uint32_t dynamicShapeCount() override { return 0; }
    std::uint32_t totalShapeCount() override { return 0; }
    std::uint32_t jointCount() override { return 0; }

    // The world, null while the scene is released.
    btDiscreteDynamicsWorld* world() const { return m_world; }
    GLDebugDrawer& debugDrawer() { return m_debugDrawer; }
    ZqBulletBodyStore& bodyStore() { return m_bodyStore; }

private:
    btDiscreteDynamicsWorld* m_world = nullptr;
    btDefaultCollisionConfiguration* m_collisionConfiguration = nullptr;
    btCollisionDispatcher* m_dispatcher = nullptr;
    btBroadphaseInterface* m_broadphase = nullptr;
    btSequentialImpulseConstraintSolver* m_constraintSolver = nullptr;
    GLDebugDrawer m_debugDrawer;
    ZqBulletBodyStore m_bodyStore;
};
