// A particle binding bound again at every evaluation reads only what it is handed this time: no
// particle, velocity or event count of an earlier evaluation survives a shorter array or a handle
// without data.
#include "DebrisFixture.h"

#include "debris/ZqParticle.h"

#include <maya/MDoubleArray.h>

namespace {

class ParticleRebind : public DebrisScene {
protected:
    void SetUp() override
    {
        DebrisScene::SetUp();
        ok("createNode DebrisSolver -n store");
    }
    void bindTo(const MVectorArray& positions, const MVectorArray& velocities, const MDoubleArray& events)
    {
        setVectors("store.ParticlePos", positions);
        setVectors("store.ParticleVel", velocities);
        setDoubles("store.ParticleEvent", events);
        particles.bind("", handleOf("store.ParticlePos"), handleOf("store.ParticleVel"),
                       handleOf("store.ParticleEvent"));
    }
    ZqParticle particles;
};

TEST_F(ParticleRebind, EachBindReadsOnlyTheArraysItIsHanded)
{
    MVectorArray p, v;
    MDoubleArray e;
    for (int i = 0; i < 5; ++i) {
        p.append(MVector(i, 2.0 * i, 3.0));
        v.append(MVector(1.0, i, 0.5));
        e.append(i + 1.0);
    }
    bindTo(p, v, e);
    ASSERT_EQ(particles.particleCount(), 5u);
    EXPECT_EQ(particles.copyDataVectorAt(4), MVector(4, 8, 3));
    EXPECT_EQ(particles.copyVectorAt(3), MVector(1, 3, 0.5));
    EXPECT_EQ(particles.eventCountAt(2), 3.0);

    // Fewer particles, other values: the new ones only.
    MVectorArray p2, v2;
    MDoubleArray e2;
    p2.append(MVector(-1, -1, -1));
    p2.append(MVector(7, 7, 7));
    v2.append(MVector(9, 9, 9));
    e2.append(4.0);
    bindTo(p2, v2, e2);
    ASSERT_EQ(particles.particleCount(), 2u);
    EXPECT_EQ(particles.copyDataVectorAt(0), MVector(-1, -1, -1));
    EXPECT_EQ(particles.copyDataVectorAt(1), MVector(7, 7, 7));
    EXPECT_EQ(particles.copyVectorAt(0), MVector(9, 9, 9));
    EXPECT_EQ(particles.copyVectorAt(1), MVector()) << "no velocity handed for the second particle";
    EXPECT_EQ(particles.eventCountAt(0), 4.0);
    EXPECT_EQ(particles.eventCountAt(1), 0.0) << "no event count handed for the second particle";

    // Handles without data read as no particles at all.
    particles.bind("", MDataHandle(), MDataHandle(), MDataHandle());
    EXPECT_EQ(particles.particleCount(), 0u);
    EXPECT_EQ(particles.copyVectorAt(0), MVector());
    EXPECT_EQ(particles.eventCountAt(0), 0.0);
}

} // namespace
