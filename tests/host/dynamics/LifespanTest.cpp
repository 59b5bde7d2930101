// Particle lifespans: the default lives forever; a constant, random-range or per-particle
// lifespan removes the particles older than it at the end of a step, and the survivors keep
// their order and their per-particle values.
#include "DynamicsTestSupport.h"

namespace {

class Lifespan : public DynamicsTest {};

TEST_F(Lifespan, ParticlesLiveForeverByDefault)
{
    makeParticles(vecs({{0, 0, 0}, {1, 0, 0}}));
    // Runs to 59/24 s after the start, about 2.5 s.
    for (int f = 1; f <= 60; ++f)
        frame(f);
    EXPECT_EQ(plug("particleShape1.count").asInt(), 2);
}

TEST_F(Lifespan, PerParticleLifespansRemoveOnlyTheExpiredAndKeepTheOrder)
{
    const MObject shape = makeParticles(vecs({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}}));
    addPerParticle(shape, "lifespanPP");
    addPerParticle(shape, "tag");
    addPerParticle(shape, "event");
    // Mode 3 takes each particle's lifespan from lifespanPP; the last test uses 1 for a constant
    // and 2 for a random range.
    plug("particleShape1.lifespanMode").setValue(3);
    frame(1);
    // Set once frame 1 has put the four particles in place, so that entry i belongs to particle i.
    setDoubles("particleShape1.lifespanPP", dbls({1.0, 0.05, 1.0, 0.1}));
    setDoubles("particleShape1.tag", dbls({10, 11, 12, 13}));
    // The ages are about 0.042, 0.083 and 0.125 s at frames 2, 3 and 4, to be compared with
    // lifespans of 0.05 and 0.1.
    frame(2); // age 1/24
    EXPECT_EQ(plug("particleShape1.count").asInt(), 4);
    frame(3); // age 2/24: particle 1 is past 0.05
    ASSERT_EQ(plug("particleShape1.count").asInt(), 3);
    frame(4); // age 3/24: particle 3 is past 0.1
    ASSERT_EQ(plug("particleShape1.count").asInt(), 2);
    // The starting x equals the original index, so 0 and 2 identify the survivors; tag and
    // particleId must have been compacted the same way.
    const MVectorArray p = vectors("particleShape1.position");
    EXPECT_EQ(p[0].x, 0.0);
    EXPECT_EQ(p[1].x, 2.0);
    const MDoubleArray tag = doubles("particleShape1.tag");
    ASSERT_EQ(tag.length(), 2u);
    EXPECT_EQ(tag[0], 10.0);
    EXPECT_EQ(tag[1], 12.0);
    const MDoubleArray ids = doubles("particleShape1.particleId");
    EXPECT_EQ(ids[1], 2.0) << "ids stay with their particles";
    EXPECT_EQ(doubles("particleShape1.event").length(), 2u);
}

TEST_F(Lifespan, ConstantAndRandomRangeLifespansAreFixedAtBirthAndReplayAlike)
{
    MVectorArray start;
    for (int i = 0; i < 50; ++i)
        start.append(MVector(i, 0, 0));
    makeParticles(start);
    plug("particleShape1.lifespanMode").setValue(1);
    // At frame 3 the age is 0.083 s, still below 0.1; at frame 4 it is 0.125 s.
    plug("particleShape1.lifespan").setValue(0.1);
    for (int f = 1; f <= 3; ++f)
        frame(f);
    EXPECT_EQ(plug("particleShape1.count").asInt(), 50);
    frame(4);
    EXPECT_EQ(plug("particleShape1.count").asInt(), 0) << "all born together, all gone together";

    plug("particleShape1.lifespanMode").setValue(2);
    plug("particleShape1.lifespan").setValue(0.25);
    // The random value is the full width of the range: 0.25 plus or minus 0.1, so 0.15 to 0.35 s.
    plug("particleShape1.lifespanRandom").setValue(0.2);
    std::vector<int> counts[2];
    for (int run = 0; run < 2; ++run) {
        for (int f = 1; f <= 10; ++f) {
            // Going back to frame 1 starts each run again with all 50 particles.
            frame(f);
            counts[run].push_back(plug("particleShape1.count").asInt());
        }
    }
    EXPECT_EQ(counts[0], counts[1]) << "a replay from the start gives the same lifespans";
    // Index 2 is frame 3, at age 0.083 s; index 9 is frame 10, at 0.375 s; index 5 is frame 6, at
    // 0.208 s, inside the range, so some but not all are gone.
    EXPECT_EQ(counts[0][2], 50) << "none lives less than 0.15 s";
    EXPECT_EQ(counts[0][9], 0) << "none lives more than 0.35 s";
    EXPECT_GT(counts[0][5], 0);
    EXPECT_LT(counts[0][5], 50) << "lifespans spread over the range";
}

} // namespace
