#include "rigid/solver/EngineLeaves.h"

#include "BuildConfig.h"
#include "physics/ZqEngineChoice.h"
#include "physics/ZqSolver.h"
#include "physics/bullet/ZqBulletBoxActor.h"
#include "physics/bullet/ZqBulletCapsuleActor.h"
#include "physics/bullet/ZqBulletHeightFieldActor.h"
#include "physics/bullet/ZqBulletHullActor.h"
#include "physics/bullet/ZqBulletScene.h"
#include "physics/bullet/ZqBulletSphereActor.h"

#if KOLVEX_WITH_PHYSX
#include "physics/physx/ZqPhysxBoxActor.h"
#include "physics/physx/ZqPhysxCapsuleActor.h"
#include "physics/physx/ZqPhysxHeightFieldActor.h"
#include "physics/physx/ZqPhysxHullActor.h"
#include "physics/physx/ZqPhysxScene.h"
#include "physics/physx/ZqPhysxSolver.h"
#include "physics/physx/ZqPhysxSphereActor.h"
#endif

#include <new>

namespace EngineLeaves {

namespace {

template <typename Interface, typename BulletLeaf, typename PhysxLeaf>
OwnedBody<Interface> make(int engine)
{
#if KOLVEX_WITH_PHYSX
    if (engine == ZqScene::kPhysx)
        return OwnedBody<Interface>(new (std::nothrow) PhysxLeaf());
#else
    (void)engine;
#endif
    return OwnedBody<Interface>(new (std::nothrow) BulletLeaf());
}

} // namespace

bool available(int engine)
{
    if (engine == ZqScene::kPhysx)
        return ZqEngineChoice::physxAvailable();
    return engine == ZqScene::kBullet;
}

std::unique_ptr<ZqScene> newScene(int engine)
{
#if KOLVEX_WITH_PHYSX
    if (engine == ZqScene::kPhysx)
        return std::unique_ptr<ZqScene>(new (std::nothrow) ZqPhysxScene(static_cast<ZqPhysxSolver*>(physxSolver)));
#else
    (void)engine;
#endif
    return std::unique_ptr<ZqScene>(new (std::nothrow) ZqBulletScene(bulletSolver));
}

#if KOLVEX_WITH_PHYSX
#define KX_LEAF(Bullet, Physx) Bullet, Physx
#else
#define KX_LEAF(Bullet, Physx) Bullet, Bullet
#endif

OwnedBody<ZqBoxActor> newBox(int engine)
{
    return make<ZqBoxActor, KX_LEAF(ZqBulletBoxActor, ZqPhysxBoxActor)>(engine);
}

OwnedBody<ZqSphereActor> newSphere(int engine)
{
    return make<ZqSphereActor, KX_LEAF(ZqBulletSphereActor, ZqPhysxSphereActor)>(engine);
}

OwnedBody<ZqCapsuleActor> newCapsule(int engine)
{
    return make<ZqCapsuleActor, KX_LEAF(ZqBulletCapsuleActor, ZqPhysxCapsuleActor)>(engine);
}

OwnedBody<ZqHullActor> newHull(int engine)
{
    return make<ZqHullActor, KX_LEAF(ZqBulletHullActor, ZqPhysxHullActor)>(engine);
}

OwnedBody<ZqHeightFieldActor> newHeightField(int engine)
{
    return make<ZqHeightFieldActor, KX_LEAF(ZqBulletHeightFieldActor, ZqPhysxHeightFieldActor)>(engine);
}

#undef KX_LEAF

bool hasEngineBody(const ZqActor& body)
{
    if (const auto* bullet = dynamic_cast<const ZqBulletActor*>(&body))
        return bullet->rigidBody() != nullptr;
    return body.nativeHandle() != nullptr;
}

bool carriesWeight(float density, float weight)
{
    return density == 0.0f || (weight > 0.0f && weight <= kHeaviestBody);
}

} // namespace EngineLeaves
