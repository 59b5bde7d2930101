#include "physics/bullet/ZqBulletScene.h"

#include "physics/bullet/GLDrawSink.h"

#include <btBulletDynamicsCommon.h>

ZqBulletScene::ZqBulletScene(ZqSolver* solver) : ZqScene(solver)
{
    engineType = kBullet;
    // The debug view goes to OpenGL: the solver draws it between beginGL and endGL.
    m_debugDrawer.setSink(&GLDrawSink::instance());
    initialize();
}

ZqBulletScene::~ZqBulletScene()
{
    release();
}

void ZqBulletScene::initialize()
{
    release();

    btDefaultCollisionConstructionInfo info;
    info.m_persistentManifoldPool = nullptr;
    info.m_collisionAlgorithmPool = nullptr;
    info.m_defaultMaxPersistentManifoldPoolSize = 4096;
    info.m_defaultMaxCollisionAlgorithmPoolSize = 4096;
    info.m_customCollisionAlgorithmMaxElementSize = 0;
    info.m_useEpaPenetrationAlgorithm = 1;
    m_collisionConfiguration = new btDefaultCollisionConfiguration(info);
    m_dispatcher = new btCollisionDispatcher(m_collisionConfiguration);
    m_broadphase = new btDbvtBroadphase();
    m_constraintSolver = new btSequentialImpulseConstraintSolver();
    m_world = new btDiscreteDynamicsWorld(m_dispatcher, m_broadphase, m_constraintSolver, m_collisionConfiguration);
    // Poses handed to the motion states are those of the time stepped to, carried over the
    // part of a sub-step left in the accumulator, not one sub-step behind it.
    m_world->setLatencyMotionStateInterpolation(false);

    m_debugDrawer.setDebugMode(btIDebugDraw::DBG_DrawWireframe);
    m_world->setDebugDrawer(&m_debugDrawer);
    // The owner sets the scene's real gravity right after building it.
    m_world->setGravity(btVector3(0, 10, 0));
}

void ZqBulletScene::release()
{
    delete m_world;
    delete m_constraintSolver;
    delete m_broadphase;
    delete m_dispatcher;
    delete m_collisionConfiguration;
    m_world = nullptr;
    m_constraintSolver = nullptr;
    m_broadphase = nullptr;
    m_dispatcher = nullptr;
    m_collisionConfiguration = nullptr;
}

void ZqBulletScene::simulate(float dt, int maxSubSteps, float fixedTimeStep)
{
    if (m_world)
        m_world->stepSimulation(dt, maxSubSteps, fixedTimeStep);
}

void ZqBulletScene::step(float dt)
{
    simulate(dt, 1, 1.0f / 60.0f);
}

void ZqBulletScene::debugDraw(float /*scale*/)
{
    if (m_world)
        m_world->debugDrawWorld();
}

void ZqBulletScene::setGravity(Zq::ZqVector<float> gravity)
{
    if (m_world)
        m_world->setGravity(btVector3(gravity.x(), gravity.y(), gravity.z()));
}

int ZqBulletScene::objectCount()
{
    return m_world ? m_world->getNumCollisionObjects() : 0;
}
