#include "PhysxFixtures.h"
#include "physics/physx/MemoryBuffer.h"
#include "physics/physx/ZqPhysxHeightFieldActor.h"
#include "physics/physx/ZqPhysxHullActor.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using namespace physics_test;

TEST(MemoryWriteBuffer, GrowsByWhatIsStoredPlus4096)
{
    MemoryWriteBuffer buffer;
    EXPECT_EQ(buffer.data, nullptr);
    std::vector<NxU8> bytes(4096);
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<NxU8>(i * 7);
    buffer.storeBuffer(bytes.data(), 10);
    EXPECT_EQ(buffer.currentSize, 10u);
    EXPECT_EQ(buffer.maxSize, 4106u);
    const NxU8* first = buffer.data;
    buffer.storeBuffer(bytes.data(), 4096);
    EXPECT_EQ(buffer.currentSize, 4106u);
    EXPECT_EQ(buffer.maxSize, 4106u);
    EXPECT_EQ(buffer.data, first);
    buffer.storeByte(0xAB);
    EXPECT_EQ(buffer.maxSize, 8203u);
    EXPECT_EQ(std::memcmp(buffer.data, bytes.data(), 10), 0);
    EXPECT_EQ(std::memcmp(buffer.data + 10, bytes.data(), 4096), 0);
    EXPECT_EQ(buffer.data[4106], 0xAB);

    const NxU32 before = buffer.currentSize;
    EXPECT_EQ(&buffer.storeDouble(1.5), &buffer);
    EXPECT_EQ(buffer.currentSize, before + 8);
    buffer.storeWord(0x1234);
    EXPECT_EQ(buffer.currentSize, before + 10);
    buffer.storeDword(1).storeFloat(2.0f);
    EXPECT_EQ(buffer.currentSize, before + 18);
}

TEST(MemoryWriteBuffer, ReadsNothingAndRefusesToGrowPast4GiB)
{
    MemoryWriteBuffer buffer;
    buffer.storeDword(0x01020304);
    EXPECT_EQ(buffer.readDword(), 0u);
    EXPECT_EQ(buffer.readByte(), 0u);
    EXPECT_EQ(buffer.readDouble(), 0.0);
    NxU8 untouched[4] = {9, 9, 9, 9};
    buffer.readBuffer(untouched, 4);
    EXPECT_EQ(untouched[0], 9);

    // A size that would wrap the 32-bit sum stores nothing (and never writes past the block).
    MemoryWriteBuffer huge;
    huge.currentSize = 0xFFFFF000u;
    huge.maxSize = 0xFFFFF000u;
    const std::vector<NxU8> page(8192, 1);
    huge.storeBuffer(page.data(), static_cast<NxU32>(page.size()));
    EXPECT_EQ(huge.currentSize, 0xFFFFF000u);
    EXPECT_EQ(huge.data, nullptr);
    huge.currentSize = huge.maxSize = 0;
}

TEST(MemoryReadBuffer, ReadsRawLittleEndianValuesAndStopsAtTheEnd)
{
    const NxU8 bytes[] = {0x01, 0x02, 0x03, 0x04};
    MemoryReadBuffer reader(bytes, sizeof bytes);
    EXPECT_EQ(reader.readWord(), 0x0201);
    EXPECT_EQ(reader.readByte(), 3);
    EXPECT_EQ(&reader.storeByte(7), &reader);
    EXPECT_EQ(bytes[3], 0x04);
    EXPECT_EQ(reader.readDword(), 0u);  // three bytes short: zeros, and the end
    EXPECT_EQ(reader.remaining(), 0u);
    EXPECT_EQ(reader.readByte(), 0u);
    NxU8 out[2] = {5, 5};
    reader.readBuffer(out, 2);
    EXPECT_EQ(out[0], 0);

    // What a write buffer stored reads back, value by value.
    MemoryWriteBuffer written;
    written.storeDword(42).storeFloat(2.5f).storeDouble(-1.25).storeByte(7);
    MemoryReadBuffer back(written.data, written.currentSize);
    EXPECT_EQ(back.readDword(), 42u);
    EXPECT_EQ(back.readFloat(), 2.5f);
    EXPECT_EQ(back.readDouble(), -1.25);
    EXPECT_EQ(back.readByte(), 7);
}

// A unit cube's corners as a hull model at the given placement.
ZqHullActorModel part(float x, bool withTriangles = true)
{
    ZqHullActorModel model = cube(1.0f);
    model.frame = translation(x, 0, 0);
    if (!withTriangles) {
        model.triangleCount = 0;
        model.triangleIndices.clear();
    }
    return model;
}

TEST(PhysxHull, MultiMakesOneShapePerUsablePart)
{
    auto scene = makePhysxScene();
    Zq::ZqArray<ZqHullActorModel> models;
    models.append(part(-2));
    models.append(part(0, false));
    models.append(part(2));
    ZqPhysxHullActor body;
    EXPECT_TRUE(body.createMulti(recordFor(scene.get(), 7.0f), models));
    EXPECT_EQ(body.getShapeCount(), 2u);
    EXPECT_FLOAT_EQ(body.getMass(), 2.0f);  // density 1 whatever the record says

    Zq::ZqArray<ZqHullActorModel> unusable;
    unusable.append(part(0, false));
    ZqHullActorModel invalid = part(1);
    invalid.valid = false;
    unusable.append(invalid);
    Zq::ZqArray<ZqHullActorModel> nothing;
    for (const Zq::ZqArray<ZqHullActorModel>* list : {&unusable, &nothing}) {
        ZqPhysxHullActor none;
        EXPECT_FALSE(none.createMulti(recordFor(scene.get(), 1.0f), *list));
        EXPECT_EQ(none.nativeHandle(), nullptr);
    }
    EXPECT_EQ(scene->objectCount(), 1);
}

TEST(PhysxHull, APieceTheEngineCannotWeighIsRefused)
{
    auto scene = makePhysxScene();
    ZqPhysxHullActor piece, weightless, flat, foreign;
    EXPECT_TRUE(piece.createPiece(scene.get(), cube(2.0f), 0.5f, 0.1f, 0.5f, 0.4f));
    EXPECT_NEAR(piece.getMass(), 4.0f, 1e-4f);  // the hull's true volume, 8
    EXPECT_EQ(piece.shapeDescriptor().meshFlags, 0u);

    // Density 0 still asks for a body: the engine refuses it and the create says so.
    EXPECT_FALSE(weightless.createPiece(scene.get(), cube(2.0f), 0.0f, 0.1f, 0.5f, 0.4f));
    EXPECT_EQ(weightless.nativeHandle(), nullptr);

    // Points in one plane make no hull.
    ZqHullActorModel square;
    for (int i = 0; i < 4; ++i)
        square.points.append(Zq::ZqPoint<float>(i & 1, i & 2 ? 1.0f : 0.0f, 0));
    EXPECT_FALSE(flat.createPiece(scene.get(), square, 1.0f, 0, 0, 0));

    auto bullet = makeScene();
    EXPECT_FALSE(foreign.createPiece(bullet.get(), cube(2.0f), 1.0f, 0, 0, 0));
    EXPECT_EQ(scene->objectCount(), 1);
}

TEST(PhysxHull, SingleAndAtPositionCreates)
{
    auto scene = makePhysxScene();
    const ZqHullActorModel box = cube(2.0f);
    ZqActorDesc desc = recordFor(scene.get(), 9.0f, rotationZ(0, 0, 1, 0));
    desc.smoothMeshCollision = true;
    ZqPhysxHullActor single;
    EXPECT_TRUE(single.createSingle(desc, 8, box.points));
    EXPECT_EQ(single.shapeDescriptor().meshFlags, NxU32(NX_MESH_SMOOTH_SPHERE_COLLISIONS));
    EXPECT_NEAR(single.getMass(), 8.0f, 1e-4f);

    const NxU32 materials = scene->engineScene()->getNbMaterials();
    ZqPhysxHullActor placed;
    EXPECT_TRUE(placed.createAtPosition(scene.get(), Zq::ZqVector<float>(5, 6, 7), 8, box.points, 1.0f));
    EXPECT_EQ(scene->engineScene()->getNbMaterials(), materials);
    EXPECT_FLOAT_EQ(placed.getGlobalPosition().y(), 6.0f);
    EXPECT_EQ(placed.actorDescriptor().shapes.size(), 0u);  // nothing left pointing at the call's shape
}

TEST(PhysxHeightField, VerticalAxisTable)
{
    const std::pair<std::uint16_t, NxHeightFieldAxis> cases[] = {{0, NX_X}, {1, NX_Y}, {2, NX_Z}, {5, NX_Y}};
    for (const auto& [axis, expected] : cases)
        EXPECT_EQ(ZqPhysxHeightFieldActor::engineAxis(axis), expected) << axis;
}

TEST(PhysxHeightField, ATerrainIsStaticWhateverItsDensity)
{
    auto scene = makePhysxScene(-10.0f);
    ZqHullActorModel ground;
    for (int i = 0; i < 4; ++i)
        ground.points.append(Zq::ZqPoint<float>(i & 1 ? 10.0f : -10.0f, 0, i & 2 ? 10.0f : -10.0f));
    for (int index : {0, 2, 1, 1, 2, 3})
        ground.triangleIndices.append(index);
    ground.triangleCount = 2;
    for (float density : {0.0f, 5.0f}) {
        ZqPhysxHeightFieldActor terrain;
        EXPECT_TRUE(terrain.create(recordFor(scene.get(), density), ground, 5, -100.0f));
        EXPECT_EQ(terrain.meshDescriptor().heightFieldVerticalAxis, NX_Y);
        EXPECT_FLOAT_EQ(terrain.meshDescriptor().heightFieldVerticalExtent, -100.0f);
        EXPECT_EQ(terrain.actorDescriptor().body, nullptr);
        EXPECT_EQ(terrain.getMass(), 0.0f);
        EXPECT_EQ(terrain.actorDescriptor().shapes.size(), 0u);
    }

    // A count beyond the index list is held to the list.
    ZqHullActorModel overcounted = ground;
    overcounted.triangleCount = 50;
    ZqPhysxHeightFieldActor clipped;
    EXPECT_TRUE(clipped.create(recordFor(scene.get(), 0.0f), overcounted, 1, -1.0f));
    EXPECT_EQ(clipped.meshDescriptor().numTriangles, 2u);

    // From arrays: too few indices is refused; enough of them makes a terrain a box rests on.
    ZqPhysxHeightFieldActor fromArrays, short_;
    EXPECT_FALSE(short_.createFromArrays(recordFor(scene.get(), 0.0f), 4, ground.points, 3,
                                         ground.triangleIndices, 1, -1.0f));
    EXPECT_TRUE(fromArrays.createFromArrays(recordFor(scene.get(), 0.0f), 4, ground.points, 2,
                                            ground.triangleIndices, 1, -1.0f));
}

}  // namespace
