/*
 * Maps an engine option to an engine that can run here. Only a request for PhysX is checked for
 * availability; other values go straight to Bullet.
 */
#include "physics/ZqEngineChoice.h"

#include "BuildConfig.h"
#include "physics/ZqScene.h"

#if KOLVEX_WITH_PHYSX
#include "physics/physx/ZqPhysxSolver.h"
#endif

bool ZqEngineChoice::physxAvailable()
{
#if KOLVEX_WITH_PHYSX
    // PhysX is there only when its SDK could be made when the library loaded.
    return ZqPhysxSolver::instance()->sdk() != nullptr;
#else
    return false;
#endif
}

int ZqEngineChoice::resolve(int engineOption, std::string* fallback)
{
    // Cleared first, so a caller reusing one string sees text only when PhysX was refused.
    if (fallback)
        fallback->clear();
    if (engineOption != ZqScene::kPhysx)
        return ZqScene::kBullet;
    if (physxAvailable())
        return ZqScene::kPhysx;
    if (fallback)
        *fallback = KOLVEX_WITH_PHYSX ? "the PhysX engine could not be set up; using Bullet"
                                      : "this build has no PhysX engine; using Bullet";
    return ZqScene::kBullet;
}
