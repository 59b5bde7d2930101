/*
 * Builds small sampled terrains as triangle meshes and checks that the height field actor reads
 * them back as ground. Rays dropped from above and balls left to fall compare the collision
 * surface with the sample heights. The other tests check that terrain stays static whatever its
 * record says, and that malformed meshes are refused before a body enters the scene.
 */
#include "PhysicsFixtures.h"

#include "physics/bullet/ZqBulletHeightFieldActor.h"
#include "physics/bullet/ZqBulletSphereActor.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

using namespace physics_test;
using Vec = Zq::ZqVector<float>;
using Mat = Zq::ZqMatrix<float>;

// A square grid of samples one unit apart, centred on the origin, triangulated cell by cell.
ZqHullActorModel terrain(const std::vector<std::vector<float>>& heights)
{
    // Columns run along x and rows along z, stored row by row. Every row must be as long as the
    // first, and there must be at least one.
    ZqHullActorModel model;
    model.valid = true;
    const int rows = static_cast<int>(heights.size());
    const int columns = static_cast<int>(heights[0].size());
    // Nine columns start at x = -4 and seven rows at z = -3, so the middle sample lies on the
    // origin.
    const float x0 = -(columns - 1) / 2.0f, z0 = -(rows - 1) / 2.0f;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c)
            model.points.append(Zq::ZqPoint<float>(x0 + c, heights[r][c], z0 + r));
    for (int r = 0; r + 1 < rows; ++r)
        for (int c = 0; c + 1 < columns; ++c) {
            const int a = r * columns + c, b = a + 1, d = a + columns, e = d + 1;
            // Going from a along z to d, then along x to e and back through b, makes the face
            // point up.
            addPolygon(model, {a, d, e, b});
        }
    return model;
}

// Low ground on the left, a plateau of height 2 on the right, a step between them.
std::vector<std::vector<float>> plateau()
{
    // Unequal counts and a step along x only mean that swapped rows and columns would move the
    // step and show in the rays. Columns 5 to 8 are x = 1 to 4, so the ground climbs from 0 to 2
    // between x = 0 and x = 1.
    std::vector<std::vector<float>> h(7, std::vector<float>(9, 0.0f));
    for (auto& row : h)
        for (int c = 5; c < 9; ++c)
            row[c] = 2.0f;
    return h;
}

TEST(BulletHeightField, CollidesWhereItsSamplesSay)
{
    auto scene = makeScene(-9.8f);
    ZqActorDesc desc;
    desc.scene = scene.get();
    desc.isStatic = true;
    ZqBulletHeightFieldActor ground;
    ASSERT_TRUE(ground.create(desc, terrain(plateau()), 1, -10));

    float y = 0;
    for (float z : {-2.0f, 0.0f, 2.5f}) {
        ASSERT_TRUE(dropRay(scene->world(), -2.5f, z, y));
        EXPECT_NEAR(y, 0.0f, 1e-4f);
        ASSERT_TRUE(dropRay(scene->world(), 2.5f, z, y));
        EXPECT_NEAR(y, 2.0f, 1e-4f);
        ASSERT_TRUE(dropRay(scene->world(), 0.5f, z, y));  // halfway up the step
        EXPECT_NEAR(y, 1.0f, 1e-4f);
    }
    // The last column is at x = 4, so the ground must end there and not go on flat.
    EXPECT_FALSE(dropRay(scene->world(), 5.0f, 0, y));  // beyond the samples

    ZqActorDesc ballDesc;
    ballDesc.scene = scene.get();
    ballDesc.density = 1;
    ZqBulletSphereActor low, high;
    low.create(ballDesc, 0.25f);
    high.create(ballDesc, 0.25f);
    low.setGlobalPose(translation(-2.5f, 3, 0));
    high.setGlobalPose(translation(2.5f, 5, 0));
    run(*scene, 3);
    // A ball of radius 0.25 rests with its centre that far above the ground: 0.25 on the low side
    // and 2.25 on the plateau.
    EXPECT_NEAR(low.getGlobalPosition().y(), 0.25f, 0.02f);
    EXPECT_NEAR(high.getGlobalPosition().y(), 2.25f, 0.02f);
}

TEST(BulletHeightField, TerrainIsAlwaysAStaticCollider)
{
    auto scene = makeScene(-9.8f);
    ZqActorDesc desc;
    desc.scene = scene.get();
    // A density is given and isStatic is left unset, which would make any other shape here
    // movable.
    desc.density = 5;
    ZqBulletHeightFieldActor ground;
    ASSERT_TRUE(ground.create(desc, terrain(plateau()), 1, -10));
    EXPECT_EQ(ground.getMass(), 0.0f);
    EXPECT_TRUE(ground.rigidBody()->isStaticObject());
    run(*scene, 0.5f);
    Vec at = ground.getGlobalPosition();
    EXPECT_EQ(at.y(), 0.0f);
}

TEST(BulletHeightField, RefusesMeshesItCannotRead)
{
    auto scene = makeScene();
    ZqActorDesc desc;
    desc.scene = scene.get();

    ZqHullActorModel noTriangles;
    noTriangles.points.append(Zq::ZqPoint<float>(0, 0, 0));
    ZqHullActorModel badIndex = terrain(plateau());
    // The grid has 7 * 9 = 63 points, so index 1000 lies far outside.
    badIndex.triangleIndices.at(4) = 1000;
    ZqHullActorModel shortList = terrain(plateau());
    // One index short, the last triangle is incomplete.
    shortList.triangleIndices.removeLast();
    ZqHullActorModel negative = terrain(plateau());
    negative.triangleIndices.at(0) = -1;

    ZqHullActorModel notFinite = terrain(plateau());
    // NaN fails every ordered comparison, so a plain range test on heights would not catch it.
    notFinite.points.at(7).y() = std::numeric_limits<float>::quiet_NaN();

    for (const ZqHullActorModel* model : {&noTriangles, &badIndex, &shortList, &negative, &notFinite}) {
        ZqBulletHeightFieldActor ground;
        EXPECT_FALSE(ground.create(desc, *model, 1, -10));
        EXPECT_EQ(ground.rigidBody(), nullptr);
    }
    // A refusal must come before anything is added to the scene.
    EXPECT_EQ(scene->objectCount(), 0);

    ZqBulletHeightFieldActor unused;
    EXPECT_FALSE(unused.createFromArrays(desc, 0, Zq::ZqPointArray(), 0, Zq::ZqArray<int>(), 1, 0));
}

}  // namespace
