// The emitter protocol: a plug-in emitter feeding a particle shape's newParticles[k].
#include "DynamicsTestSupport.h"

#include "dg/Registry.h"

#include <maya/MArrayDataBuilder.h>
#include <maya/MArrayDataHandle.h>
#include <maya/MDataBlock.h>
#include <maya/MFnArrayAttrsData.h>
#include <maya/MFnNumericAttribute.h>
#include <maya/MPxEmitterNode.h>
#include "core/kxArrayAccess.h"

namespace {

// What the shape told the emitter on its last request.
struct Seen {
    // The defaults differ from what a normal request reports, so a value that was never written
    // fails its check.
    double currentTime = -1, startTime = -1, deltaTime = -1, inherit = -1;
    int seed = -1;
    bool full = true;
    int requests = 0;
};
// A global, because the graph creates the emitter through creator() and the test has no pointer to
// it.
Seen seen;

// Emits two particles per step on output[k]; "broken" makes its velocity array one short.
class TestEmitter : public MPxEmitterNode {
public:
    static void* creator() { return new TestEmitter(); }
    static MStatus initialize()
    {
        MFnNumericAttribute fn;
        broken = fn.create("broken", "brk", MFnNumericData::kBoolean, 0);
        addAttribute(broken);
        // Makes a change of "broken" dirty the output, so that the next pull emits again.
        return attributeAffects(broken, mOutput);
    }
    MStatus compute(const MPlug& plug, MDataBlock& block) override
    {
        // Only single elements are computed; a request for the output array as a whole is refused.
        if (plug.attribute() != mOutput || !plug.isElement())
            return MS::kUnknownParameter;
        const unsigned k = plug.logicalIndex();
        // Reads the element of a per-output input that has the same logical index as the requested
        // output: output[2] goes with startTime[2], seed[2] and so on. The current time is one
        // value for the whole node.
        auto element = [&](const MObject& a) { return block.inputValue(MPlug(thisMObject(), a).elementByLogicalIndex(k)); };
        seen.currentTime = block.inputValue(mCurrentTime).asTime().as(MTime::kSeconds);
        seen.startTime = element(mStartTime).asTime().as(MTime::kSeconds);
        seen.deltaTime = element(mDeltaTime).asTime().as(MTime::kSeconds);
        seen.seed = element(mSeed).asInt();
        seen.full = element(mIsFull).asBool();
        seen.inherit = element(mInheritFactor).asDouble();
        ++seen.requests;

        MArrayDataHandle out = block.outputArrayValue(mOutput);
        MArrayDataBuilder builder = out.builder();
        MDataHandle h = builder.addElement(k);
        MFnArrayAttrsData fn;
        MObject data = fn.create();
        // At the start frame current and start time are equal, so nothing is emitted and the data
        // stays empty. A full shape has the same effect.
        if (!seen.full && seen.currentTime > seen.startTime && seen.deltaTime > 0) {
            MVectorArray& pos = fn.vectorArray("position");
            MVectorArray& vel = fn.vectorArray("velocity");
            MVectorArray& rgb = fn.vectorArray("rgbPP");
            MDoubleArray& opacity = fn.doubleArray("opacityPP");
            // The shape has to pass over this array quietly; the first test ends by checking that
            // no message was reported.
            MDoubleArray& area = fn.doubleArray("surfaceArea"); // the shape has no such attribute
            for (int i = 0; i < 2; ++i) {
                // Entry i of each array describes the same particle. The y coordinate carries the
                // emission time, which lets a test see in which step a particle was born.
                pos.append(MVector(10.0 + i, seen.currentTime, 0));
                vel.append(MVector(0, 0, 0));
                rgb.append(MVector(i, 0.5, 1));
                opacity.append(0.25 * (i + 1));
                area.append(3.0);
            }
            if (block.inputValue(broken).asBool())
                vel.remove(1);
        }
        // The data is stored even when it holds no arrays, so the request still ends with a clean
        // output.
        h.set(data);
        out.set(builder);
        block.setClean(plug);
        return MS::kSuccess;
    }
    static MObject broken;
};
MObject TestEmitter::broken;

class Emitter : public DynamicsTest {
protected:
    void SetUp() override
    {
        // The base class goes first because it empties the scene that the nodes below are created
        // in.
        DynamicsTest::SetUp();
        auto& reg = kx::dg::Registry::instance();
        // Looked up first so that the type is not registered again when an earlier test in the
        // same process has done it.
        if (!reg.findType("testEmitter")) {
            ASSERT_TRUE(reg.registerNodeType("testEmitter", 0x7e57e1, &TestEmitter::creator, &TestEmitter::initialize,
                                             MPxNode::kEmitterNode, "dynamicsTests"));
        }
        seen = Seen();
        shape = makeParticles(vecs({MVector(0, 0, 0)}));
        addPerParticle(shape, "rgbPP", MFnData::kVectorArray);
        addPerParticle(shape, "opacityPP");
        graph().createNode("testEmitter", "emitter1");
        connect("time1.outTime", "emitter1.currentTime");
        // The indices differ on the two sides: the shape's settings for newParticles[0], such as
        // seed[0], must reach element 2 of the emitter's inputs.
        connect("emitter1.output[2]", "particleShape1.newParticles[0]");
        plug("particleShape1.seed[0]").setValue(7);
        plug("particleShape1.inheritFactor").setValue(0.5);
    }
    MObject shape;
};

TEST_F(Emitter, ShapeTellsTheEmitterAboutItselfAndAppendsItsArrays)
{
    frame(1);
    EXPECT_EQ(seen.requests, 1);
    EXPECT_DOUBLE_EQ(seen.currentTime, seen.startTime) << "the emission start";
    EXPECT_EQ(vectors("particleShape1.position").length(), 1u);

    frame(2);
    EXPECT_DOUBLE_EQ(seen.startTime, 1.0 / 24.0);
    EXPECT_DOUBLE_EQ(seen.currentTime, 2.0 / 24.0);
    EXPECT_DOUBLE_EQ(seen.deltaTime, 1.0 / 24.0);
    EXPECT_EQ(seen.seed, 7);
    EXPECT_FALSE(seen.full);
    EXPECT_DOUBLE_EQ(seen.inherit, 0.5);
    const MVectorArray p = vectors("particleShape1.position");
    // One starting particle plus two emitted. New ones are appended, so the original keeps index
    // 0.
    ASSERT_EQ(p.length(), 3u);
    EXPECT_EQ(p[1], MVector(10, 2.0 / 24.0, 0));
    EXPECT_EQ(p[2], MVector(11, 2.0 / 24.0, 0));
    const MVectorArray rgb = vectors("particleShape1.rgbPP");
    ASSERT_EQ(rgb.length(), 3u);
    // The starting particle was given no colour or opacity and reads as zero, while the emitted
    // ones carry the emitter's values.
    EXPECT_EQ(rgb[0], MVector(0, 0, 0));
    EXPECT_EQ(rgb[2], MVector(1, 0.5, 1));
    EXPECT_EQ(doubles("particleShape1.opacityPP"), dbls({0.0, 0.25, 0.5}));
    EXPECT_EQ(doubles("particleShape1.particleId"), dbls({0, 1, 2}));

    frame(3);
    EXPECT_EQ(vectors("particleShape1.position").length(), 5u);
    EXPECT_TRUE(messages().empty()) << messages();
}

TEST_F(Emitter, FullShapesAndMismatchedArraysAddNothing)
{
    plug("emitter1.broken").setValue(true);
    frame(1);
    frame(2);
    // The whole batch is dropped, not just the particle without a velocity, so the count stays at
    // 1.
    EXPECT_EQ(vectors("particleShape1.position").length(), 1u);
    EXPECT_NE(messages().find("\"velocity\" holds 1 values for 2 particles"), std::string::npos) << messages();

    plug("emitter1.broken").setValue(false);
    // With one particle alive and room for two, the shape is not yet full at frame 3. The emitter
    // offers two and one is taken; at frame 4 the shape reports itself full.
    plug("particleShape1.maxCount").setValue(2);
    frame(3);
    EXPECT_EQ(vectors("particleShape1.position").length(), 2u) << "no more than maxCount";
    frame(4);
    EXPECT_TRUE(seen.full);
    EXPECT_EQ(vectors("particleShape1.position").length(), 2u);
}

} // namespace
