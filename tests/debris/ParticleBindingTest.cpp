// The particle binding: damped spring forces between bound particles, and particle creation
// through MEL "emit" into a real particle shape.
#include "DebrisFixture.h"

#include "debris/ZqParticle.h"

#include <maya/MDoubleArray.h>

namespace {

class ParticleBinding : public DebrisScene {
protected:
    // Binds `particles` to positions and velocities held on an unconnected solver's inputs.
    void bindTo(ZqParticle& particles, const MVectorArray& positions, const MVectorArray& velocities)
    {
        if (!storeMade) {
            ok("createNode DebrisSolver -n store");
            storeMade = true;
        }
        setVectors("store.ParticlePos", positions);
        setVectors("store.ParticleVel", velocities);
        setDoubles("store.ParticleEvent", MDoubleArray(positions.length(), 0.0));
        particles.bind("", handleOf("store.ParticlePos"), handleOf("store.ParticleVel"),
                       handleOf("store.ParticleEvent"));
    }
    bool storeMade = false;
};

MVectorArray vecs(std::initializer_list<MVector> list)
{
    MVectorArray a;
    for (const MVector& v : list)
        a.append(v);
    return a;
}

struct Spring {
    int i, j;
    double rest;
};

struct SpringCase {
    const char* name;
    MVectorArray positions, velocities;
    std::vector<Spring> springs;
    MVectorArray expected;
};

TEST_F(ParticleBinding, SpringForcesFollowStretchAndDampingAndAddUpPerParticle)
{
    const MVector zero;
    const std::vector<SpringCase> cases = {
        {"no springs: one zero force per bound particle", vecs({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}),
         vecs({zero, zero, zero}), {}, vecs({zero, zero, zero})},
        {"stretched spring pulls its ends together", vecs({{0, 0, 0}, {2, 0, 0}}), vecs({zero, zero}),
         {{0, 1, 1.0}}, vecs({{100, 0, 0}, {-100, 0, 0}})},
        {"compressed spring pushes its ends apart", vecs({{0, 0, 0}, {0.5, 0, 0}}), vecs({zero, zero}),
         {{0, 1, 1.0}}, vecs({{-50, 0, 0}, {50, 0, 0}})},
        {"damping opposes separation", vecs({{0, 0, 0}, {2, 0, 0}}), vecs({{-1, 0, 0}, {1, 0, 0}}),
         {{0, 1, 2.0}}, vecs({{10, 0, 0}, {-10, 0, 0}})},
        {"at rest length with equal velocities: no force", vecs({{0, 0, 0}, {0, 3, 0}}),
         vecs({{4, 5, 6}, {4, 5, 6}}), {{0, 1, 3.0}}, vecs({zero, zero})},
        {"coincident particles: no force and nothing divides by zero", vecs({{1, 1, 1}, {1, 1, 1}}),
         vecs({{0, 1, 0}, zero}), {{0, 1, 1.0}}, vecs({zero, zero})},
        {"springs sharing a particle add up", vecs({{0, 0, 0}, {2, 0, 0}, {0, 3, 0}}), vecs({zero, zero, zero}),
         {{0, 1, 1.0}, {0, 2, 1.0}}, vecs({{100, 200, 0}, {-100, 0, 0}, {0, -200, 0}})},
        {"fewer particles than springs: every force zero", vecs({{0, 0, 0}, {5, 0, 0}}), vecs({zero, zero}),
         {{0, 1, 1.0}, {0, 1, 1.0}, {0, 1, 1.0}}, vecs({zero, zero})},
        {"a spring to a particle not bound yet is skipped", vecs({{0, 0, 0}, {2, 0, 0}, {9, 9, 9}}),
         vecs({zero, zero, zero}), {{0, 1, 1.0}, {1, 7, 1.0}}, vecs({{100, 0, 0}, {-100, 0, 0}, zero})},
    };
    for (const SpringCase& c : cases) {
        ZqParticle particles;
        bindTo(particles, c.positions, c.velocities);
        for (const Spring& s : c.springs) {
            // The rest length is the distance of the two positions given.
            particles.addSpring(s.i, MVector(0, 0, 0), MVector(), s.j, MVector(s.rest, 0, 0), MVector());
        }
        particles.computeSpringForces(100.0, 5.0);
        ASSERT_EQ(particles.forces.length(), c.expected.length()) << c.name;
        for (unsigned k = 0; k < c.expected.length(); ++k) {
            const MVector& f = particles.forces[k];
            EXPECT_TRUE(f.isEquivalent(c.expected[k], 1e-9)) << c.name << ": particle " << k << " got " << f.x
                                                              << " " << f.y << " " << f.z;
        }
    }
}

TEST_F(ParticleBinding, ClearSpringsForgetsSpringsAndForces)
{
    ZqParticle particles;
    bindTo(particles, vecs({{0, 0, 0}, {3, 0, 0}}), vecs({{}, {}}));
    particles.addSpring(0, MVector(0, 0, 0), MVector(), 1, MVector(0, 4, 0), MVector());
    EXPECT_DOUBLE_EQ(particles.restLengths[0], 4.0);
    particles.computeSpringForces(1.0, 0.0);
    particles.clearSprings();
    EXPECT_EQ(particles.springFirst.length(), 0u);
    EXPECT_EQ(particles.springSecond.length(), 0u);
    EXPECT_EQ(particles.restLengths.length(), 0u);
    EXPECT_EQ(particles.forces.length(), 0u);
}

TEST_F(ParticleBinding, EmitReturnsTheBoundCountAndTheShapeTakesTheParticleAtItsNextStep)
{
    makeParticleShape();
    frame(1);
    MVectorArray bound;
    for (int i = 0; i < 40; ++i)
        bound.append(MVector(i, 0, 0));
    ZqParticle particles;
    bindTo(particles, bound, MVectorArray(40, MVector()));
    particles.objectName = "|debris|debrisShape";
    const MPoint at(1.0 / 3.0, -2.5, 1e-7);
    const MVector velocity(0.1, 1e5, -3.0);
    EXPECT_EQ(particles.emitParticle(at, velocity, 1, 17), 40u);
    EXPECT_EQ(plug("debrisShape.count").asInt(), 0) << "nothing arrives before the shape steps";
    frame(2);
    ASSERT_EQ(plug("debrisShape.count").asInt(), 1) << errors;
    // The numbers go through MEL text and come back exactly; the step then moves the particle
    // by its velocity over one frame.
    const MVectorArray p = vectors("debrisShape.position");
    EXPECT_DOUBLE_EQ(p[0].x, at.x + velocity.x / 24.0);
    EXPECT_DOUBLE_EQ(p[0].z, at.z + velocity.z / 24.0);
    EXPECT_TRUE(vectors("debrisShape.velocity")[0].isEquivalent(velocity, 0.0));
    MObject data;
    plug("debrisShape.debrisType").getValue(data);
    EXPECT_EQ(kx::objectAs<kx::dg::DoubleArrayData>(data)->array[0], 1.0);
    plug("debrisShape.rigidID").getValue(data);
    EXPECT_EQ(kx::objectAs<kx::dg::DoubleArrayData>(data)->array[0], 17.0);
}

TEST_F(ParticleBinding, EmitWithoutAShapeRunsNoMel)
{
    ZqParticle particles;
    EXPECT_EQ(particles.emitParticle(MPoint(), MVector(), 0, -1), 0u);
    EXPECT_TRUE(errors.empty()) << errors;
}

} // namespace
