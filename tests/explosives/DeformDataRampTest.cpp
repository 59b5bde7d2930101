// The DeformDataRamp node over a grid given by a stand-in source with the same shape as its
// Input: the idle output, the remap through the ramp, and what makes it recompute.
#include "ExplosiveSceneFixture.h"
#include "support/SampleGridSource.h"

#include <maya/MDoubleArray.h>
#include <maya/MFnDoubleArrayData.h>

namespace {

class DeformDataRamp : public ExplosiveScene {
protected:
    static void SetUpTestSuite()
    {
        ExplosiveScene::SetUpTestSuite();
        kx::dg::Registry& r = kx::dg::Registry::instance();
        if (!r.findType("kxGridSource"))
            r.registerNodeType("kxGridSource", 0x7f0a01, &KxSampleGrid::creator, &KxSampleGrid::initialize,
                               MPxNode::kDependNode, "kxTests");
    }
    void SetUp() override
    {
        ExplosiveScene::SetUp();
        ok("createNode DeformDataRamp -n remap");
    }
    MDoubleArray outputSamples()
    {
        MFnDoubleArrayData fn(value("remap.OutSampleData"));
        return fn.array();
    }
    void linearKeys()
    {
        ok("setAttr remap.Map[0].Map_Position 0");
        ok("setAttr remap.Map[0].Map_FloatValue 0");
        ok("setAttr remap.Map[0].Map_interp 1");
        ok("setAttr remap.Map[1].Map_Position 1");
        ok("setAttr remap.Map[1].Map_FloatValue 1");
        ok("setAttr remap.Map[1].Map_interp 1");
    }
    void feed(double max)
    {
        ok("createNode kxGridSource -n grid1");
        ok("setAttr grid1.sizeU 3");
        ok("setAttr grid1.sizeV 1");
        ok("setAttr grid1.max " + std::to_string(max));
        ok("setAttr grid1.samples -type doubleArray 3 1 3 -1");
        ok("connectAttr grid1.grid remap.Input");
    }
};

TEST_F(DeformDataRamp, UnconnectedItPublishesZerosAndGainsADefaultKey)
{
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(plug("remap.OutSampleSizeU").asInt(), 0);
    const std::string printed = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(printed, "DeformDataMofifier -- START \nEXIT EARLY \n");
    EXPECT_EQ(plug("remap.OutSampleMax").asDouble(), 0.0);
    EXPECT_EQ(outputSamples().length(), 0u);
    ASSERT_EQ(plug("remap.Map").numElements(), 1u);
    EXPECT_EQ(plug("remap.Map[0].Map_interp").asInt(), 0);
}

TEST_F(DeformDataRamp, SamplesAreRemappedByTheirShareOfTheLargest)
{
    linearKeys();
    feed(2.0);
    ::testing::internal::CaptureStdout();
    const MDoubleArray out = outputSamples();
    const std::string printed = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(printed, "DeformDataMofifier -- START \n0DeformDataMofifier -- END \n");
    ASSERT_EQ(out.length(), 3u);
    EXPECT_DOUBLE_EQ(out[0], 0.5);
    EXPECT_DOUBLE_EQ(out[1], 1.0);
    EXPECT_DOUBLE_EQ(out[2], 0.0);
    EXPECT_EQ(plug("remap.OutSampleSizeU").asInt(), 3);
    EXPECT_EQ(plug("remap.OutSampleMax").asDouble(), 2.0);
}

TEST_F(DeformDataRamp, TheBiasRecomputesTheOutput)
{
    linearKeys();
    ok("setAttr remap.Map[2].Map_Position 0.5");
    ok("setAttr remap.Map[2].Map_FloatValue 0.5");
    ok("setAttr remap.Map[2].Map_interp 1");
    feed(2.0);
    EXPECT_DOUBLE_EQ(outputSamples()[0], 0.5);
    // A bias of 0.5 raises the key positions to the power -log2(0.75): the middle key moves
    // from 0.5 to 0.75, so a sample at half the largest maps to a third.
    ok("setAttr remap.MapInputBias 0.5");
    EXPECT_NEAR(outputSamples()[0], 1.0 / 3.0, 1e-6);
}

} // namespace
