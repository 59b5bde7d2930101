#include "physics/ZqEngineChoice.h"

#include "BuildConfig.h"
#include "physics/ZqScene.h"

#if KOLVEX_WITH_PHYSX
#include "physics/physx/ZqPhysxSolver.h"
#endif

#include <cstdio>

bool ZqEngineChoice::physxAvailable()
{
#if KOLVEX_WITH_PHYSX
    return ZqPhysxSolver::instance()->sdk() != nullptr;
#else
    return false;
#endif
}

int ZqEngineChoice::resolve(int engineOption)
{
    if (engineOption != ZqScene::kPhysx)
        return ZqScene::kBullet;
    if (physxAvailable())
        return ZqScene::kPhysx;
#if KOLVEX_WITH_PHYSX
    std::printf("PhysX is not available: using Bullet\n");
#else
    std::printf("PhysX is not part of this build: using Bullet\n");
#endif
    std::fflush(stdout);
    return ZqScene::kBullet;
}
