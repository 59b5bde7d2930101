/*
 * Drives Bullet-backed box, sphere, capsule and hull actors through creation, placement, pushing,
 * stepping and release, and compares what they report with hand-worked numbers. Tests usually make
 * a scene, create actors in it from a record, place them afterwards with a pose or position, then
 * run the scene and read back. Each body may have a local frame between the actor's pose and the
 * pose Bullet holds, so some checks go through the actor and others read the motion state
 * directly. Matrices on the engine side use row vectors, with the translation in row 3, while
 * Bullet uses column vectors.
 */
#include "PhysicsFixtures.h"

#include "physics/bullet/ZqBulletBoxActor.h"
#include "physics/bullet/ZqBulletCapsuleActor.h"
#include "physics/bullet/ZqBulletHeightFieldActor.h"
#include "physics/bullet/ZqBulletHullActor.h"
#include "physics/bullet/ZqBulletSphereActor.h"
#include "physics/bullet/ZqBulletVector.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace {

using namespace physics_test;
using Vec = Zq::ZqVector<float>;
using Mat = Zq::ZqMatrix<float>;

// The w component is compared exactly and defaults to 0. Tests pass vectors with a w of 5 or 9
// into the actors, and this check shows that it does not come back out.
void expectVector(const Zq::ZqBaseVector<float>& v, float x, float y, float z, float w = 0, float tolerance = 1e-5f)
{
    EXPECT_NEAR(v.x(), x, tolerance);
    EXPECT_NEAR(v.y(), y, tolerance);
    EXPECT_NEAR(v.z(), z, tolerance);
    EXPECT_EQ(v.w(), w);
}

void expectMatrix(const Mat& actual, const Mat& expected, float tolerance = 1e-5f)
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(actual.at(r, c), expected.at(r, c), tolerance) << "(" << r << ", " << c << ")";
}

// Reads the pose Bullet itself holds, with no local frame taken out. Comparing it with
// getGlobalPosition shows what the actor adds on the way in and removes on the way out.
btVector3 motionStateOrigin(const ZqBulletActor& actor)
{
    btTransform w;
    actor.rigidBody()->getMotionState()->getWorldTransform(w);
    return w.getOrigin();
}

// The pose given here becomes the body's local frame, not its place in the world; tests place the
// body afterwards. Friction and restitution keep the record's defaults.
ZqActorDesc record(ZqScene* scene, float density, bool isStatic = false, const Mat& pose = Mat())
{
    ZqActorDesc desc;
    desc.scene = scene;
    desc.density = density;
    desc.isStatic = isStatic;
    desc.pose = pose;
    return desc;
}

TEST(ShapeVolumes, FollowTheEnginesFormulas)
{
    // Box volume is the plain product of the three values passed, which act as half extents in
    // collision. A cube with half extents 0.5 is one unit wide, yet weighs 0.125 at density 1.
    EXPECT_FLOAT_EQ(ZqBoxActor::volume(Vec(1, 2, 3)), 6.0f);
    EXPECT_FLOAT_EQ(ZqSphereActor::volume(1), 4.1887903f);
    // For radius 1 and height 2 the formula gives 3 pi, where a cylinder with two round caps would
    // hold 10/3 pi. Capsule masses in these tests follow the formula.
    EXPECT_FLOAT_EQ(ZqCapsuleActor::volume(1, 2), 9.424778f);
    EXPECT_EQ(ZqSphereActor::volume(0), 0.0f);
}

TEST(BulletVector, AdaptersReadTheEngineVector)
{
    // The fourth value lives beside the Bullet vector, not in it: at(3) returns 4 while
    // native().w() stays 0. An index outside 0 to 3, such as 7, falls back to x.
    Zq::Bullet::ZqBulletVector v(1, 2, 3, 4);
    EXPECT_EQ(v.at(0), 1.0f);
    EXPECT_EQ(v.at(2), 3.0f);
    EXPECT_EQ(v.at(3), 4.0f);
    EXPECT_EQ(v.at(7), 1.0f);
    EXPECT_EQ(v.native().w(), 0.0f);

    btVector3 engine(5, 6, 7);
    {
        Zq::Bullet::ZqBulletVectorAdapter view(&engine);
        EXPECT_EQ(view.w(), 0.0f);
        // A negative index falls back to x as well, while index 3 is the view's w, which starts at
        // 0.
        EXPECT_EQ(view.at(-1), 5.0f);
        EXPECT_EQ(view.at(3), 0.0f);
        view.y() = 60;
        view.w() = 9;
    }
    EXPECT_EQ(engine.y(), 60.0f);  // a view writes through and frees nothing
}

// Every body kind, built through its own create, answers the same body operations. No row
// weighs at density 1, so a mass that leaves the density out shows.
struct Kind
{
    const char* name;
    // Builds the actor in the given scene and hands ownership to the caller through the base type,
    // so the shared test can use only the common interface.
    std::function<std::unique_ptr<ZqActor>(ZqScene*)> make;
    // Expected mass, worked out by hand from density and volume, not read from the actor.
    float mass;
};

std::vector<Kind> bodyKinds()
{
    // The lambdas return a value, so they check with EXPECT_TRUE: gtest's ASSERT macros return
    // without one and only compile in void functions.
    return {
        {"box", [](ZqScene* s) {
             auto a = std::make_unique<ZqBulletBoxActor>();
             // The volume is 1 * 2 * 3 = 6, so density 2 gives mass 12.
             a->create(record(s, 2), Vec(1, 2, 3));
             return std::unique_ptr<ZqActor>(std::move(a));
         }, 12.0f},
        {"box piece", [](ZqScene* s) {
             auto a = std::make_unique<ZqBulletBoxActor>();
             // The centre at y 0.5 gives this row a local frame with an offset. The shared test
             // therefore also covers taking that offset in and out of poses.
             a->createPiece(s, Vec(0, 0.5f, 0), Mat(), Vec(1, 1, 1), 2, 0.1f, 0.2f, 0.3f);
             return std::unique_ptr<ZqActor>(std::move(a));
         }, 2.0f},
        {"sphere", [](ZqScene* s) {
             auto a = std::make_unique<ZqBulletSphereActor>();
             a->create(record(s, 3), 1);
             return std::unique_ptr<ZqActor>(std::move(a));
         }, 12.566371f},
        {"sphere with pose", [](ZqScene* s) {
             auto a = std::make_unique<ZqBulletSphereActor>();
             // Radius comes before density here: 4.18879 * 2 = 8.37758. Swapped, radius 2 at
             // density 1 would weigh four times as much.
             a->createWithPose(s, translation(0, 2, 0), 1, 2, 0.1f, 0.2f, 0.3f);
             return std::unique_ptr<ZqActor>(std::move(a));
         }, 8.3775806f},
        {"capsule", [](ZqScene* s) {
             auto a = std::make_unique<ZqBulletCapsuleActor>();
             a->create(record(s, 2), 1, 2);
             return std::unique_ptr<ZqActor>(std::move(a));
         }, 18.849556f},
        {"hull piece", [](ZqScene* s) {
             auto a = std::make_unique<ZqBulletHullActor>();
             EXPECT_TRUE(a->createPiece(s, cube(2), 2, 0.1f, 0.2f, 0.3f));
             return std::unique_ptr<ZqActor>(std::move(a));
         }, 16.0f},
        {"hull from points", [](ZqScene* s) {
             auto a = std::make_unique<ZqBulletHullActor>();
             const Zq::ZqPointArray cloud = pyramidCloud();
             // The 3 is expected back unchanged as the mass. The other rows multiply a density by
             // a volume.
             EXPECT_TRUE(a->createFromPoints(s, static_cast<std::uint32_t>(cloud.length()), cloud, 3, 0, 0.5f, 0.5f));
             return std::unique_ptr<ZqActor>(std::move(a));
         }, 3.0f},
        {"compound of hulls", [](ZqScene* s) {
             auto a = std::make_unique<ZqBulletHullActor>();
             Zq::ZqArray<ZqHullActorModel> models;
             models.append(cube(2));
             models.append(cube(2));
             models.at(1).frame = translation(3, 0, 0);
             // Two cubes of volume 8 at density 2 give 2 * (8 + 8) = 32, so the mass has to sum
             // over the parts.
             EXPECT_TRUE(a->createMulti(record(s, 2), models));
             return std::unique_ptr<ZqActor>(std::move(a));
         }, 32.0f},
    };
}

TEST(BulletBodies, EveryKindIsPlacedPushedSteppedAndReadBack)
{
    for (const Kind& kind : bodyKinds()) {
        SCOPED_TRACE(kind.name);
        // A fresh scene for each kind lets the object count start at 0 and keeps one kind's body
        // from touching the next.
        auto scene = makeScene();
        std::unique_ptr<ZqActor> actor = kind.make(scene.get());
        EXPECT_EQ(scene->objectCount(), 1);
        EXPECT_EQ(actor->engineId(), 0);
        EXPECT_NEAR(actor->getMass(), kind.mass, 1e-4f);

        const Mat pose = rotationZ(0.7f, 1, 2, 3);
        // Gives the body a velocity first, so that the zero checks below prove that setting a pose
        // stops it. Later parts of this test rely on that to start again from rest.
        actor->setLinearVelocity(Vec(5, 5, 5));
        actor->setGlobalPose(pose);
        expectMatrix(actor->getGlobalPose(), pose);
        expectVector(actor->getGlobalPosition(), 1, 2, 3);
        expectVector(actor->getLinearVelocity(), 0, 0, 0);
        expectVector(actor->getAngularVelocity(), 0, 0, 0);

        // Bullet shows a body's motion one fixed step late: a tolerance of one step's travel.
        actor->setLinearVelocity(Vec(1, 2, 3, 9));
        // The w of 9 must be dropped, since expectVector wants exactly 0 there.
        expectVector(actor->getLinearVelocity(), 1, 2, 3);
        run(*scene, 0.5f);
        // Half a second at (1, 2, 3) from (1, 2, 3) ends at (1.5, 3, 4.5). The tolerance is one
        // step of the fastest axis, 3 / 60.
        expectVector(actor->getGlobalPosition(), 1.5f, 3, 4.5f, 0, 3.0f / 60 + 1e-3f);

        actor->setGlobalPose(pose);
        actor->setAngularVelocity(Vec(0, 0, 0.5f, 9));
        expectVector(actor->getAngularVelocity(), 0, 0, 0.5f);
        run(*scene, 0.5f);
        const Mat turned = actor->getGlobalPose();
        // The angle should be 0.7 + 0.5 * 0.5 = 0.95. Only the angle is compared, because a body
        // whose local frame has an offset turns about its own centre and carries the actor's
        // origin round with it.
        EXPECT_NEAR(std::atan2(turned.at(0, 1), turned.at(0, 0)), 0.7f + 0.25f, 0.5f / 60 + 1e-3f);

        // An impulse through the centre changes the velocity by impulse / mass.
        actor->setGlobalPose(pose);
        // The impulse equals the kind's mass, so the expected speed is 1 for each row whatever it
        // weighs.
        actor->addForce(ZqActor::kWorldForceAtCentre, ZqActor::kImpulse, Vec(kind.mass, 0, 0), Vec());
        expectVector(actor->getLinearVelocity(), 1, 0, 0, 0, 1e-4f);

        actor->release();
        EXPECT_EQ(scene->objectCount(), 0);
        // A second release must find nothing left to free.
        actor->release();
    }
}

TEST(BulletBodies, StaticRecordsMakeImmovableColliders)
{
    // Gravity is on, so a body that was wrongly made movable would fall away from its place during
    // the run.
    auto scene = makeScene(-9.8f);
    ZqBulletBoxActor box;
    box.create(record(scene.get(), 100, true), Vec(1, 1, 1));
    ZqBulletSphereActor sphere;
    sphere.create(record(scene.get(), 100, true), 1);
    ZqBulletCapsuleActor capsule;
    capsule.create(record(scene.get(), 0), 1, 1);  // density 0 is static too
    ZqBulletSphereActor point;
    // Radius 0 gives volume 0, so even density 5 yields mass 0, and Bullet treats mass 0 as
    // static.
    point.create(record(scene.get(), 5), 0);  // so is radius 0
    ZqBulletBoxActor inverted;
    inverted.create(record(scene.get(), -3), Vec(1, 1, 1));  // never a negative mass

    // The list type is spelled out because a braced list of pointers to different classes has no
    // type the compiler can deduce.
    for (ZqBulletActor* actor : std::initializer_list<ZqBulletActor*>{&box, &sphere, &capsule, &point, &inverted}) {
        EXPECT_EQ(actor->getMass(), 0.0f);
        EXPECT_TRUE(actor->rigidBody()->isStaticObject());
        // The bodies may share one place, as Bullet does not push static bodies apart. The move
        // also shows that a static collider can still be placed by hand.
        actor->setGlobalPose(translation(0, 5, 0));
    }
    run(*scene, 0.5f);
    expectVector(box.getGlobalPosition(), 0, 5, 0);
    expectVector(sphere.getGlobalPosition(), 0, 5, 0);
}

TEST(BulletBodies, CapsuleSpansItsHeightPlusBothCapsAlongLocalY)
{
    auto scene = makeScene();
    ZqBulletCapsuleActor capsule;
    capsule.create(record(scene.get(), 1), 0.5f, 3);
    btVector3 low, high;
    capsule.rigidBody()->getCollisionShape()->getAabb(btTransform::getIdentity(), low, high);
    // Height is the straight part between the caps: 3 / 2 + 0.5 = 2 on each side of the centre,
    // while x reaches only the radius.
    EXPECT_NEAR(high.y(), 2.0f, 1e-5f);
    EXPECT_NEAR(low.y(), -2.0f, 1e-5f);
    EXPECT_NEAR(high.x(), 0.5f, 1e-5f);
}

TEST(BulletBodies, LocalFrameCarriesPosesInAndOut)
{
    auto scene = makeScene();
    ZqBulletBoxActor box;
    box.create(record(scene.get(), 1, false, translation(0, 1, 0)), Vec(1, 1, 1));

    box.setGlobalPose(Mat());
    // The identity pose puts the body at its local frame, (0, 1, 0). Reading back takes the frame
    // out again and gives the origin.
    EXPECT_EQ(motionStateOrigin(box), btVector3(0, 1, 0));
    expectVector(box.getGlobalPosition(), 0, 0, 0);

    // Position is the shape's own frame: the local frame is not applied.
    box.setGlobalPosition(Vec(1, 2, 3, 1));
    EXPECT_EQ(motionStateOrigin(box), btVector3(1, 2, 3));
    // Reading still removes the local frame: y is 2 - 1 = 1. With an offset frame, the position
    // read is therefore not the position just written.
    expectVector(box.getGlobalPosition(), 1, 1, 3);

    // A box piece's frame is its orientation with the piece's centre as the translation.
    ZqBulletBoxActor piece;
    piece.createPiece(scene.get(), Vec(1, 2, 3), Mat(), Vec(1, 1, 1), 1, 0, 0.5f, 0.5f);
    piece.setGlobalPose(Mat());
    EXPECT_EQ(motionStateOrigin(piece), btVector3(1, 2, 3));
    expectVector(piece.getGlobalPosition(), 0, 0, 0);

    ZqBulletBoxActor turned;
    // A frame that both turns and shifts makes the order of multiplication matter. The pose only
    // comes back intact if the frame is applied and inverted on the matching side.
    turned.create(record(scene.get(), 1, false, rotationZ(0.3f, 0, 0.5f, 0)), Vec(1, 1, 1));
    const Mat pose = rotationZ(-1.1f, 4, 5, 6);
    turned.setGlobalPose(pose);
    expectMatrix(turned.getGlobalPose(), pose);

    const btVector3 before = motionStateOrigin(turned);
    // The 9s are translation that setGlobalOrientation must ignore. Like the position setter it
    // skips the local frame: the body's angle becomes 0.5, not 0.5 plus the frame's 0.3.
    turned.setGlobalOrientation(rotationZ(0.5f, 9, 9, 9));
    btTransform w;
    turned.rigidBody()->getMotionState()->getWorldTransform(w);
    EXPECT_NEAR(w.getBasis()[1][0], std::sin(0.5f), 1e-6f);  // column-vector basis: transposed
    EXPECT_EQ(w.getOrigin(), before);                         // orientation leaves the position
}

}  // namespace

namespace {

using namespace physics_test;
using Vec = Zq::ZqVector<float>;
using Mat = Zq::ZqMatrix<float>;

// Gives each test a box of mass 1 at rest at the identity pose. With that mass an impulse and the
// change in velocity are the same number, which several tests rely on.
class BulletBox : public ::testing::Test
{
protected:
    void SetUp() override
    {
        scene = makeScene();
        ZqActorDesc desc;
        desc.scene = scene.get();
        desc.density = 1;
        box.create(desc, Vec(0.5f, 1, 2));  // mass 1
        box.setGlobalPose(Mat());
    }
    // Dereferences the body without a check, so it must not be called once the box has been
    // released and rigidBody() is null.
    btRigidBody& body() { return *box.rigidBody(); }

    // Declared before the box on purpose: members are destroyed in reverse order, so the box lets
    // go of its body while the scene still exists.
    std::unique_ptr<ZqBulletScene> scene;
    ZqBulletBoxActor box;
};

TEST_F(BulletBox, DampingIsClampedToTheUnitRange)
{
    box.setLinearDamping(1.5f);
    box.setAngularDamping(-1);
    EXPECT_EQ(box.getLinearDamping(), 1.0f);
    EXPECT_EQ(box.getAngularDamping(), 0.0f);
    // Bullet sets both dampings in one call, so changing one has to pass the other along. The
    // linear value of 1 must survive this angular change.
    box.setAngularDamping(0.25f);
    EXPECT_EQ(box.getLinearDamping(), 1.0f);
    EXPECT_EQ(box.getAngularDamping(), 0.25f);
}

TEST_F(BulletBox, TheLaterFrictionWins)
{
    // A Bullet body has a single friction value, and both setters write to it. The two orders
    // below show that neither kind takes precedence: 0.7 stands after the first pair, 0.3 after
    // the second.
    box.setStaticFriction(0.3f);
    box.setDynamicFriction(0.7f);
    EXPECT_FLOAT_EQ(body().getFriction(), 0.7f);
    box.setDynamicFriction(0.7f);
    box.setStaticFriction(0.3f);
    EXPECT_FLOAT_EQ(body().getFriction(), 0.3f);
    box.setRestitution(0.4f);
    EXPECT_FLOAT_EQ(body().getRestitution(), 0.4f);
}

// Runs every pairing of kinds 0 to 7 with modes 0 to 4. Kinds 0 and 7 do nothing, kinds 1 and 4
// push at the centre without turning, and the remaining kinds also turn the box. Only the impulse
// mode changes velocity at once; the other modes add to the force for the next step.
TEST_F(BulletBox, ForcesFollowKindAndMode)
{
    const btVector3 F(2, 0, 0), P(0, 1, 0);
    // (0, 1, 0) x (2, 0, 0) = (0, 0, -2). At the identity pose the body's axes and the world's
    // agree, so one expected torque serves each kind that turns the box.
    const btVector3 torque = P.cross(F);
    for (int kind = 0; kind <= 7; ++kind)
        for (int mode = 0; mode <= 4; ++mode) {
            SCOPED_TRACE(::testing::Message() << "kind " << kind << " mode " << mode);
            // Force and torque add up until cleared, and the pose below stops the motion. Without
            // both, one pairing would leak into the next.
            body().clearForces();
            box.setGlobalPose(Mat());
            // The w of 5 in both vectors must not reach Bullet, because comparing two btVector3
            // values includes the fourth component.
            box.addForce(kind, mode, Vec(F.x(), F.y(), F.z(), 5), Vec(P.x(), P.y(), P.z(), 5));
            const bool applies = kind >= 1 && kind <= 6;
            const bool atCentre = kind == 1 || kind == 4;
            const bool impulse = mode == ZqActor::kImpulse;
            const btVector3 zero(0, 0, 0);
            EXPECT_EQ(body().getTotalForce(), applies && !impulse ? F : zero);
            EXPECT_EQ(body().getTotalTorque(), applies && !impulse && !atCentre ? torque : zero);
            EXPECT_EQ(body().getLinearVelocity(), applies && impulse ? F : zero);
            // An off-centre impulse changes the spin by the inverse inertia times its torque.
            const btVector3 spin = body().getInvInertiaTensorWorld() * torque;
            EXPECT_EQ(body().getAngularVelocity(), applies && impulse && !atCentre ? spin : zero);
        }
}

TEST_F(BulletBox, AForceActsOverTheNextStep)
{
    box.addForce(ZqActor::kWorldForceAtCentre, ZqActor::kForce, Vec(0, 6, 0), Vec());
    scene->simulate(1.0f / 60, 8, 1.0f / 60);
    // A force of 6 on mass 1 for one step of 1/60 second gives a speed of 0.1.
    EXPECT_FLOAT_EQ(box.getLinearVelocity().y(), 0.1f);
    scene->simulate(1.0f / 60, 8, 1.0f / 60);  // forces are cleared after each call
    EXPECT_FLOAT_EQ(box.getLinearVelocity().y(), 0.1f);
}

TEST_F(BulletBox, TorquesIgnoreTheKind)
{
    for (int kind : {0, 1, 2, 9}) {
        SCOPED_TRACE(kind);
        body().clearForces();
        box.setGlobalPose(Mat());
        // The velocity checks use exact equality, so nothing may leak from a torque into linear
        // motion. In this mode the spin changes at once and no torque is left waiting.
        box.addTorque(kind, ZqActor::kImpulse, Vec(0, 0, 3));
        EXPECT_EQ(body().getLinearVelocity(), btVector3(0, 0, 0));
        EXPECT_EQ(body().getAngularVelocity(), body().getInvInertiaTensorWorld() * btVector3(0, 0, 3));
        EXPECT_EQ(body().getTotalTorque(), btVector3(0, 0, 0));

        // Stops the spin left by the impulse, so the second half can show that the force mode only
        // stores torque and changes no velocity before a step.
        box.setGlobalPose(Mat());
        box.addTorque(kind, ZqActor::kForce, Vec(0, 0, 3));
        EXPECT_EQ(body().getTotalTorque(), btVector3(0, 0, 3));
        EXPECT_EQ(body().getAngularVelocity(), btVector3(0, 0, 0));
    }
}

// Setters with no counterpart here are accepted and ignored, and their getters answer 0 or null,
// so callers need no special case.
TEST_F(BulletBox, UnsupportedOperationsAnswerNeutrally)
{
    box.setGroup(3);
    EXPECT_EQ(box.getGroup(), 0);
    box.setMaxAngularVelocity(4);
    EXPECT_EQ(box.getMaxAngularVelocity(), 0.0f);
    // The box is moving at mass 1, so a momentum that was really computed would not be zero.
    box.setLinearVelocity(Vec(1, 0, 0));
    const Vec zero;
    for (const Vec& v : {box.getLinearMomentum(), box.getAngularMomentum(), box.getCMassGlobalPosition()}) {
        EXPECT_EQ(v.x(), 0.0f);
        EXPECT_EQ(v.y(), 0.0f);
        EXPECT_EQ(v.z(), 0.0f);
        EXPECT_EQ(v.w(), 0.0f);
    }
    EXPECT_EQ(box.getShapeCount(), 0u);
    EXPECT_EQ(box.nativeHandle(), nullptr);
    box.setUserData(&box);
    box.setStoredVector(Vec(1, 2, 3, 4));
    // This vector keeps its w of 4, unlike velocities and forces, which lose theirs on the way
    // through Bullet.
    EXPECT_EQ(box.getStoredVector().w(), 4.0f);
}

// Bullet puts a body to sleep after two seconds of rest; whatever is meant to move it next
// must wake it, or it stays where it is.
TEST_F(BulletBox, PushingARestingBodyWakesIt)
{
    // Each push gives a resting box a speed or a spin. The force of 60 acts for one step of 1/60
    // second on mass 1, which adds the same speed of 1 as the impulse.
    const std::vector<std::pair<const char*, std::function<void(ZqActor&)>>> pushes = {
        {"linear velocity", [](ZqActor& a) { a.setLinearVelocity(Vec(1, 0, 0)); }},
        {"angular velocity", [](ZqActor& a) { a.setAngularVelocity(Vec(0, 1, 0)); }},
        {"impulse", [](ZqActor& a) { a.addForce(4, 1, Vec(1, 0, 0), Vec()); }},
        {"force", [](ZqActor& a) { a.addForce(6, 0, Vec(60, 0, 0), Vec()); }},
        {"torque", [](ZqActor& a) { a.addTorque(2, 1, Vec(0, 1, 0)); }},
    };
    for (const auto& push : pushes) {
        SCOPED_TRACE(push.first);
        // Stops the motion left by the previous push. Without gravity or contacts nothing else
        // would, and the box would never fall asleep.
        box.setGlobalPose(Mat());
        run(*scene, 3);
        // Stops the test here if the box is still awake, since the wake-up check below would then
        // prove nothing.
        ASSERT_FALSE(body().isActive());
        push.second(box);
        EXPECT_TRUE(body().isActive());
        run(*scene, 0.5f);
        const Mat moved = box.getGlobalPose();
        // Linear pushes show as travel along x, turning pushes as a nonzero x-to-z entry in the
        // rotation. Either one counts as movement.
        EXPECT_TRUE(moved.at(3, 0) > 0.01f || moved.at(0, 2) != 0.0f) << "the body did not move";
    }
}

TEST_F(BulletBox, ReleaseIsRepeatableAndTheDestructorReleasesToo)
{
    box.release();
    box.release();
    EXPECT_EQ(box.rigidBody(), nullptr);
    EXPECT_EQ(scene->objectCount(), 0);
    {
        ZqActorDesc desc;
        desc.scene = scene.get();
        auto sphere = std::make_unique<ZqBulletSphereActor>();
        sphere->create(desc, 1);
        EXPECT_EQ(scene->objectCount(), 1);
        // This is unique_ptr's release, which gives up ownership, not the actor's own release. The
        // sphere is then deleted through the base pointer, so its destructor has to take the body
        // out of the scene.
        std::unique_ptr<ZqActor> asActor(sphere.release());
    }
    EXPECT_EQ(scene->objectCount(), 0);
}

// Creating in a scene that is not Bullet's must leave the actor without a body. Creators that
// return a result say false, the others simply build nothing, and later calls on the empty actor
// do nothing.
TEST(BulletBodies, AForeignSceneBuildsNothingAndTheEmptyBodyIsHarmless)
{
    ForeignScene foreign;
    ZqActorDesc desc;
    desc.scene = &foreign;
    desc.density = 1;
    ZqHullActorModel model = cube(2);
    Zq::ZqArray<ZqHullActorModel> models;
    models.append(model);
    // Two usable models are needed to ask for a compound, because a single one is built as a plain
    // hull.
    models.append(model);

    ZqBulletBoxActor box;
    box.create(desc, Vec(1, 1, 1));
    ZqBulletSphereActor sphere;
    sphere.create(desc, 1);
    ZqBulletCapsuleActor capsule;
    capsule.create(desc, 1, 1);
    ZqBulletHullActor hull;
    EXPECT_FALSE(hull.createPiece(&foreign, model, 1, 0, 0, 0));
    EXPECT_FALSE(hull.createMulti(desc, models));
    EXPECT_FALSE(hull.createFromPoints(&foreign, 8, model.points, 1, 0, 0, 0));
    ZqBulletHeightFieldActor terrain;
    EXPECT_FALSE(terrain.create(desc, model, 1, -10));

    for (ZqBulletActor* actor :
         std::initializer_list<ZqBulletActor*>{&box, &sphere, &capsule, &hull, &terrain}) {
        EXPECT_EQ(actor->rigidBody(), nullptr);
        EXPECT_EQ(actor->bulletScene(), nullptr);
        actor->setGlobalPose(translation(1, 2, 3));
        actor->addForce(1, 0, Vec(1, 0, 0), Vec());
        actor->setLinearVelocity(Vec(1, 0, 0));
        // The pose set above is not remembered without a body: x reads 0, not 1.
        EXPECT_EQ(actor->getGlobalPosition().x(), 0.0f);
        actor->release();
        actor->release();
    }
}

// Bodies are made at the origin and placed afterwards. Placed apart, no two may be left
// overlapping in the broadphase until the next step: a thousand pieces handed over at once would
// otherwise each overlap all the others.
TEST(BulletBodies, APlacedBodyLeavesTheOthersAtOnce)
{
    auto scene = makeScene(-9.8f);
    std::vector<std::unique_ptr<ZqBulletBoxActor>> boxes;
    // Placement alternates between pose and position because each setter has to refresh the
    // broadphase bounds itself. The boxes are one unit wide and three apart, and the first stands
    // at x = 3, clear of the origin where the next one is made.
    for (int i = 0; i < 20; ++i) {
        auto box = std::make_unique<ZqBulletBoxActor>();
        box->create(record(scene.get(), 1), Vec(0.5f, 0.5f, 0.5f));
        if (i % 2 == 0)
            box->setGlobalPose(translation(3.0f * (i + 1), 0, 0));
        else
            box->setGlobalPosition(Vec(3.0f * (i + 1), 0, 0));
        boxes.push_back(std::move(box));
    }
    btDiscreteDynamicsWorld* world = boxes.front()->bulletScene()->world();
    // Brings the pairs up to date without stepping the world. A step would recompute the bounds of
    // the bodies and hide a setter that had left them stale.
    world->getBroadphase()->calculateOverlappingPairs(world->getDispatcher());
    EXPECT_EQ(world->getBroadphase()->getOverlappingPairCache()->getNumOverlappingPairs(), 0);
}

TEST(BulletBodies, ABoxDroppedOnAStaticBoxComesToRestOnIt)
{
    auto scene = makeScene(-9.8f);
    ZqBulletBoxActor ground;
    ZqActorDesc groundDesc;
    groundDesc.scene = scene.get();
    groundDesc.density = 1;
    groundDesc.isStatic = true;
    ground.create(groundDesc, Vec(5, 0.5f, 5));
    // With a half height of 0.5 this puts the top of the ground at y = 0, so heights read later
    // are heights above it.
    ground.setGlobalPose(translation(0, -0.5f, 0));

    ZqBulletBoxActor box;
    ZqActorDesc boxDesc;
    boxDesc.scene = scene.get();
    boxDesc.density = 1;
    box.create(boxDesc, Vec(0.5f, 0.5f, 0.5f));
    // Dropped tilted by 0.2 and off centre, so it has to land on an edge and settle flat; a
    // straight drop would not test the turning.
    box.setGlobalPose(rotationZ(0.2f, 0.3f, 3, 0));

    run(*scene, 4);
    const Mat rest = box.getGlobalPose();
    EXPECT_NEAR(rest.at(3, 1), 0.5f, 0.02f);
    // 4.5 is the ground's half width of 5 less the box's 0.5.
    EXPECT_LT(std::fabs(rest.at(3, 0)), 4.5f);  // on the static box, not beside it
    EXPECT_LT(std::fabs(rest.at(3, 2)), 4.5f);
    EXPECT_NEAR(std::fabs(rest.at(1, 1)), 1.0f, 1e-3f);  // lying on a face
    EXPECT_LT(box.getLinearVelocity().length(), 0.01f);
    expectVector(ground.getGlobalPosition(), 0, -0.5f, 0);
}

}  // namespace

namespace {

using namespace physics_test;
using Vec = Zq::ZqVector<float>;
using Mat = Zq::ZqMatrix<float>;

// Follows one piece through both states: held in the air by poses while another box lands on it,
// then let go so that both fall and stack on the ground.
TEST(BulletBodies, KinematicBodyFollowsItsPosesUntilReleased)
{
    auto scene = makeScene(-9.8f);
    ZqBulletBoxActor ground;
    ZqActorDesc groundDesc;
    groundDesc.scene = scene.get();
    groundDesc.isStatic = true;
    ground.create(groundDesc, Vec(5, 0.5f, 5));
    ground.setGlobalPose(translation(0, -0.5f, 0));

    ZqBulletBoxActor piece;
    ZqActorDesc desc;
    desc.scene = scene.get();
    desc.density = 1;
    piece.create(desc, Vec(0.5f, 0.5f, 0.5f));
    piece.setKinematic();
    EXPECT_TRUE(piece.isKinematic());
    // Mass is still reported while kinematic, 0.5 * 0.5 * 0.5 = 0.125, although Bullet treats such
    // a body as immovable.
    EXPECT_FLOAT_EQ(piece.getMass(), 0.125f);

    // A dynamic box dropped on the kinematic one does not push it down.
    ZqBulletBoxActor weight;
    weight.create(desc, Vec(0.5f, 0.5f, 0.5f));
    weight.setGlobalPose(translation(0, 4, 0));
    // 90 frames of 1/30 second make three seconds, each frame covering two fixed steps. The pose
    // is given again before every call, as a moving piece would be driven.
    for (int frame = 0; frame < 90; ++frame) {
        piece.moveGlobalPose(translation(0, 2, 0));
        scene->simulate(1.0f / 30, 8, 1.0f / 60);
        EXPECT_NEAR(piece.getGlobalPosition().y(), 2.0f, 1e-5f);
    }
    // The piece's centre at 2, plus its half height and the weight's, makes 3.
    EXPECT_NEAR(weight.getGlobalPosition().y(), 3.0f, 0.05f);

    piece.clearKinematic();
    EXPECT_FALSE(piece.isKinematic());
    // A body left asleep here would hang in the air when nothing holds it any more.
    EXPECT_TRUE(piece.rigidBody()->isActive());
    EXPECT_FLOAT_EQ(1.0f / piece.rigidBody()->getInvMass(), 0.125f);
    // Released, it turns again under contacts and torques: a unit cube of mass 0.125 has the
    // inertia m (1 + 1) / 12 about each axis, 48 inverted.
    const btVector3 inverseInertia = piece.rigidBody()->getInvInertiaDiagLocal();
    for (int axis = 0; axis < 3; ++axis)
        EXPECT_NEAR(inverseInertia[axis], 48.0f, 1e-3f) << "axis " << axis;
    run(*scene, 3);
    EXPECT_NEAR(piece.getGlobalPosition().y(), 0.5f, 0.05f);
    // Stacked on the ground, the centres rest at 0.5 and 1.5, so the released piece carries the
    // weight as an ordinary body.
    EXPECT_NEAR(weight.getGlobalPosition().y(), 1.5f, 0.05f);
}

TEST(BulletBodies, StaticCollidersIgnoreTheKinematicFlag)
{
    auto scene = makeScene();
    ZqBulletBoxActor ground;
    ZqActorDesc desc;
    desc.scene = scene.get();
    desc.isStatic = true;
    ground.create(desc, Vec(1, 1, 1));
    ground.setKinematic();
    EXPECT_FALSE(ground.isKinematic());
    // Clearing a flag that was never taken must not turn the collider into a movable body.
    ground.clearKinematic();
    EXPECT_TRUE(ground.rigidBody()->isStaticObject());
}

}  // namespace
