#include "physics/physx/ZqPhysxScene.h"

#include "physics/bullet/GLDrawSink.h"
#include "physics/physx/ZqPhysxSolver.h"

namespace {

// An isotropic material without spring, combining by the average.
NxMaterialDesc materialDesc(float restitution, float staticFriction, float dynamicFriction)
{
    NxMaterialDesc desc;
    desc.dynamicFriction = dynamicFriction;
    desc.staticFriction = staticFriction;
    desc.restitution = restitution;
    desc.dynamicFrictionV = 0.0f;
    desc.staticFrictionV = 0.0f;
    desc.dirOfAnisotropy = NxVec3(1, 0, 0);
    desc.flags = 0;
    desc.frictionCombineMode = NX_CM_AVERAGE;
    desc.restitutionCombineMode = NX_CM_AVERAGE;
    desc.spring = nullptr;
    return desc;
}

}  // namespace

ZqPhysxScene::ZqPhysxScene(ZqPhysxSolver* solver)
    : ZqScene(solver), m_physxSolver(solver), m_sink(&GLDrawSink::instance())
{
    engineType = kPhysx;
}

ZqPhysxScene::~ZqPhysxScene()
{
    release();
}

NxPhysicsSDK* ZqPhysxScene::sdk() const
{
    return m_physxSolver ? m_physxSolver->sdk() : nullptr;
}

void ZqPhysxScene::initialize()
{
    release();
    NxPhysicsSDK* physics = sdk();
    if (!physics)
        return;

    NxSceneDesc desc;
    desc.gravity = NxVec3(0.0f, -9.8f, 0.0f);
    desc.userNotify = nullptr;
    desc.fluidUserNotify = nullptr;
    desc.clothUserNotify = nullptr;
    desc.softBodyUserNotify = nullptr;
    desc.userContactModify = nullptr;
    desc.userTriggerReport = nullptr;
    desc.userContactReport = &m_report;
    desc.userActorPairFiltering = nullptr;
    desc.maxTimestep = 1.0f / 60.0f;
    desc.maxIter = 8;
    desc.timeStepMethod = NX_TIMESTEP_FIXED;
    desc.maxBounds = nullptr;
    desc.limits = nullptr;
    desc.simType = 0;
    desc.groundPlane = groundPlane;
    desc.boundsPlanes = false;
    desc.flags = 0x44;
    desc.customScheduler = nullptr;
    desc.simThreadStackSize = 0;
    desc.simThreadPriority = 2;
    desc.simThreadMask = 0;
    desc.internalThreadCount = 0;
    desc.workerThreadStackSize = 0;
    desc.workerThreadPriority = 2;
    desc.threadMask = 0;
    desc.backgroundThreadCount = 0;
    desc.backgroundThreadPriority = 2;
    desc.backgroundThreadMask = 0;
    desc.upAxis = 0;
    desc.subdivisionLevel = 5;
    desc.staticStructure = 4;
    desc.dynamicStructure = 0;
    desc.dynamicTreeRebuildRateHint = 100;
    desc.userData = nullptr;
    desc.bpType = 0;
    desc.nbGridCellsX = 0;
    desc.nbGridCellsY = 0;
    desc.solverBatchSize = 32;
    m_scene = physics->createScene(desc);
    if (!m_scene)
        return;
    ++m_generation;

    m_scene->getMaterialFromIndex(0)->loadFromDesc(materialDesc(0.5f, 0.2f, 0.2f));
    m_scene->setActorGroupPairFlags(0, 1, NX_NOTIFY_ON_START_TOUCH);
}

void ZqPhysxScene::release()
{
    if (!m_scene)
        return;
    // The scene was made by the SDK this solver held then; a solver released since has
    // nothing left to release it into.
    if (NxPhysicsSDK* physics = sdk())
        physics->releaseScene(*m_scene);
    m_scene = nullptr;
    ++m_generation;
}

void ZqPhysxScene::simulate(float dt, int maxSubSteps, float fixedTimeStep)
{
    if (!m_scene)
        return;
    m_scene->setTiming(fixedTimeStep, maxSubSteps > 0 ? static_cast<NxU32>(maxSubSteps) : 0u, NX_TIMESTEP_FIXED);
    step(dt);
}

void ZqPhysxScene::step(float dt)
{
    if (!m_scene)
        return;
    m_scene->simulate(dt);
    m_scene->flushStream();
    m_scene->fetchResults(NX_RIGID_BODY_FINISHED, true);
}

void ZqPhysxScene::drawRenderable(const NxDebugRenderable& renderable, float scale, DebugDrawSink& sink)
{
    auto colour = [&](NxU32 c) {
        sink.color(((c >> 16) & 255) / 255.0f, ((c >> 8) & 255) / 255.0f, (c & 255) / 255.0f, 1.0f);
    };
    auto vertex = [&](const NxVec3& p) { sink.vertex(p.x * scale, p.y * scale, p.z * scale); };

    sink.begin(DebugDrawSink::kPoints);
    for (NxU32 i = 0; i < renderable.getNbPoints(); ++i) {
        colour(renderable.getPoints()[i].color);
        vertex(renderable.getPoints()[i].p);
    }
    sink.end();
    sink.begin(DebugDrawSink::kLines);
    for (NxU32 i = 0; i < renderable.getNbLines(); ++i) {
        const NxDebugLine& line = renderable.getLines()[i];
        colour(line.color);
        vertex(line.p0);
        vertex(line.p1);
    }
    sink.end();
    sink.begin(DebugDrawSink::kTriangles);
    for (NxU32 i = 0; i < renderable.getNbTriangles(); ++i) {
        const NxDebugTriangle& triangle = renderable.getTriangles()[i];
        colour(triangle.color);
        vertex(triangle.p0);
        vertex(triangle.p1);
        vertex(triangle.p2);
    }
    sink.end();
}

void ZqPhysxScene::debugDraw(float scale)
{
    if (!m_scene || !m_sink)
        return;
    if (const NxDebugRenderable* renderable = m_scene->getDebugRenderable())
        drawRenderable(*renderable, scale, *m_sink);
}

void ZqPhysxScene::setGravity(Zq::ZqVector<float> gravity)
{
    if (m_scene)
        m_scene->setGravity(NxVec3(gravity.x(), gravity.y(), gravity.z()));
}

int ZqPhysxScene::objectCount()
{
    return m_scene ? static_cast<int>(m_scene->getNbActors()) : 0;
}

std::uint32_t ZqPhysxScene::staticShapeCount()
{
    return m_scene ? m_scene->getNbStaticShapes() : 0;
}

std::uint32_t ZqPhysxScene::dynamicShapeCount()
{
    return m_scene ? m_scene->getNbDynamicShapes() : 0;
}

std::uint32_t ZqPhysxScene::totalShapeCount()
{
    return m_scene ? m_scene->getTotalNbShapes() : 0;
}

std::uint32_t ZqPhysxScene::jointCount()
{
    return m_scene ? m_scene->getNbJoints() : 0;
}

NxMaterialIndex ZqPhysxScene::createMaterial(float restitution, float staticFriction, float dynamicFriction)
{
    if (!m_scene)
        return 0;
    NxMaterial* material = m_scene->createMaterial(materialDesc(restitution, staticFriction, dynamicFriction));
    return material ? material->getMaterialIndex() : 0;
}
