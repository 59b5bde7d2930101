/*
 * Pins down which engine an option number resolves to and what explanation comes back when PhysX
 * is asked for but Bullet is used. The PhysX test has two bodies, chosen at compile time, because
 * a build without that engine can only ever fall back.
 */
#include "BuildConfig.h"
#include "physics/ZqEngineChoice.h"
#include "physics/ZqScene.h"

#if KOLVEX_WITH_PHYSX
#include "physics/physx/ZqPhysxSolver.h"
#endif

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(EngineChoice, BulletForEveryOptionButPhysx)
{
    for (int option : {0, 2, -1, 65536}) {
        // The text is filled beforehand to prove that resolve empties it when there is nothing to
        // explain, so callers may reuse one string.
        std::string fallback = "left from before";
        EXPECT_EQ(ZqEngineChoice::resolve(option, &fallback), ZqScene::kBullet) << option;
        EXPECT_EQ(fallback, "");
    }
}

TEST(EngineChoice, PhysxWhereItRunsAndBulletSayingWhyWhereItDoesNot)
{
    std::string fallback;
#if KOLVEX_WITH_PHYSX
    EXPECT_TRUE(ZqEngineChoice::physxAvailable());
    EXPECT_EQ(ZqEngineChoice::resolve(ZqScene::kPhysx, &fallback), ZqScene::kPhysx);
    EXPECT_EQ(fallback, "");

    // Shutting down the shared solver forces the fallback in a build that does have PhysX;
    // initialize below restores it for later tests.
    ZqPhysxSolver::instance()->release();
    EXPECT_EQ(ZqEngineChoice::resolve(ZqScene::kPhysx, &fallback), ZqScene::kBullet);
    EXPECT_EQ(fallback, "the PhysX engine could not be set up; using Bullet");
    ZqPhysxSolver::instance()->initialize();
    EXPECT_TRUE(ZqEngineChoice::physxAvailable());
#else
    EXPECT_FALSE(ZqEngineChoice::physxAvailable());
    EXPECT_EQ(ZqEngineChoice::resolve(ZqScene::kPhysx, &fallback), ZqScene::kBullet);
    EXPECT_EQ(fallback, "this build has no PhysX engine; using Bullet");
#endif
    // Nothing printed: the caller says it, in its own words.
    EXPECT_EQ(ZqEngineChoice::resolve(ZqScene::kPhysx), ZqEngineChoice::physxAvailable() ? ZqScene::kPhysx
                                                                                         : ZqScene::kBullet);
}

}  // namespace
