#include "PhysicsFixtures.h"

#include "physics/bullet/ZqBulletBodyStore.h"
#include "physics/bullet/ZqBulletBoxActor.h"
#include "physics/bullet/ZqBulletHullActor.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace {

using namespace physics_test;
using Vec = Zq::ZqVector<float>;
using Mat = Zq::ZqMatrix<float>;

std::uintptr_t address(const void* p)
{
    return reinterpret_cast<std::uintptr_t>(p);
}

// Boxes made one after another, with a heap allocation of `between` bytes kept alive between
// any two of them, as a solver makes its own records between the bodies it hands over.
struct Handover
{
    std::vector<std::unique_ptr<ZqBulletBoxActor>> boxes;
    std::vector<std::vector<char>> others;

    Handover(ZqScene* scene, int count, std::size_t between)
    {
        for (int i = 0; i < count; ++i) {
            boxes.push_back(std::make_unique<ZqBulletBoxActor>());
            boxes.back()->createPiece(scene, Vec(0, 0, 0), Mat(), Vec(0.5f, 0.5f, 0.5f), 1, 0, 0.5f, 0.5f);
            boxes.back()->setGlobalPose(translation(2.0f * static_cast<float>(i), 0, 0));
            others.emplace_back(between, char(i));
        }
    }
};

// Everything Bullet keeps of one box body (shape, motion state, rigid body) lies within this
// many bytes of the next box's.
constexpr std::uintptr_t kPieceBytes = 1536;

void expectLaidInOrder(const Handover& handover)
{
    for (std::size_t i = 1; i < handover.boxes.size(); ++i) {
        const std::uintptr_t previous = address(handover.boxes[i - 1]->rigidBody());
        const std::uintptr_t next = address(handover.boxes[i]->rigidBody());
        ASSERT_GT(next, previous) << "box " << i;
        EXPECT_LE(next - previous, kPieceBytes) << "box " << i;
        EXPECT_EQ(address(handover.boxes[i]->rigidBody()) % 16, 0u);
        EXPECT_EQ(address(handover.boxes[i]->rigidBody()->getMotionState()) % 16, 0u);
        EXPECT_EQ(address(handover.boxes[i]->rigidBody()->getCollisionShape()) % 16, 0u);
    }
}

TEST(BulletBodyStore, BodiesOfOneHandoverLieTogetherInTheOrderMade)
{
    auto scene = makeScene(-10.0f);
    Handover first(scene.get(), 200, 4096);
    expectLaidInOrder(first);

    // Started over: the memory of the bodies dropped serves the next ones, which lie together
    // in order again, and the store has not grown.
    const std::size_t reserved = scene->bodyStore().reservedBytes();
    first.boxes.clear();
    Handover second(scene.get(), 200, 4096);
    expectLaidInOrder(second);
    EXPECT_EQ(scene->bodyStore().reservedBytes(), reserved);

    // The bodies still step as bodies: they fall.
    scene->simulate(1.0f / 24.0f, 4, 1.0f / 60.0f);
    for (const auto& box : second.boxes)
        EXPECT_LT(box->getGlobalPosition().y(), 0.0f);
}

TEST(BulletBodyStore, BodiesMayBeReleasedAfterTheirWorld)
{
    auto scene = makeScene();
    Handover boxes(scene.get(), 3, 16);
    auto hull = std::make_unique<ZqBulletHullActor>();
    Zq::ZqArray<ZqHullActorModel> models;
    models.append(cube(1, false, true, -1, 0, 0));
    models.append(cube(1, false, true, 1, 0, 0));
    ZqActorDesc desc;
    desc.scene = scene.get();
    desc.density = 1.0f;
    ASSERT_TRUE(hull->createMulti(desc, models));
    scene->release();
    boxes.boxes.clear();
    hull.reset();
    // The world built again takes new bodies from the same store.
    scene->initialize();
    Handover again(scene.get(), 3, 16);
    expectLaidInOrder(again);
}

struct Counted
{
    static int alive;
    Counted() { ++alive; }
    virtual ~Counted() { --alive; }
};
int Counted::alive = 0;

struct OtherBase
{
    virtual ~OtherBase() = default;
    double value = 1.0;
};

// Its second base does not start where the object does.
struct Derived final : OtherBase, Counted
{
    char payload[200] = {};
};

struct Large
{
    alignas(16) unsigned char bytes[3 << 20];
};

TEST(BulletBodyStore, DestroysThroughABaseAndUsesTheMemoryAgain)
{
    ZqBulletBodyStore store;
    Derived* first = store.make<Derived>();
    EXPECT_EQ(Counted::alive, 1);
    Counted* base = first;
    ASSERT_NE(static_cast<void*>(base), static_cast<void*>(first));
    store.destroy(base);
    EXPECT_EQ(Counted::alive, 0);

    // The slot freed through the base is the object's: the next object of that size takes it,
    // one of another size does not.
    auto* smaller = store.make<OtherBase>();
    Derived* second = store.make<Derived>();
    EXPECT_EQ(second, first);
    EXPECT_NE(static_cast<void*>(smaller), static_cast<void*>(first));

    // Made and dropped over and over, objects take no more memory than the most alive at once.
    const std::size_t reserved = store.reservedBytes();
    for (int round = 0; round < 5000; ++round)
        store.destroy(store.make<Derived>());
    EXPECT_EQ(store.reservedBytes(), reserved);
    store.destroy(second);
    store.destroy(smaller);
    store.destroy(static_cast<Derived*>(nullptr));
    EXPECT_EQ(Counted::alive, 0);

    // An object larger than a block gets one of its own.
    auto* large = store.make<Large>();
    EXPECT_EQ(address(large) % 16, 0u);
    large->bytes[sizeof(large->bytes) - 1] = 7;
    EXPECT_GE(store.reservedBytes(), reserved + sizeof(Large));
    store.destroy(large);
}

// The store keeps what the address sanitizer catches on the heap: a body read after it was
// destroyed, or read past its end.
TEST(BulletBodyStore, SanitizerSeesDestroyedObjects)
{
#if defined(__SANITIZE_ADDRESS__)
    ZqBulletBodyStore store;
    auto* shape = store.make<btBoxShape>(btVector3(1, 1, 1));
    const btVector3 kept = shape->getHalfExtentsWithMargin();
    EXPECT_FLOAT_EQ(kept.x(), 1.0f);
    store.destroy(shape);
    EXPECT_DEATH(
        {
            volatile const unsigned char* bytes = reinterpret_cast<const unsigned char*>(shape);
            (void)bytes[8];
        },
        "use-after-poison");
    auto* next = store.make<btBoxShape>(btVector3(1, 1, 1));
    EXPECT_DEATH(
        {
            volatile const unsigned char* bytes = reinterpret_cast<const unsigned char*>(next);
            (void)bytes[sizeof(btBoxShape) + 8];
        },
        "use-after-poison");
    store.destroy(next);
#else
    GTEST_SKIP() << "a build without the address sanitizer";
#endif
}

} // namespace
