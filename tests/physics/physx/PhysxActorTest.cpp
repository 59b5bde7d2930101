/*
 * Tests the PhysX bodies through their public calls and then looks at the engine's own actors,
 * shapes and materials to see what arrived there. Descriptors show what was asked for, while the
 * native handle shows what the engine accepted, and it is null for a refused or released body.
 * Velocity changes and poses are read back without stepping the scene, so the results come from
 * the call alone and not from simulation.
 */
#include "PhysxFixtures.h"
#include "physics/RecordingSink.h"
#include "physics/physx/ZqPhysxBoxActor.h"
#include "physics/physx/ZqPhysxCapsuleActor.h"
#include "physics/physx/ZqPhysxSphereActor.h"
#include "physics/physx/ZqPhysxVector.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace physics_test;

// The handle is untyped, so this cast holds only for bodies made by the PhysX classes. The result
// is null when the body has no engine actor.
NxActor* engineOf(const ZqActor& actor)
{
    return static_cast<NxActor*>(actor.nativeHandle());
}

// Takes the elements row by row, so value number i belongs to row i / 3 and column i % 3; a full
// check needs nine values.
void expectMatrixNear(const NxMat33& m, std::initializer_list<float> rows, float tolerance = 1e-6f)
{
    int i = 0;
    for (float v : rows) {
        EXPECT_NEAR(m(i / 3, i % 3), v, tolerance) << "element " << i / 3 << "," << i % 3;
        ++i;
    }
}

TEST(PhysxVector, ComponentsByIndexWithXForAnyOtherIndex)
{
    Zq::Physx::ZqPhysxVector owned(1, 2, 3, 4);
    NxVec3 native(5, 6, 7);
    Zq::Physx::ZqPhysxVectorAdapter view(&native);
    // The owned vector stores its own w, 4, while the view lies over a three-component NxVec3 and
    // reports 0 for index 3. Indices 7 and -1 both fall back to x.
    const float expectedOwned[] = {1, 2, 3, 4, 1, 1};
    const float expectedView[] = {5, 6, 7, 0, 5, 5};
    const int indices[] = {0, 1, 2, 3, 7, -1};
    for (int k = 0; k < 6; ++k) {
        EXPECT_EQ(owned.at(indices[k]), expectedOwned[k]) << indices[k];
        EXPECT_EQ(view.at(indices[k]), expectedView[k]) << indices[k];
    }
    view.y() = 9;
    EXPECT_EQ(native.y, 9.0f);  // the view writes through
}

TEST(PhysxBody, DensityZeroIsStaticAndAnyOtherValueAsksForABody)
{
    auto scene = makePhysxScene();
    const float nan = std::nanf("");
    ZqPhysxBoxActor still, moving;
    still.create(recordFor(scene.get(), 0.0f), Zq::ZqVector<float>(1, 1, 1));
    moving.create(recordFor(scene.get(), 0.5f), Zq::ZqVector<float>(1, 1, 1));
    EXPECT_EQ(still.actorDescriptor().body, nullptr);
    ASSERT_NE(engineOf(still), nullptr);
    EXPECT_FALSE(engineOf(still)->isDynamic());
    EXPECT_FLOAT_EQ(moving.actorDescriptor().density, 0.5f);
    // Half extents of 1 make a box of 2 x 2 x 2, volume 8, so density 0.5 gives mass 4.
    EXPECT_FLOAT_EQ(moving.getMass(), 0.5f * 8.0f);  // the engine weighs the whole box

    // −1 and NaN reach the engine with a body, which refuses them; the body is then never
    // driven and reads as empty.
    for (float density : {-1.0f, nan}) {
        ZqPhysxBoxActor refused;
        refused.create(recordFor(scene.get(), density), Zq::ZqVector<float>(1, 1, 1));
        // The descriptor points to the actor's own body record, which shows that a body was asked
        // for even though the engine then made none.
        EXPECT_EQ(refused.actorDescriptor().body, &refused.bodyDescriptor());
        EXPECT_EQ(refused.nativeHandle(), nullptr);
        // With no engine actor behind it, each setter must return quietly and each getter must
        // give zero.
        refused.setKinematic();
        refused.setGlobalPose(translation(1, 2, 3));
        refused.setUserData(&density);
        refused.addForce(ZqActor::kWorldForceAtCentre, ZqActor::kImpulse, Zq::ZqVector<float>(1, 0, 0),
                         Zq::ZqVector<float>());
        EXPECT_EQ(refused.getGlobalPosition().x(), 0.0f);
        EXPECT_EQ(refused.getMass(), 0.0f);
        refused.release();
    }
    // The static box counts as an object too; the two refused bodies do not.
    EXPECT_EQ(scene->objectCount(), 2);
}

TEST(PhysxBody, LocalRotationIsTheInverseOfThePoseBlock)
{
    auto scene = makePhysxScene();
    const float c = std::cos(0.5f), s = std::sin(0.5f);
    // Each case gives a pose and the nine rotation elements expected in the shape's local pose. A
    // block that cannot be inverted yields the identity. A rotation scaled by 2 yields its
    // transpose divided by 2: 2c becomes c / 2, and the 2 on the diagonal becomes 0.5.
    struct Case {
        Zq::ZqMatrix<float> pose;
        std::initializer_list<float> local;
    } cases[] = {
        {matrix({0, 0, 0, 0, 0, 0, 0, 0, 0}, 1, 2, 3), {1, 0, 0, 0, 1, 0, 0, 0, 1}},  // singular: identity
        {matrix({1, 2, 3, 1, 2, 3, 0, 0, 1}, 1, 2, 3), {1, 0, 0, 0, 1, 0, 0, 0, 1}},  // two equal rows
        {matrix({c, s, 0, -s, c, 0, 0, 0, 1}), {c, -s, 0, s, c, 0, 0, 0, 1}},         // a rotation: its transpose
        {matrix({2 * c, 2 * s, 0, -2 * s, 2 * c, 0, 0, 0, 2}), {c / 2, -s / 2, 0, s / 2, c / 2, 0, 0, 0, 0.5f}},
    };
    for (const Case& k : cases) {
        ZqPhysxSphereActor sphere;
        sphere.create(recordFor(scene.get(), 1.0f, k.pose), 1.0f);
        expectMatrixNear(sphere.shapeDescriptor().localPose.M, k.local, 1e-6f);
        // Only the rotation block is inverted; the translation row is passed on unchanged, even
        // when the block is singular.
        EXPECT_FLOAT_EQ(sphere.shapeDescriptor().localPose.t.x, k.pose.at(3, 0));
        EXPECT_FLOAT_EQ(sphere.shapeDescriptor().localPose.t.z, k.pose.at(3, 2));
    }
}

TEST(PhysxBody, OperandsOutsideTheirTablesReachNothing)
{
    auto scene = makePhysxScene();
    ZqPhysxBoxActor box;
    box.create(recordFor(scene.get(), 1.0f), Zq::ZqVector<float>(0.5f, 0.5f, 0.5f));
    const Zq::ZqVector<float> push(8, 0, 0), at(0, 0.5f, 0);
    // A velocity change takes effect at once, so a push that slipped through with one of these
    // kinds would show up in the reads below without a step.
    for (int kind : {0, 7})
        box.addForce(kind, ZqActor::kVelocityChange, push, at);
    for (int kind : {0, 3})
        box.addTorque(kind, ZqActor::kVelocityChange, push);
    box.raiseActorFlag(2);
    EXPECT_EQ(box.getLinearVelocity().x(), 0.0f);
    EXPECT_EQ(box.getAngularVelocity().x(), 0.0f);
    EXPECT_FALSE(engineOf(box)->readActorFlag(NX_AF_DISABLE_COLLISION));
    EXPECT_FALSE(engineOf(box)->readActorFlag(NX_AF_DISABLE_RESPONSE));

    // The same push with a valid kind does arrive, which proves that the zeros above came from the
    // kind and not from the push. A velocity change ignores mass, so 8 goes in and 8 comes out.
    box.addForce(ZqActor::kWorldForceAtCentre, ZqActor::kVelocityChange, push, at);
    EXPECT_FLOAT_EQ(box.getLinearVelocity().x(), 8.0f);
    box.addTorque(ZqActor::kWorldTorque, ZqActor::kVelocityChange, push);
    EXPECT_FLOAT_EQ(box.getAngularVelocity().x(), 8.0f);
    box.raiseActorFlag(ZqActor::kResponseOff);
    EXPECT_TRUE(engineOf(box)->readActorFlag(NX_AF_DISABLE_RESPONSE));
    box.clearActorFlag(ZqActor::kResponseOff);
    EXPECT_FALSE(engineOf(box)->readActorFlag(NX_AF_DISABLE_RESPONSE));
}

TEST(PhysxBody, LocalForcesTurnWithTheBody)
{
    auto scene = makePhysxScene();
    ZqPhysxBoxActor box;
    box.create(recordFor(scene.get(), 1.0f), Zq::ZqVector<float>(0.5f, 0.5f, 0.5f));
    box.setGlobalPose(rotationZ(static_cast<float>(M_PI / 2)));  // local x is world y
    // The local push (2, 0, 0) turns with the body into (0, 2, 0) in the world.
    box.addForce(ZqActor::kLocalForceAtCentre, ZqActor::kVelocityChange, Zq::ZqVector<float>(2, 0, 0),
                 Zq::ZqVector<float>());
    const Zq::ZqVector<float> v = box.getLinearVelocity();
    EXPECT_NEAR(v.x(), 0.0f, 1e-6f);
    EXPECT_NEAR(v.y(), 2.0f, 1e-6f);
    // A push off the centre also turns it.
    box.addForce(ZqActor::kWorldForceAtWorldPosition, ZqActor::kImpulse, Zq::ZqVector<float>(1, 0, 0),
                 Zq::ZqVector<float>(0, 0.5f, 0));
    // The arm (0, 0.5, 0) crossed with the push (1, 0, 0) gives (0, 0, -0.5), so the spin about z
    // is negative.
    EXPECT_LT(box.getAngularVelocity().z(), 0.0f);
}

TEST(PhysxBody, VectorsLeaveWithWZeroAndPosesWithAFixedLastColumn)
{
    auto scene = makePhysxScene();
    ZqPhysxBoxActor box;
    box.create(recordFor(scene.get(), 1.0f), Zq::ZqVector<float>(0.5f, 0.5f, 0.5f));
    // The w of 9 is there to be lost: none of the vectors read back below may carry it.
    box.setLinearVelocity(Zq::ZqVector<float>(1, 2, 3, 9));
    box.setAngularVelocity(Zq::ZqVector<float>(0.1f, 0.2f, 0.3f, 9));
    for (const Zq::ZqVector<float>& v :
         {box.getLinearVelocity(), box.getAngularVelocity(), box.getLinearMomentum(), box.getAngularMomentum(),
          box.getGlobalPosition(), box.getCMassGlobalPosition()})
        EXPECT_EQ(v.w(), 0.0f);
    // The box measures 1 x 1 x 1 at density 1, so its momentum equals its velocity.
    EXPECT_FLOAT_EQ(box.getLinearMomentum().y(), 2.0f);  // mass 1

    Zq::ZqMatrix<float> pose = rotationZ(0.3f, 4, 5, 6);
    // Fills the last column with a value that is not valid for a pose; it must be ignored on the
    // way in and come back as 0, 0, 0, 1.
    for (int r = 0; r < 4; ++r)
        pose.at(r, 3) = 7.0f;
    box.setGlobalPose(pose);
    const Zq::ZqMatrix<float> back = box.getGlobalPose();
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(back.at(r, c), pose.at(r, c), 1e-6f);
    for (int r = 0; r < 4; ++r)
        EXPECT_EQ(back.at(r, 3), r == 3 ? 1.0f : 0.0f);
}

TEST(PhysxBody, RawOrientationIsTheTransposeOfTheOrientation)
{
    auto scene = makePhysxScene();
    ZqPhysxBoxActor a, b;
    a.create(recordFor(scene.get(), 1.0f), Zq::ZqVector<float>(1, 1, 1));
    b.create(recordFor(scene.get(), 1.0f), Zq::ZqVector<float>(1, 1, 1));
    // A turn of 0.7 is not symmetric, so the matrix and its transpose differ and a setter that
    // mixed them up would fail.
    const Zq::ZqMatrix<float> r = rotationZ(0.7f);
    a.setGlobalOrientation(r);
    b.setGlobalOrientationRaw(r);
    const NxMat33 ma = engineOf(a)->getGlobalOrientation();
    const NxMat33 mb = engineOf(b)->getGlobalOrientation();
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            EXPECT_NEAR(mb(i, j), ma(j, i), 1e-6f);
}

TEST(PhysxBody, ReleaseTwiceAndCreateAgainListOnlyTheLatestShape)
{
    auto scene = makePhysxScene();
    ZqPhysxBoxActor box;
    box.create(recordFor(scene.get(), 1.0f), Zq::ZqVector<float>(1, 1, 1));
    box.release();
    box.release();
    EXPECT_EQ(box.nativeHandle(), nullptr);
    EXPECT_EQ(scene->objectCount(), 0);
    box.create(recordFor(scene.get(), 1.0f), Zq::ZqVector<float>(2, 2, 2));
    // The second create must replace the shape left in the descriptor by the first; adding to it
    // would give two boxes.
    EXPECT_EQ(box.actorDescriptor().shapes.size(), 1u);
    EXPECT_EQ(box.getShapeCount(), 1u);

    // Several boxes gathered, then made at once.
    ZqPhysxBoxActor pair;
    // Reserving fixes the number of slots, so indices 0 and 1 are stored and index 2 is dropped.
    // Nothing reaches the engine until attachToScene, which makes one actor with both shapes.
    pair.reserveShapes(2);
    pair.addShape(0, Zq::ZqVector<float>(-1, 0, 0), Zq::ZqVector<float>(0.5f, 0.5f, 0.5f));
    pair.addShape(1, Zq::ZqVector<float>(1, 0, 0), Zq::ZqVector<float>(0.5f, 0.5f, 0.5f));
    pair.addShape(2, Zq::ZqVector<float>(3, 0, 0), Zq::ZqVector<float>(0.5f, 0.5f, 0.5f));  // not reserved
    pair.attachToScene(scene.get(), 1.0f);
    EXPECT_EQ(pair.getShapeCount(), 2u);
    // Two boxes of volume 1 at density 1; a third would have made this 3.
    EXPECT_FLOAT_EQ(pair.getMass(), 2.0f);
}

TEST(PhysxBody, TheBodysMaterialIsItsOwn)
{
    auto scene = makePhysxScene();
    ZqPhysxBoxActor box, plain;
    box.create(recordFor(scene.get(), 1.0f), Zq::ZqVector<float>(1, 1, 1));
    plain.createAtPosition(scene.get(), Zq::ZqVector<float>(5, 0, 0), Zq::ZqVector<float>(1, 1, 1), 1.0f);
    ASSERT_TRUE(box.hasOwnMaterial());
    // Fetched before the setters run, so the checks below show that they change this very material
    // and do not swap in another.
    NxMaterial* own = scene->engineScene()->getMaterialFromIndex(box.ownMaterial());
    EXPECT_FLOAT_EQ(own->getRestitution(), 0.1f);
    box.setRestitution(0.9f);
    box.setStaticFriction(0.8f);
    box.setDynamicFriction(0.7f);
    EXPECT_FLOAT_EQ(own->getRestitution(), 0.9f);
    EXPECT_FLOAT_EQ(own->getStaticFriction(), 0.8f);
    EXPECT_FLOAT_EQ(own->getDynamicFriction(), 0.7f);

    // A body made without a material leaves the scene's default alone.
    EXPECT_FALSE(plain.hasOwnMaterial());
    // Index 0 is the material shared by shapes that name none, so writing to it here would change
    // the bounce of other bodies as well.
    plain.setRestitution(0.0f);
    EXPECT_FLOAT_EQ(scene->engineScene()->getMaterialFromIndex(0)->getRestitution(), 0.5f);
}

TEST(PhysxBody, SphereAndCapsuleTakeTheirSizesAsGiven)
{
    auto scene = makePhysxScene();
    ZqPhysxCapsuleActor capsule;
    capsule.create(recordFor(scene.get(), 1.0f), 0.5f, 2.0f);
    EXPECT_FLOAT_EQ(capsule.shapeDescriptor().radius, 0.5f);
    EXPECT_FLOAT_EQ(capsule.shapeDescriptor().height, 2.0f);
    // The engine's type query returns null for any other kind of shape, hence the check before the
    // height is read.
    auto* shape = static_cast<NxCapsuleShape*>(engineOf(capsule)->getShapes()[0]->is(NX_SHAPE_CAPSULE));
    ASSERT_NE(shape, nullptr);
    // PhysX measures a capsule's height between the centres of its two end caps, so 2 must arrive
    // neither halved nor lengthened by the radius.
    EXPECT_FLOAT_EQ(shape->getHeight(), 2.0f);

    // Counted beforehand to show that createAtPosition adds no material and leaves the sphere on
    // index 0.
    const NxU32 materials = scene->engineScene()->getNbMaterials();
    ZqPhysxSphereActor sphere;
    sphere.createAtPosition(scene.get(), Zq::ZqVector<float>(1, 2, 3), 0.5f, 1.0f);
    EXPECT_EQ(scene->engineScene()->getNbMaterials(), materials);
    EXPECT_EQ(sphere.shapeDescriptor().materialIndex, 0);
    // The position goes into the actor's pose alone; repeating it in the shape's local pose would
    // move the sphere twice as far.
    EXPECT_EQ(sphere.shapeDescriptor().localPose.t, NxVec3(0, 0, 0));
    const Zq::ZqVector<float> p = sphere.getGlobalPosition();
    EXPECT_FLOAT_EQ(p.x(), 1.0f);
    EXPECT_FLOAT_EQ(p.y(), 2.0f);
    EXPECT_FLOAT_EQ(p.z(), 3.0f);
}

TEST(PhysxBody, ABulletSceneGivesNoBodyAndNothingToDraw)
{
    auto bullet = makeScene();
    auto scene = makePhysxScene();
    RecordingSink sink;
    scene->setDrawSink(&sink);
    ZqPhysxSphereActor sphere;
    // The scene belongs to the other engine, so create has to stop before it keeps the scene or
    // records a shape.
    sphere.create(recordFor(bullet.get(), 1.0f), 1.0f);
    EXPECT_EQ(sphere.physxScene(), nullptr);
    EXPECT_EQ(sphere.nativeHandle(), nullptr);
    EXPECT_EQ(sphere.actorDescriptor().shapes.size(), 0u);
    sphere.draw();
    sphere.release();
    EXPECT_EQ(sphere.engineId(), 1);

    // A body in the PhysX scene sets up its shape's frame and size.
    ZqPhysxBoxActor box;
    box.create(recordFor(scene.get(), 1.0f), Zq::ZqVector<float>(1, 2, 3));
    box.setGlobalPose(translation(4, 5, 6));
    box.draw();
    // Exactly four calls also proves that the sphere's draw above sent nothing to this sink.
    ASSERT_EQ(sink.calls.size(), 4u);
    EXPECT_EQ(sink.calls[0], "push");
    // The matrix goes out row by row with the translation in the last row, which is the layout
    // OpenGL reads as column-major.
    EXPECT_EQ(sink.calls[1], "multMatrix 1 0 0 0 0 1 0 0 0 0 1 0 4 5 6 1");
    // The scale is the half extents as given, not the full size of the box.
    EXPECT_EQ(sink.calls[2], "scale 1 2 3");
    EXPECT_EQ(sink.calls[3], "pop");
}

TEST(PhysxBody, BodiesOfAReleasedSceneAreNotDriven)
{
    auto scene = makePhysxScene();
    ZqPhysxBoxActor box;
    box.create(recordFor(scene.get(), 1.0f), Zq::ZqVector<float>(1, 1, 1));
    scene->release();
    // Releasing the scene destroyed the engine actor, so the body must notice this and not follow
    // its old pointer, neither here nor in its own release below.
    box.setGlobalPose(translation(1, 1, 1));
    EXPECT_EQ(box.nativeHandle(), nullptr);
    box.release();
    scene->initialize();  // a new engine scene: the old actor is not in it
    EXPECT_EQ(box.nativeHandle(), nullptr);
}

}  // namespace
