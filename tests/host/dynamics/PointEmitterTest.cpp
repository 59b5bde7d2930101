// Maya's own point emitter: particles at its world position, along its direction, at its rate.
#include "DynamicsTestSupport.h"

#include "host/mel/MelTestSupport.h"
#include "mel/MelHost.h"

namespace {

using kx::mel::MelValue;

class PointEmitter : public DynamicsTest {
protected:
    MelValue ok(const std::string& text)
    {
        auto r = mel.run(text);
        EXPECT_TRUE(r.ok) << text << ": " << r.error;
        return r.value;
    }
    std::vector<double> floats(const std::string& text)
    {
        MelValue v = ok(text);
        std::vector<double> out;
        for (size_t i = 0; i < v.arraySize(); ++i)
            out.push_back(v.element(i).asFloat());
        return out;
    }
    CapturedMel mel;
};

TEST_F(PointEmitter, EmitsAtItsRateFromItsWorldPositionAlongItsDirection)
{
    ok("createNode transform -n rig; setAttr rig.translate 0 2 0");
    ok("createNode pointEmitter -n em -p rig");
    ok("setAttr em.translate 1 0 3; setAttr em.rate 36; setAttr em.speed 2; setAttr em.direction 0 0 5");
    ok("particle -n pt; connectDynamic -em em pt");
    EXPECT_EQ(ok("nodeType em").asString(), "pointEmitter");

    // 36 a second at 24 frames a second: one and a half particles a step, the half carried over.
    const int counts[] = {0, 1, 3, 4};
    for (int frame = 1; frame <= 4; ++frame) {
        ok("currentTime " + std::to_string(frame));
        EXPECT_EQ(ok("getAttr ptShape.count").asInt(), counts[frame - 1]) << "frame " << frame;
    }
    // The newest particle was emitted at the emitter's world position and moved one step along
    // the normalised direction at the emitter's speed.
    const std::vector<double> p = floats("getAttr ptShape.position");
    ASSERT_EQ(p.size(), 12u);
    EXPECT_NEAR(p[9], 1.0, 1e-9);
    EXPECT_NEAR(p[10], 2.0, 1e-9);
    EXPECT_NEAR(p[11], 3.0 + 2.0 / 24.0, 1e-9);
}

TEST_F(PointEmitter, AFullShapeOrANonsenseRateGetsNothing)
{
    ok("createNode pointEmitter -n em; setAttr em.rate 240");
    ok("particle -n pt; setAttr ptShape.maxCount 5; connectDynamic -em em pt");
    for (int frame = 1; frame <= 3; ++frame) ok("currentTime " + std::to_string(frame));
    EXPECT_EQ(ok("getAttr ptShape.count").asInt(), 5);

    ok("currentTime 1; setAttr em.rate -50");
    for (int frame = 2; frame <= 3; ++frame) ok("currentTime " + std::to_string(frame));
    EXPECT_EQ(ok("getAttr ptShape.count").asInt(), 0);
}

} // namespace
