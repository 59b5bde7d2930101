// What the PhysX back end relies on of the SDK, checked against our stand-in.

#include <NxCooking.h>
#include <NxPhysics.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

// Motion is checked by building boxes of known size and speed, stepping at 1/60 s and comparing
// positions or velocities with values worked out by hand. The fixture supplies a scene without
// gravity and a contact recorder; box() makes the actors and run() takes whole steps through
// simulate, flushStream and fetchResults, in that order. Tests that need a fall set gravity
// themselves. The tests outside the fixture hold their own SDK pointer and cover process-wide
// parameters and cooked meshes, which travel through ByteStream.
constexpr float kStep = 1.0f / 60.0f;

// A stream over a growable byte block, enough to carry a cooked mesh in these tests.
class ByteStream final : public NxStream
{
public:
    std::vector<NxU8> bytes;
    // Mutable because the read methods are const but must advance it. It is not rewound, so
    // reading the same data again takes a new stream with a copy of the bytes.
    mutable std::size_t position = 0;

    NxU8 readByte() const override { NxU8 v = 0; readBuffer(&v, 1); return v; }
    NxU16 readWord() const override { NxU16 v = 0; readBuffer(&v, 2); return v; }
    NxU32 readDword() const override { NxU32 v = 0; readBuffer(&v, 4); return v; }
    NxF32 readFloat() const override { NxF32 v = 0; readBuffer(&v, 4); return v; }
    NxF64 readDouble() const override { NxF64 v = 0; readBuffer(&v, 8); return v; }
    void readBuffer(void* buffer, NxU32 size) const override
    {
        // A read past the end reports no error; the missing part is zero. With 3 bytes left,
        // readDword copies those 3 and leaves the fourth at 0.
        std::memset(buffer, 0, size);
        // position never passes bytes.size(), so the subtraction cannot wrap around.
        const std::size_t n = std::min<std::size_t>(size, bytes.size() - position);
        std::memcpy(buffer, bytes.data() + position, n);
        position += n;
    }
    // Values are stored in the machine's own byte order and read back the same way, which is
    // enough within one process.
    NxStream& storeByte(NxU8 b) override { return storeBuffer(&b, 1); }
    NxStream& storeWord(NxU16 w) override { return storeBuffer(&w, 2); }
    NxStream& storeDword(NxU32 d) override { return storeBuffer(&d, 4); }
    NxStream& storeFloat(NxReal f) override { return storeBuffer(&f, 4); }
    NxStream& storeDouble(NxF64 f) override { return storeBuffer(&f, 8); }
    NxStream& storeBuffer(const void* buffer, NxU32 size) override
    {
        bytes.insert(bytes.end(), static_cast<const NxU8*>(buffer), static_cast<const NxU8*>(buffer) + size);
        return *this;
    }
};

class Recorder final : public NxUserContactReport
{
public:
    std::vector<std::pair<NxActor*, NxActor*>> pairs;
    void onContactNotify(NxContactPair& pair, NxU32 events) override
    {
        // The one pair flag these tests set is start touch, so another event bit here means the
        // filtering failed.
        EXPECT_EQ(events, NxU32(NX_NOTIFY_ON_START_TOUCH));
        pairs.emplace_back(pair.actors[0], pair.actors[1]);
    }
};

class StandIn : public ::testing::Test
{
protected:
    void SetUp() override
    {
        sdk = NxCreatePhysicsSDK(NX_PHYSICS_SDK_VERSION);
        ASSERT_NE(sdk, nullptr);
        NxSceneDesc desc;
        desc.gravity = NxVec3(0, 0, 0);
        // The scene keeps this pointer. The recorder is a fixture member, so it outlives the scene
        // that TearDown releases.
        desc.userContactReport = &recorder;
        scene = sdk->createScene(desc);
    }
    void TearDown() override
    {
        // The scene belongs to the SDK and has to go first.
        sdk->releaseScene(*scene);
        sdk->release();
    }

    // Makes a box from half extents. Density 0 gives a static actor without a body, another
    // density a dynamic one. The result is null when the scene refuses the description.
    NxActor* box(NxVec3 at, float density, NxVec3 half = NxVec3(0.5f, 0.5f, 0.5f), NxMaterialIndex material = 0)
    {
        NxBoxShapeDesc shape;
        shape.dimensions = half;
        shape.materialIndex = material;
        NxBodyDesc body;
        NxActorDesc actor;
        actor.shapes.pushBack(&shape);
        actor.globalPose.t = at;
        // Also true for -1 and NaN, so those densities reach createActor with a body and can be
        // refused there.
        if (density != 0) {
            actor.body = &body;
            actor.density = density;
        }
        return scene->createActor(actor);
    }

    void run(float seconds)
    {
        // Adding 0.5 rounds to the nearest whole step, so float error cannot lose one: run(kStep)
        // takes 1 step and run(0.1f) takes 6.
        for (int i = 0; i < static_cast<int>(seconds * 60 + 0.5f); ++i) {
            scene->simulate(kStep);
            scene->flushStream();
            // The true makes the call wait for the step, so callers can read the new poses at
            // once.
            scene->fetchResults(NX_RIGID_BODY_FINISHED, true);
        }
    }

    NxPhysicsSDK* sdk = nullptr;
    NxScene* scene = nullptr;
    Recorder recorder;
};

TEST_F(StandIn, KinematicMoveArrivesOverTheStepAndPushesWhileTeleportJumps)
{
    NxActor* mover = box(NxVec3(0, 0, 0), 1.0f);
    NxActor* struck = box(NxVec3(1.5f, 0, 0), 1.0f);
    mover->raiseBodyFlag(NX_BF_KINEMATIC);
    ASSERT_TRUE(mover->readBodyFlag(NX_BF_KINEMATIC));

    NxMat34 target;
    // The boxes start with faces at 0.5 and 1.0. A move of 0.8 puts the mover's face at 1.3, which
    // is 0.3 into the struck box.
    target.t = NxVec3(0.8f, 0, 0);
    mover->moveGlobalPose(target);
    EXPECT_FLOAT_EQ(mover->getGlobalPosition().x, 0.0f);  // not before the step
    run(kStep);
    EXPECT_NEAR(mover->getGlobalPosition().x, 0.8f, 1e-5f);
    run(5 * kStep);
    EXPECT_GT(struck->getLinearVelocity().x, 0.1f);  // the move carried a velocity into the contact

    NxMat34 far;
    far.t = NxVec3(-10, 0, 0);
    mover->setGlobalPose(far);
    EXPECT_FLOAT_EQ(mover->getGlobalPosition().x, -10.0f);  // at once
    // One more step shows that no earlier move target pulls the mover back.
    run(kStep);
    EXPECT_FLOAT_EQ(mover->getGlobalPosition().x, -10.0f);

    // A teleport of a dynamic actor changes its place and nothing else.
    struck->setLinearVelocity(NxVec3(0, 0, 0));
    NxMat34 away;
    // Far from the other box, so no contact can shift it. With its velocity zeroed first, a drift
    // from 20 could only come from the teleport itself.
    away.t = NxVec3(20, 0, 0);
    struck->setGlobalPose(away);
    run(kStep);
    EXPECT_FLOAT_EQ(struck->getGlobalPosition().x, 20.0f);
}

TEST_F(StandIn, AKinematicTeleportCarriesNoVelocityIntoItsContacts)
{
    // A kinematic shelf made at the origin and put in its place with setGlobalPose, as a body is
    // placed after its creation; a box resting on it stays there.
    scene->setGravity(NxVec3(0, -9.8f, 0));
    NxActor* shelf = box(NxVec3(0, 0, 0), 1.0f, NxVec3(2, 0.5f, 2));
    shelf->raiseBodyFlag(NX_BF_KINEMATIC);
    NxMat34 place;
    place.t = NxVec3(0, 1.5f, 0);
    shelf->setGlobalPose(place);
    // The shelf's top is at 1.5 + 0.5 = 2.0, so a centre at 2.5 rests exactly on it.
    NxActor* resting = box(NxVec3(0, 2.5f, 0), 1.0f);
    for (int i = 0; i < 30; ++i) {
        // Moving to the pose it already has means zero velocity. If the jump from the origin
        // counted as motion, 1.5 in 1/60 s would be 90 units per second and would throw the box
        // up.
        shelf->moveGlobalPose(place);
        run(kStep);
    }
    EXPECT_NEAR(resting->getGlobalPosition().y, 2.5f, 0.02f);
    EXPECT_NEAR(resting->getLinearVelocity().y, 0.0f, 0.05f);
}

TEST_F(StandIn, ForceModesChangeVelocityByMassAndTime)
{
    // A box of half extents 0.5 and density 2 weighs 2; one step of 1/60 s.
    struct Case {
        NxForceMode mode;
        float expected;  // velocity after one step under a push of 6 along x
    } cases[] = {
        {NX_FORCE, 6.0f / 2.0f * kStep},
        {NX_IMPULSE, 6.0f / 2.0f},
        {NX_VELOCITY_CHANGE, 6.0f},
        {NX_SMOOTH_IMPULSE, 6.0f / 2.0f},
        {NX_SMOOTH_VELOCITY_CHANGE, 6.0f},
    };
    for (const Case& c : cases) {
        // The mode's value spaces the boxes 10 apart along y, so the ones from earlier cases never
        // touch this one.
        NxActor* a = box(NxVec3(0, 10.0f * c.mode, 0), 2.0f);
        // Full size 1 x 1 x 1 times density 2. The expected velocities divide by this mass: 0.05
        // for a force, 3 for an impulse.
        ASSERT_FLOAT_EQ(a->getMass(), 2.0f);
        a->addForce(NxVec3(6, 0, 0), c.mode, true);
        run(kStep);
        EXPECT_NEAR(a->getLinearVelocity().x, c.expected, 1e-4f) << "mode " << c.mode;
        run(kStep);  // forces act over one step only
        EXPECT_NEAR(a->getLinearVelocity().x, c.expected, 1e-4f) << "mode " << c.mode;
    }
}

TEST_F(StandIn, EachActorBouncesByItsOwnMaterial)
{
    NxMaterialDesc lively;
    lively.restitution = 1.0f;
    NxMaterialDesc dead;
    dead.restitution = 0.0f;
    const NxMaterialIndex livelyIndex = scene->createMaterial(lively)->getMaterialIndex();
    const NxMaterialIndex deadIndex = scene->createMaterial(dead)->getMaterialIndex();
    EXPECT_NE(livelyIndex, deadIndex);
    // The floor uses material 0, made fully bouncy here. The dead box must still stay down:
    // averaging 0 and 1 would send it back up at about half its impact speed.
    scene->getMaterialFromIndex(0)->setRestitution(1.0f);
    scene->setGravity(NxVec3(0, -10, 0));

    // The floor is static and its top lies at y = 0.
    box(NxVec3(0, -0.5f, 0), 0, NxVec3(20, 0.5f, 20));
    NxActor* bouncy = box(NxVec3(-3, 2, 0), 1.0f, NxVec3(0.5f, 0.5f, 0.5f), livelyIndex);
    NxActor* flat = box(NxVec3(3, 2, 0), 1.0f, NxVec3(0.5f, 0.5f, 0.5f), deadIndex);
    EXPECT_EQ(bouncy->getShapes()[0]->getMaterial(), livelyIndex);
    float bouncyPeak = 0, flatPeak = 0;
    bool landed = false;
    for (int i = 0; i < 120; ++i) {
        run(kStep);
        // Both boxes fall from the same height, so the lively one's first upward speed marks the
        // landing for both.
        landed = landed || bouncy->getLinearVelocity().y > 0;
        if (landed) {
            bouncyPeak = std::max(bouncyPeak, bouncy->getLinearVelocity().y);
            flatPeak = std::max(flatPeak, flat->getLinearVelocity().y);
        }
    }
    // The boxes fall 1.5 before touching, so they hit at about sqrt(2 * 10 * 1.5) = 5.5. The
    // limits 3 and 0.5 leave room for step error on either side.
    EXPECT_GT(bouncyPeak, 3.0f);
    EXPECT_LT(flatPeak, 0.5f);

    // A material changed later reaches the actors that use it.
    scene->getMaterialFromIndex(deadIndex)->setRestitution(1.0f);
    NxMat34 up;
    up.t = NxVec3(3, 2, 0);
    // Lifts the resting box back to its first height, so the second fall has about the same impact
    // speed as the first.
    flat->setGlobalPose(up);
    // Cleared so that the first fall cannot satisfy the check below.
    flatPeak = 0;
    for (int i = 0; i < 120; ++i) {
        run(kStep);
        flatPeak = std::max(flatPeak, flat->getLinearVelocity().y);
    }
    EXPECT_GT(flatPeak, 3.0f);
}

TEST_F(StandIn, ResultsArriveWithFetchResults)
{
    NxActor* a = box(NxVec3(0, 0, 0), 1.0f);
    a->setLinearVelocity(NxVec3(6, 0, 0));
    EXPECT_FALSE(scene->fetchResults(NX_RIGID_BODY_FINISHED, true));  // nothing simulated
    scene->simulate(0.5f);
    scene->flushStream();
    // The step has been asked for, but the visible pose stays the old one until the results are
    // fetched.
    EXPECT_FLOAT_EQ(a->getGlobalPosition().x, 0.0f);
    EXPECT_TRUE(scene->fetchResults(NX_RIGID_BODY_FINISHED, true));
    // 0.5 s would be 30 steps and x = 3; the cap of 8 gives 6 * 8 / 60 = 0.8.
    EXPECT_NEAR(a->getGlobalPosition().x, 6.0f * 8 * kStep, 1e-4f);  // capped at 8 sub-steps
    // The results were handed over once, so a second fetch finds nothing.
    EXPECT_FALSE(scene->fetchResults(NX_RIGID_BODY_FINISHED, true));
}

TEST_F(StandIn, FixedTimingAccumulatesAndCapsSubSteps)
{
    NxActor* a = box(NxVec3(0, 0, 0), 1.0f);
    a->setLinearVelocity(NxVec3(1, 0, 0));
    struct Case {
        float dt;
        NxU32 maxIter;
        int subSteps;  // sub-steps that run
    } cases[] = {
        {1.0f / 120.0f, 8, 0},  // half a step: kept for later
        {1.0f / 120.0f, 8, 1},  // the two halves make one
        {1.0f / 24.0f, 8, 2},   // 2.5 steps: the half is kept
        {1.0f / 24.0f, 8, 3},   // 0.5 + 2.5
        {1.0f, 4, 4},           // capped; the rest is dropped
        {0.0f, 4, 0},
    };
    // Runs on across the cases, which depend on their order because each starts with the remainder
    // of the one before. The step totals are 0, 1, 3, 6, 10 and 10.
    float x = 0;
    for (const Case& c : cases) {
        // Setting the timing again must not clear the kept remainder, or the second half step
        // would run nothing.
        scene->setTiming(kStep, c.maxIter, NX_TIMESTEP_FIXED);
        NxReal step;
        NxU32 iter;
        NxTimeStepMethod method;
        scene->getTiming(step, iter, method);
        EXPECT_EQ(iter, c.maxIter);
        scene->simulate(c.dt);
        scene->fetchResults(NX_RIGID_BODY_FINISHED, true);
        x += c.subSteps * kStep;
        EXPECT_NEAR(a->getGlobalPosition().x, x, 1e-4f) << "dt " << c.dt;
    }
}

TEST_F(StandIn, StartTouchIsReportedOnceForFlaggedGroups)
{
    // Reporting is switched on for this pair of groups alone; actors are in group 0 unless
    // setGroup moves them.
    scene->setActorGroupPairFlags(0, 1, NX_NOTIFY_ON_START_TOUCH);
    scene->getMaterialFromIndex(0)->setRestitution(0.0f);  // what touches stays touching
    NxActor* still = box(NxVec3(0, 0, 0), 0);
    NxActor* mover = box(NxVec3(3, 0, 0), 1.0f);
    mover->setGroup(1);
    mover->setLinearVelocity(NxVec3(-6, 0, 0));
    // Group 0 against group 0, away from the mover: not reported.
    box(NxVec3(0, 0, 5), 0);
    // This box closes a gap of 2 at speed 6, as the mover does, so both contacts start after about
    // 1/3 s, well within the run. Only the flagged one may be recorded.
    box(NxVec3(0, 3, 5), 1.0f)->setLinearVelocity(NxVec3(0, -6, 0));
    run(1.0f);
    ASSERT_EQ(recorder.pairs.size(), 1u);
    const auto [a, b] = recorder.pairs[0];
    // The order of the two actors in a pair is left open.
    EXPECT_TRUE((a == still && b == mover) || (a == mover && b == still));
}

TEST(StandInSdk, ParametersAreGlobalAndTheLastWriterWins)
{
    NxPhysicsSDK* first = NxCreatePhysicsSDK(NX_PHYSICS_SDK_VERSION);
    NxPhysicsSDK* second = NxCreatePhysicsSDK(NX_PHYSICS_SDK_VERSION);
    ASSERT_EQ(first, second);  // one SDK per process
    // A version other than the one built against yields no SDK.
    EXPECT_EQ(NxCreatePhysicsSDK(0x02070000), nullptr);
    // Parameters belong to the process, so the friction scaling is saved here and put back at the
    // end for the tests that follow.
    const float before = first->getParameter(NX_DYN_FRICT_SCALING);
    first->setParameter(NX_DYN_FRICT_SCALING, 0.0f);
    second->setParameter(NX_SKIN_WIDTH, 0.5f);
    first->setParameter(NX_SKIN_WIDTH, 0.25f);
    // Both pointers name one SDK, so the value written last, 0.25, is what either of them reads.
    EXPECT_FLOAT_EQ(second->getParameter(NX_SKIN_WIDTH), 0.25f);

    // Frictionless everywhere: a box slides on at the speed it was given, in any scene.
    NxSceneDesc desc;
    desc.gravity = NxVec3(0, -10, 0);
    desc.groundPlane = true;
    NxScene* scene = second->createScene(desc);
    NxBoxShapeDesc shape;
    shape.dimensions = NxVec3(0.5f, 0.5f, 0.5f);
    NxBodyDesc body;
    NxActorDesc actor;
    actor.shapes.pushBack(&shape);
    actor.body = &body;
    actor.density = 1;
    // Half the box's height, so it starts resting on the ground plane and does not drop.
    actor.globalPose.t = NxVec3(0, 0.5f, 0);
    NxActor* slider = scene->createActor(actor);
    slider->setLinearVelocity(NxVec3(2, 0, 0));
    for (int i = 0; i < 60; ++i) {
        scene->simulate(kStep);
        scene->fetchResults(NX_RIGID_BODY_FINISHED, true);
    }
    EXPECT_NEAR(slider->getLinearVelocity().x, 2.0f, 0.05f);
    // Changed while the scene exists: friction must then slow the box that has been sliding
    // freely.
    first->setParameter(NX_DYN_FRICT_SCALING, 1.0f);
    for (int i = 0; i < 120; ++i) {
        scene->simulate(kStep);
        scene->fetchResults(NX_RIGID_BODY_FINISHED, true);
    }
    EXPECT_LT(slider->getLinearVelocity().x, 0.5f);

    first->setParameter(NX_DYN_FRICT_SCALING, before);
    second->releaseScene(*scene);
    // One release for each of the two creations.
    second->release();
    first->release();
}

TEST(StandInSdk, CookedMeshesReadBackAndBadStreamsAreRefused)
{
    NxPhysicsSDK* sdk = NxCreatePhysicsSDK(NX_PHYSICS_SDK_VERSION);
    // Eight corners of a unit cube, then its centre as a ninth point. The first four corners all
    // have z = 0, which the flat and the triangle cases below rely on.
    const float cube[] = {0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0, 0, 0, 1, 1, 0, 1, 0, 1, 1, 1, 1, 1, 0.5f, 0.5f, 0.5f};
    NxConvexMeshDesc desc;
    desc.numVertices = 9;
    // Three floats of 4 bytes each.
    desc.pointStrideBytes = 12;
    desc.points = cube;
    desc.flags = NX_CF_COMPUTE_CONVEX;
    ByteStream stream;
    EXPECT_FALSE(NxCookConvexMesh(desc, stream));  // cooking not started
    NxInitCooking();
    ASSERT_TRUE(NxCookConvexMesh(desc, stream));
    NxConvexMesh* mesh = sdk->createConvexMesh(stream);
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->getNbVertices(), 8u);  // the inner point is not on the hull

    // A flat set of points encloses nothing: nothing is written.
    desc.numVertices = 4;
    // With four vertices only the z = 0 face is left, so there is no volume to build a hull from.
    ByteStream flat;
    EXPECT_FALSE(NxCookConvexMesh(desc, flat));
    EXPECT_TRUE(flat.bytes.empty());

    // Cut short, or a byte changed, the stream gives no mesh.
    ByteStream cut;
    // The bytes are copied, not the stream, because the first stream has already been read and its
    // position is no longer 0.
    cut.bytes.assign(stream.bytes.begin(), stream.bytes.end() - 5);
    EXPECT_EQ(sdk->createConvexMesh(cut), nullptr);
    ByteStream changed;
    changed.bytes = stream.bytes;
    // Flips a single bit, the smallest damage the reader has to notice.
    changed.bytes[0] ^= 1;
    EXPECT_EQ(sdk->createConvexMesh(changed), nullptr);

    // Two triangles sharing the edge 1-2, which cover the z = 0 square.
    const int triangles[] = {0, 1, 2, 2, 1, 3};
    NxTriangleMeshDesc mesh2;
    mesh2.numVertices = 4;
    mesh2.numTriangles = 2;
    mesh2.pointStrideBytes = 12;
    mesh2.triangleStrideBytes = 12;
    mesh2.points = cube;
    mesh2.triangles = triangles;
    ByteStream surface;
    ASSERT_TRUE(NxCookTriangleMesh(mesh2, surface));
    EXPECT_NE(sdk->createTriangleMesh(surface), nullptr);
    // With 4 vertices the valid indices are 0 to 3, so 4 points past the end, although the array
    // behind it does hold a fifth point.
    const int outside[] = {0, 1, 4};
    mesh2.numTriangles = 1;
    mesh2.triangles = outside;
    ByteStream bad;
    EXPECT_FALSE(NxCookTriangleMesh(mesh2, bad));
    NxCloseCooking();
    sdk->release();
}

TEST_F(StandIn, RefusedActorsLeaveTheSceneAsItWas)
{
    const float nan = std::nanf("");
    EXPECT_EQ(box(NxVec3(0, 0, 0), -1.0f), nullptr);
    EXPECT_EQ(box(NxVec3(0, 0, 0), nan), nullptr);
    EXPECT_EQ(box(NxVec3(0, 0, 0), 1.0f, NxVec3(0, 0, 0)), nullptr);  // nothing to weigh
    EXPECT_EQ(box(NxVec3(nan, 0, 0), 1.0f), nullptr);
    NxActorDesc empty;
    NxBodyDesc body;
    // A dynamic actor without shapes has no volume for the density to act on, so its mass cannot
    // be found.
    empty.body = &body;
    empty.density = 1;
    EXPECT_EQ(scene->createActor(empty), nullptr);
    // None of the five refused actors may be left half added.
    EXPECT_EQ(scene->getNbActors(), 0u);
    EXPECT_NE(box(NxVec3(0, 0, 0), 0), nullptr);  // static needs no weight
    EXPECT_EQ(scene->getNbStaticShapes(), 1u);
}

TEST_F(StandIn, ReleasingAnActorAgainIsRefusedAndLeavesTheOthersAlone)
{
    NxActor* released = box(NxVec3(0, 0, 0), 1.0f);
    NxActor* kept = box(NxVec3(5, 0, 0), 1.0f);
    scene->releaseActor(*released);
    // Made after the release, where an allocator would hand out the released actor's memory.
    NxActor* later = box(NxVec3(10, 0, 0), 1.0f);
    // Releases by the old address. If later had been given the same memory, this call would remove
    // it and the count below would be 1.
    scene->releaseActor(*released);
    EXPECT_EQ(scene->getNbActors(), 2u);
    EXPECT_EQ(scene->getNbDynamicShapes(), 2u);
    // Stepping shows that the scene holds no reference to the released actor and that the other
    // two stay where they were put.
    run(0.1f);
    EXPECT_FLOAT_EQ(kept->getGlobalPosition().x, 5.0f);
    EXPECT_FLOAT_EQ(later->getGlobalPosition().x, 10.0f);
    scene->releaseActor(*later);
    scene->releaseActor(*kept);
    EXPECT_EQ(scene->getNbActors(), 0u);
}

}  // namespace
