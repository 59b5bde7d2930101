/*
 * Checks the mesh measures that hull actors weigh themselves by, then the hulls and compounds
 * built from meshes and point clouds. Whether a mesh is closed is read from its polygons, and its
 * volume is summed from its triangles; an open mesh is measured by twice its surface area. Density
 * times the size of that measure gives the mass of pieces and compounds, while a point cloud is
 * given its mass directly. The last tests drop rays and bodies to show that collision follows the
 * shapes themselves and not a box around them.
 */
#include "PhysicsFixtures.h"

#include "physics/bullet/ZqBulletBoxActor.h"
#include "physics/bullet/ZqBulletHullActor.h"
#include "physics/bullet/ZqBulletSphereActor.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

using namespace physics_test;
using Vec = Zq::ZqVector<float>;
using Mat = Zq::ZqMatrix<float>;

// A right triangle with legs of 2 has area 2. Being open, it measures 4, twice its area.
ZqHullActorModel singleTriangle()
{
    ZqHullActorModel model;
    model.valid = true;
    model.points.append(Zq::ZqPoint<float>(0, 0, 0));
    model.points.append(Zq::ZqPoint<float>(2, 0, 0));
    model.points.append(Zq::ZqPoint<float>(0, 2, 0));
    addPolygon(model, {0, 1, 2});
    return model;
}

TEST(MeshMeasures, ClosedTestAndVolume)
{
    // Volume is signed: faces wound inward give -8 for the same cube. Without its top the cube has
    // five faces of area 4, so it measures 2 * 20 = 40.
    struct Case
    {
        const char* name;
        ZqHullActorModel model;
        bool closed;
        double volume;
    };
    ZqHullActorModel runsPast = cube(2);
    // The broken polygon list makes the mesh count as open though its triangles are whole, so the
    // measure switches to area: 2 * 6 * 4 = 48.
    runsPast.polygonCounts.append(4);  // a polygon whose vertex indices are missing
    ZqHullActorModel badIndex = cube(2);
    badIndex.triangleIndices.append(0);
    badIndex.triangleIndices.append(1);
    // Only the triangle list is damaged, so the mesh still counts as closed and the remaining
    // triangles give 8.
    badIndex.triangleIndices.append(99);  // left out of the measure
    const Case cases[] = {
        {"closed cube", cube(2), true, 8.0},
        {"cube wound inward", cube(2, true), true, -8.0},
        {"cube without its top: twice the area of five faces", cube(2, false, false), false, 40.0},
        {"no polygons", ZqHullActorModel(), true, 0.0},
        {"single triangle", singleTriangle(), false, 4.0},
        {"polygon list running past the vertex indices", runsPast, false, 48.0},
        {"triangle index outside the points", badIndex, true, 8.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ZqBulletHullActor::isClosedMesh(c.model), c.closed);
        EXPECT_NEAR(ZqBulletHullActor::meshVolume(c.model), c.volume, 1e-9);
    }
}

TEST(MeshMeasures, EdgesUsedFourTimesStillClose)
{
    // Repeating each face doubles the uses of every edge from two to four, so the closed test
    // cannot insist on exactly two. Only the polygon lists are extended, since the triangles play
    // no part in it.
    ZqHullActorModel doubled = cube(2);
    const ZqHullActorModel again = cube(2);
    for (Zq::Array<int>::Index i = 0; i < again.polygonCounts.length(); ++i)
        doubled.polygonCounts.append(again.polygonCounts.at(i));
    for (Zq::Array<int>::Index i = 0; i < again.polygonConnects.length(); ++i)
        doubled.polygonConnects.append(again.polygonConnects.at(i));
    EXPECT_TRUE(ZqBulletHullActor::isClosedMesh(doubled));
}

TEST(MeshMeasures, SortUnsignedRangeSortsOnlyTheRange)
{
    Zq::ZqArray<unsigned int> keys;
    for (unsigned int v : {9u, 5u, 0xffffffffu, 3u, 5u, 1u, 0u})
        keys.append(v);
    // Both ends belong to the range: positions 1 to 5 are sorted, while the 9 before and the 0
    // after stay put. 0xffffffff goes last because the comparison is unsigned; as a signed -1 it
    // would come first.
    ZqBulletHullActor::sortUnsignedRange(keys, 1, 5);
    const std::vector<unsigned int> expected = {9u, 1u, 3u, 5u, 5u, 0xffffffffu, 0u};
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(keys.at(i), expected[i]) << i;
    // The end lies past the array, so the whole call is ignored. Had the range been cut to fit,
    // the 0 at position 6 would have moved forward.
    ZqBulletHullActor::sortUnsignedRange(keys, 4, 40);  // out of range: untouched
    EXPECT_EQ(keys.at(6), 0u);
}

TEST(BulletHull, PieceWeighsByTheMeshVolumeWhicheverWayItIsWound)
{
    auto scene = makeScene();
    for (bool inward : {false, true}) {
        SCOPED_TRACE(inward ? "inward" : "outward");
        ZqBulletHullActor hull;
        ASSERT_TRUE(hull.createPiece(scene.get(), cube(2, inward), 2, 0.25f, 0.75f, 0.1f));
        // Inward winding makes the volume -8, and the mass must use its size: 2 * 8 = 16 either
        // way.
        EXPECT_FLOAT_EQ(hull.getMass(), 16.0f);
        // Two frictions are passed, 0.75 and 0.1, and the body keeps the first.
        EXPECT_FLOAT_EQ(hull.rigidBody()->getFriction(), 0.75f);
        EXPECT_FLOAT_EQ(hull.rigidBody()->getRestitution(), 0.25f);
        // A movable body with zero inertia would not turn in Bullet.
        EXPECT_GT(hull.rigidBody()->getLocalInertia().x(), 0.0f);
    }
}

TEST(BulletHull, PieceWithoutVolumeIsRefusedUnlessItIsMeantToStayPut)
{
    auto scene = makeScene();
    ZqHullActorModel pointsOnly = cube(2);
    pointsOnly.polygonCounts.clear();
    pointsOnly.polygonConnects.clear();
    pointsOnly.triangleIndices.clear();
    // The count is kept apart from the index list, so it has to be reset along with it.
    pointsOnly.triangleCount = 0;

    ZqBulletHullActor moving;
    // With no volume, a density cannot be turned into a mass, so a piece meant to move is refused.
    // The same points at density 0 need no mass and make a static collider.
    EXPECT_FALSE(moving.createPiece(scene.get(), pointsOnly, 1, 0, 0.5f, 0.5f));
    EXPECT_EQ(moving.rigidBody(), nullptr);

    ZqBulletHullActor still;
    EXPECT_TRUE(still.createPiece(scene.get(), pointsOnly, 0, 0, 0.5f, 0.5f));
    EXPECT_EQ(still.getMass(), 0.0f);

    ZqHullActorModel notFinite = cube(2);
    notFinite.points.at(3).x() = std::numeric_limits<float>::infinity();
    ZqBulletHullActor broken;
    // Density 0 excuses a missing volume, but not a point at infinity.
    EXPECT_FALSE(broken.createPiece(scene.get(), notFinite, 0, 0, 0.5f, 0.5f));
    EXPECT_FALSE(broken.createFromPoints(scene.get(), 8, notFinite.points, 1, 0, 0.5f, 0.5f));

    ZqBulletHullActor empty;
    EXPECT_FALSE(empty.createPiece(scene.get(), ZqHullActorModel(), 0, 0, 0.5f, 0.5f));
    // Only the static piece made it into the scene; the refused ones left nothing behind.
    EXPECT_EQ(scene->objectCount(), 1);
}

TEST(BulletHull, CompoundTakesOnlyUsableModels)
{
    auto scene = makeScene();
    ZqActorDesc desc;
    desc.scene = scene.get();
    desc.density = 1;
    desc.staticFriction = 0.6f;
    desc.restitution = 0.2f;

    Zq::ZqArray<ZqHullActorModel> models;
    models.append(cube(2));
    // Wound inward on purpose: the masses must add up as 8 + 64 = 72, whereas signed volumes would
    // work against each other.
    models.append(cube(4, true));
    models.at(1).frame = translation(1, 2, 3);
    models.append(cube(2));
    // Two ways for a model to be unusable: marked invalid here, and without triangles below. Both
    // are skipped without failing the whole compound.
    models.at(2).valid = false;
    models.append(cube(2));
    models.at(3).triangleCount = 0;

    ZqBulletHullActor compound;
    ASSERT_TRUE(compound.createMulti(desc, models));
    ASSERT_EQ(compound.childCount(), 2);
    EXPECT_FLOAT_EQ(compound.getMass(), 8.0f + 64.0f);
    EXPECT_EQ(compound.childTransform(1).getOrigin(), btVector3(1, 2, 3));
    EXPECT_FLOAT_EQ(compound.rigidBody()->getFriction(), 0.6f);
    EXPECT_FLOAT_EQ(compound.rigidBody()->getRestitution(), 0.2f);

    desc.isStatic = true;
    ZqBulletHullActor fixed;
    ASSERT_TRUE(fixed.createMulti(desc, models));
    EXPECT_EQ(fixed.getMass(), 0.0f);

    Zq::ZqArray<ZqHullActorModel> one;
    one.append(cube(2));
    ZqBulletHullActor single;
    ASSERT_TRUE(single.createMulti(desc, one));
    EXPECT_EQ(single.getMass(), 0.0f);
    // A single model is built as a plain hull, so there are no children to count. Its mass is 0
    // because the record is still static.
    EXPECT_EQ(single.childCount(), 0);

    desc.isStatic = false;
    ZqBulletHullActor none;
    // An empty list counts as success, yet gives no mass and no children even with a density set
    // and isStatic off.
    EXPECT_TRUE(none.createMulti(desc, Zq::ZqArray<ZqHullActorModel>()));
    EXPECT_EQ(none.getMass(), 0.0f);
    EXPECT_EQ(none.childCount(), 0);
}

TEST(BulletHull, HullFromAPointCloudCollidesAsTheHull)
{
    auto scene = makeScene(-9.8f);
    const Zq::ZqPointArray cloud = pyramidCloud();

    // A static pyramid: its sloping faces, not its bounding box, stop a ray.
    ZqBulletHullActor pyramid;
    // Mass 0 makes the pyramid static.
    ASSERT_TRUE(pyramid.createFromPoints(scene.get(), static_cast<std::uint32_t>(cloud.length()), cloud, 0, 0, 0.5f,
                                         0.5f));
    // Ten units along x keeps it clear of the ground slab made later, which reaches only to x = 5.
    pyramid.setGlobalPose(translation(10, 0, 0));
    // The reduced hull keeps the point cloud's margin and adds its own: the faces stand
    // 0.08 out along their normals, which on these slopes is 0.08·√5 vertically.
    const float lift = 0.08f * std::sqrt(5.0f);
    float y = 0;
    ASSERT_TRUE(dropRay(scene->world(), 10.5f, 0, y));
    // The face falls two units for each unit outward from a tip at 1.5: 0.5 from the axis it
    // stands at 0.5, and 0.75 from the axis at 0.
    EXPECT_NEAR(y, 0.5f + lift, 0.03f);
    ASSERT_TRUE(dropRay(scene->world(), 10.75f, 0, y));
    EXPECT_NEAR(y, 0.0f + lift, 0.03f);
    ASSERT_TRUE(dropRay(scene->world(), 10, 0.5f, y));
    EXPECT_NEAR(y, 0.5f + lift, 0.03f);
    // The base ends 1 unit from the axis and the margin adds less than 0.2, so a ray 1.2 out must
    // pass.
    EXPECT_FALSE(dropRay(scene->world(), 11.2f, 0, y));

    // A falling pyramid comes to rest on its base.
    ZqBulletBoxActor ground;
    ZqActorDesc groundDesc;
    groundDesc.scene = scene.get();
    groundDesc.isStatic = true;
    ground.create(groundDesc, Vec(5, 0.5f, 5));
    ground.setGlobalPose(translation(0, -0.5f, 0));
    ZqBulletHullActor falling;
    ASSERT_TRUE(falling.createFromPoints(scene.get(), static_cast<std::uint32_t>(cloud.length()), cloud, 1, 0, 0.5f,
                                         0.5f));
    falling.setGlobalPose(translation(0, 2, 0));
    run(*scene, 3);
    const Mat rest = falling.getGlobalPose();
    EXPECT_NEAR(rest.at(3, 1), 0.5f, 0.1f);  // base half a unit below the body's origin
    // The sign matters here: a pyramid turned upside down would read -1.
    EXPECT_NEAR(rest.at(1, 1), 1.0f, 1e-3f);
    EXPECT_LT(falling.getLinearVelocity().length(), 0.01f);
}

TEST(BulletHull, CompoundCollidesWhereItsPartsAre)
{
    auto scene = makeScene();
    ZqActorDesc desc;
    desc.scene = scene.get();
    desc.isStatic = true;
    Zq::ZqArray<ZqHullActorModel> models;
    models.append(cube(2));
    models.append(cube(2));
    // An angle of 0 leaves a plain shift, which raises the second cube by 1 so that the two tops
    // differ: 1 and 2.
    models.at(1).frame = rotationZ(0.0f, 4, 1, 0);
    ZqBulletHullActor compound;
    ASSERT_TRUE(compound.createMulti(desc, models));
    // Moving the whole compound along z shows that the children follow the body, since the rays
    // below are dropped at z = 5.
    compound.setGlobalPose(translation(0, 0, 5));

    float y = 0;
    ASSERT_TRUE(dropRay(scene->world(), 0, 5, y));
    EXPECT_NEAR(y, 1.0f, 0.1f);
    ASSERT_TRUE(dropRay(scene->world(), 4, 5, y));
    EXPECT_NEAR(y, 2.0f, 0.1f);
    // The cubes end at x = 1 and begin again at x = 3. One convex hull around both would close
    // that gap and stop the ray.
    EXPECT_FALSE(dropRay(scene->world(), 2, 5, y));
}

}  // namespace
