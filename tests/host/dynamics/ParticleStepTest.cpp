// The particle shape's time stepping: integration, forces by index, resets and emission order.
#include "DynamicsTestSupport.h"
#include "core/kxArrayAccess.h"

#include "dag/Hierarchy.h"
#include "dynamics/ParticleShape.h"

using kx::dynamics::ParticleBatch;
using kx::dynamics::ParticleChannel;
using kx::dynamics::ParticleShape;

namespace {

// Semi-implicit Euler from rest under a constant acceleration a for n steps of dt.
double eulerDrop(double a, double dt, int n)
{
    double v = 0.0, p = 0.0;
    for (int i = 0; i < n; ++i) {
        // The order matters: moving with the new velocity sums 1 + 2 + ... + n steps, while moving
        // first would sum 0 to n - 1, which for 24 steps is 276 instead of 300.
        v += a * dt;
        p += v * dt;
    }
    return p;
}

class ParticleStep : public DynamicsTest {};

TEST_F(ParticleStep, GravityFieldMatchesSemiImplicitEuler)
{
    makeParticles(vecs({MVector(1, 10, 0), MVector(-2, 0, 3)}));
    graph().createNode("gravityField", "gravity1");
    // Closes the loop by index: the shape publishes fieldData, the field answers on the
    // outputForce element of the same index, and the shape takes that in on inputForce.
    connect("particleShape1.fieldData", "gravity1.inputData[0]");
    connect("gravity1.outputForce[0]", "particleShape1.inputForce[0]");
    for (int f = 1; f <= 25; ++f)
        frame(f);
    const MVectorArray p = vectors("particleShape1.position");
    ASSERT_EQ(p.length(), 2u);
    const double drop = eulerDrop(-9.8, 1.0 / 24.0, 24);
    // Checks the helper itself against the closed form, 1 + 2 + ... + 24 = 300 steps of 9.8 /
    // 24^2, before the shape is held to it.
    EXPECT_NEAR(drop, -9.8 * 300.0 / 576.0, 1e-12);
    EXPECT_NEAR(p[0].y, 10.0 + drop, 1e-9);
    EXPECT_NEAR(p[0].x, 1.0, 1e-12);
    EXPECT_NEAR(p[1].y, drop, 1e-9);
    // 24 steps of 1/24 s make one second, so the speed equals the acceleration and the age is 1.
    EXPECT_NEAR(vectors("particleShape1.velocity")[0].y, -9.8, 1e-9);
    EXPECT_NEAR(doubles("particleShape1.age")[0], 1.0, 1e-9);
    EXPECT_TRUE(messages().empty()) << messages();
}

TEST_F(ParticleStep, InputForceMovesEachParticleByItsOwnForce)
{
    makeParticles(vecs({MVector(0, 0, 0), MVector(0, 0, 0), MVector(0, 0, 0)}));
    setDoubles("particleShape1.mass0", dbls({1.0, 2.0, 0.5}));
    const MVectorArray forces = vecs({MVector(24, 0, 0), MVector(0, 48, 0), MVector(0, 0, -12)});
    setVectors("particleShape1.inputForce[0]", forces);
    // Elements 1 and 2 are left out, so the shape must go by the elements that exist and not by a
    // run from 0.
    setVectors("particleShape1.inputForce[3]", forces); // every element adds
    frame(1);
    frame(2);
    const MVectorArray p = vectors("particleShape1.position");
    ASSERT_EQ(p.length(), 3u);
    const double dt = 1.0 / 24.0;
    const double mass[3] = {1.0, 2.0, 0.5};
    for (unsigned i = 0; i < 3; ++i) {
        // Both elements hold the same list, hence the factor 2. For the first particle the speed
        // is 24 * 2 / 24 / 1 = 2, and one step moves it by 2 / 24 = 1/12.
        const MVector expected = forces[i] * 2.0 * (dt / mass[i]) * dt;
        EXPECT_NEAR((p[i] - expected).length(), 0.0, 1e-12) << i;
    }
}

TEST_F(ParticleStep, BackToTheStartRestoresTheInitialState)
{
    const MVectorArray start = vecs({MVector(0, 5, 0)});
    makeParticles(start);
    setVectors("particleShape1.velocity0", vecs({MVector(1, 0, 0)}));
    setVectors("particleShape1.inputForce[0]", vecs({MVector(0, -1, 0)}));
    auto* shape = ParticleShape::fromObject(graph().findNode("particleShape1"));
    ASSERT_NE(shape, nullptr);
    for (int f = 1; f <= 10; ++f)
        frame(f);
    ParticleBatch b;
    // The batch carries a position and no other arrays. It adds a second particle late in the run,
    // so that the reset has something to discard.
    b.positions.append(MVector(7, 7, 7));
    shape->queueEmit(b);
    frame(11);
    ASSERT_EQ(vectors("particleShape1.position").length(), 2u);

    // Returning to frame 1 is all it takes to reset: the emitted particle goes and the velocity
    // comes from velocity0 again.
    frame(1);
    const MVectorArray p = vectors("particleShape1.position");
    ASSERT_EQ(p.length(), 1u);
    // Compared exactly, since the start is restored from the initial values and not reached by
    // integrating backwards.
    EXPECT_EQ(p[0], start[0]);
    EXPECT_EQ(vectors("particleShape1.velocity")[0], MVector(1, 0, 0));
    EXPECT_EQ(doubles("particleShape1.particleId"), dbls({0.0}));
    EXPECT_EQ(doubles("particleShape1.age")[0], 0.0);
    EXPECT_EQ(plug("particleShape1.count").asInt(), 1);

    // The run repeats exactly.
    for (int f = 2; f <= 10; ++f)
        frame(f);
    const MVectorArray again = vectors("particleShape1.position");
    frame(1);
    for (int f = 2; f <= 10; ++f)
        frame(f);
    // Both runs start from a return to frame 1 and are compared at frame 10 without tolerance, so
    // anything carried over the reset would show.
    EXPECT_EQ(vectors("particleShape1.position")[0], again[0]);
}

TEST_F(ParticleStep, EmittedParticlesArriveOneEvaluationLateAtTheEnd)
{
    const MObject shapeNode = makeParticles(vecs({MVector(0, 0, 0)}));
    // makeParticles returns the shape, so its parent is looked up to hand fromObject a transform.
    auto* shape = ParticleShape::fromObject(kx::dag::Hierarchy::instance().parents(shapeNode).at(0));
    ASSERT_NE(shape, nullptr) << "the transform leads to its shape";
    frame(1);
    ParticleBatch b;
    b.positions.append(MVector(1, 2, 3));
    b.positions.append(MVector(4, 5, 6));
    ParticleChannel vel;
    vel.isVector = true;
    // One value per position, in the same order: the first particle moves and the second stays at
    // rest.
    vel.vectors.append(MVector(24, 0, 0));
    vel.vectors.append(MVector(0, 0, 0));
    b.arrays.emplace_back("velocity", vel);
    shape->queueEmit(b);
    // Reading a plug does not take in the queue; only the next time step does.
    EXPECT_EQ(vectors("particleShape1.position").length(), 1u) << "nothing until the next step";
    frame(2);
    const MVectorArray p = vectors("particleShape1.position");
    ASSERT_EQ(p.length(), 3u);
    EXPECT_EQ(p[0], MVector(0, 0, 0));
    // 24 units a second for 1/24 s takes x from 1 to 2.
    EXPECT_NEAR((p[1] - MVector(2, 2, 3)).length(), 0.0, 1e-12) << "moved by its velocity in the step it arrived";
    EXPECT_EQ(p[2], MVector(4, 5, 6));
    // New ids carry on from the one already present, in the order of the batch.
    EXPECT_EQ(doubles("particleShape1.particleId"), dbls({0, 1, 2}));
}

TEST_F(ParticleStep, BadMassAndForceLengthsWarnWithoutHarm)
{
    makeParticles(vecs({MVector(0, 0, 0), MVector(0, 0, 0)}));
    // Three masses for two particles, and neither of the first two can divide a force.
    setDoubles("particleShape1.mass0", dbls({0.0, -1.0, 3.0}));
    setVectors("particleShape1.inputForce[0]",
               vecs({MVector(1, 0, 0), MVector(1, 0, 0), MVector(1, 0, 0)}));
    frame(1);
    // The length of mass0 is reported at the start frame, when the initial state is taken. The
    // forces and the bad masses are looked for after frame 2, the first real step.
    EXPECT_NE(messages().find("mass0 holds 3 values for 2 particles"), std::string::npos) << messages();
    frame(2);
    EXPECT_NE(messages().find("zero or negative mass"), std::string::npos) << messages();
    EXPECT_NE(messages().find("holds 3 forces for 2 particles"), std::string::npos) << messages();
    const MVectorArray p = vectors("particleShape1.position");
    ASSERT_EQ(p.length(), 2u);
    // A particle with such a mass stays where it is; dividing by 0 would lose it, and dividing by
    // -1 would send it against the force.
    EXPECT_EQ(p[0], MVector(0, 0, 0));
    EXPECT_EQ(p[1], MVector(0, 0, 0));

    // A per-particle attribute given the wrong number of values is fitted to the particles.
    addPerParticle(graph().findNode("particleShape1"), "debrisType");
    setDoubles("particleShape1.debrisType", dbls({4, 5, 6}));
    // The wrong length is noticed when the shape steps, so a frame has to pass before the warning
    // and the fitted array can be read.
    frame(3);
    EXPECT_NE(messages().find("\"debrisType\" holds 3 values for 2 particles"), std::string::npos) << messages();
    // The leading values are kept and the surplus 6 is cut.
    EXPECT_EQ(doubles("particleShape1.debrisType"), dbls({4, 5}));
}

} // namespace
