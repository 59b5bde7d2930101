/*
 * Runs one falling-box scenario on both engines and compares where the boxes settle. The scenario
 * is a template over the box class, so both engines get the same sizes, poses and time steps, and
 * only the scene and the actor type differ.
 */
#include "PhysxFixtures.h"
#include "physics/bullet/ZqBulletBoxActor.h"
#include "physics/physx/ZqPhysxBoxActor.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using namespace physics_test;

// Boxes of half extent 0.5 dropped from different heights onto a static floor whose top is
// at y = 0, stepped for four seconds; the heights at which they come to rest.
template <class Box>
std::vector<float> restingHeights(ZqScene& scene)
{
    Box floor;
    ZqActorDesc floorDesc = recordFor(&scene, 0.0f);
    floorDesc.isStatic = true;
    // The sizes are half extents: a floor 0.5 thick each way, centred at y = -0.5, has its top at
    // 0.
    floor.create(floorDesc, Zq::ZqVector<float>(20, 0.5f, 20));
    floor.setGlobalPose(translation(0, -0.5f, 0));

    std::vector<std::unique_ptr<Box>> boxes;
    for (int i = 0; i < 6; ++i) {
        auto box = std::make_unique<Box>();
        box->create(recordFor(&scene, 1.0f), Zq::ZqVector<float>(0.5f, 0.5f, 0.5f));
        // Boxes stand 3 apart from x = -7.5 to 7.5, start at heights 1 to 6, and are tilted by 0
        // to 1 radian, so most must topple onto a face.
        box->setGlobalPose(rotationZ(0.2f * i, 3.0f * i - 7.5f, 1.0f + i, 0));
        boxes.push_back(std::move(box));
    }
    // A frame of 1/24 s holds two and a half sub-steps, so this also relies on leftover time being
    // carried over; 96 frames make four seconds.
    for (int frame = 0; frame < 96; ++frame)
        scene.simulate(1.0f / 24.0f, 8, 1.0f / 60.0f);
    std::vector<float> heights;
    for (const auto& box : boxes)
        heights.push_back(box->getGlobalPosition().y());
    return heights;
}

TEST(BothEngines, FallingBoxesComeToRestAtMatchingHeights)
{
    auto bullet = makeScene(-9.8f);
    auto physx = makePhysxScene(-9.8f);
    const std::vector<float> onBullet = restingHeights<ZqBulletBoxActor>(*bullet);
    const std::vector<float> onPhysx = restingHeights<ZqPhysxBoxActor>(*physx);
    ASSERT_EQ(onBullet.size(), onPhysx.size());
    for (std::size_t i = 0; i < onBullet.size(); ++i) {
        // A box lying flat on any face has its centre one half extent, 0.5, above the floor.
        EXPECT_NEAR(onBullet[i], 0.5f, 0.05f) << "Bullet box " << i;
        EXPECT_NEAR(onPhysx[i], onBullet[i], 0.02f) << "box " << i;
    }
}

}  // namespace
