#include "BuildConfig.h"
#include "physics/ZqEngineChoice.h"
#include "physics/ZqScene.h"

#if KOLVEX_WITH_PHYSX
#include "physics/physx/ZqPhysxSolver.h"
#endif

#include <gtest/gtest.h>

namespace {

int resolveQuietly(int option, std::string& printed)
{
    testing::internal::CaptureStdout();
    const int engine = ZqEngineChoice::resolve(option);
    printed = testing::internal::GetCapturedStdout();
    return engine;
}

TEST(EngineChoice, BulletForEveryOptionButPhysx)
{
    for (int option : {0, 2, -1, 65536}) {
        std::string printed;
        EXPECT_EQ(resolveQuietly(option, printed), ZqScene::kBullet) << option;
        EXPECT_EQ(printed, "");
    }
}

TEST(EngineChoice, PhysxWhereItRunsAndBulletWithOneLineWhereItDoesNot)
{
    std::string printed;
#if KOLVEX_WITH_PHYSX
    EXPECT_TRUE(ZqEngineChoice::physxAvailable());
    EXPECT_EQ(resolveQuietly(ZqScene::kPhysx, printed), ZqScene::kPhysx);
    EXPECT_EQ(printed, "");

    ZqPhysxSolver::instance()->release();
    EXPECT_EQ(resolveQuietly(ZqScene::kPhysx, printed), ZqScene::kBullet);
    EXPECT_EQ(printed, "PhysX is not available: using Bullet\n");
    ZqPhysxSolver::instance()->initialize();
    EXPECT_TRUE(ZqEngineChoice::physxAvailable());
#else
    EXPECT_FALSE(ZqEngineChoice::physxAvailable());
    EXPECT_EQ(resolveQuietly(ZqScene::kPhysx, printed), ZqScene::kBullet);
    EXPECT_EQ(printed, "PhysX is not part of this build: using Bullet\n");
#endif
}

}  // namespace
