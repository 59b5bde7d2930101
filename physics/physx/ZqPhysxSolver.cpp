#include "physics/physx/ZqPhysxSolver.h"

#include <NxPhysics.h>

#include <cstdio>

ZqPhysxSolver* ZqPhysxSolver::instance()
{
    static ZqPhysxSolver theSolver;
    return &theSolver;
}

// Made during the library's static initialisation: the SDK exists before the plug-in is
// initialised.
ZqSolver* physxSolver = ZqPhysxSolver::instance();

ZqPhysxSolver::ZqPhysxSolver()
{
    ZqPhysxSolver::initialize();
}

void ZqPhysxSolver::initialize()
{
    NxPhysicsSDKDesc desc;
    desc.hwPageSize = 65536;
    desc.hwPageMax = 256;
    desc.hwConvexMax = 2048;
    desc.cookerThreadMask = 0;
    desc.flags = 0x80000000u;
    desc.gpuHeapSize = 128;
    desc.meshCacheSize = 0xFFFFFFFFu;
    m_sdk = NxCreatePhysicsSDK(NX_PHYSICS_SDK_VERSION, nullptr, nullptr, desc, nullptr);
    if (!m_sdk) {
        std::printf("PHYSX SETUP ERROR \n");
        std::fflush(stdout);
        return;
    }
    m_sdk->setParameter(NX_VISUALIZATION_SCALE, 0.5f);
    m_sdk->setParameter(NX_VISUALIZE_COLLISION_SHAPES, 1.0f);
    m_sdk->setParameter(NX_VISUALIZE_JOINT_LIMITS, 1.0f);
    m_sdk->setParameter(NX_VISUALIZE_JOINT_LOCAL_AXES, 1.0f);
    m_sdk->setParameter(NX_VISUALIZE_JOINT_WORLD_AXES, 1.0f);
}

void ZqPhysxSolver::release()
{
    if (m_sdk)
        m_sdk->release();
    m_sdk = nullptr;
}

void ZqPhysxSolver::reinitialize()
{
    release();
    initialize();
}

void ZqPhysxSolver::setParameter(int parameter, float value)
{
    if (m_sdk)
        m_sdk->setParameter(static_cast<NxParameter>(parameter), value);
}

float ZqPhysxSolver::getParameter(int parameter)
{
    return m_sdk ? m_sdk->getParameter(static_cast<NxParameter>(parameter)) : 0.0f;
}
