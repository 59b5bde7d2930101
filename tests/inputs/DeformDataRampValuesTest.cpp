// DeformDataRamp given numbers it cannot use, in the grid it remaps (the largest sample and the
// sample steps arrive over its Input connection) and in its own ramp: each is refused once,
// naming the node and the attribute (the ramp key by its element), the output stays that of the
// last good value, and nothing that is not a number reaches OutSampleData or the Output steps.
#include "support/PluginSceneTest.h"
#include "support/SampleGridSource.h"

#include <maya/MDoubleArray.h>
#include <maya/MFnDoubleArrayData.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

namespace {

std::string text(double v)
{
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.10g", v);
    return buffer;
}

class DeformDataRampValues : public PluginSceneTest {
protected:
    static void SetUpTestSuite()
    {
        PluginSceneTest::SetUpTestSuite();
        kx::dg::Registry& r = kx::dg::Registry::instance();
        if (!r.findType("kxSampleGrid"))
            r.registerNodeType("kxSampleGrid", 0x7f0b31, &KxSampleGrid::creator, &KxSampleGrid::initialize,
                               MPxNode::kDependNode, "kxTests");
    }
    // What the ramp node publishes, every number in one list.
    static std::vector<double> outputs()
    {
        std::vector<double> n;
        const MDoubleArray samples = MFnDoubleArrayData(value("remap.OutSampleData")).array();
        for (unsigned i = 0; i < samples.length(); ++i)
            n.push_back(samples[i]);
        for (const char* out : {"remap.OutSampleStepU", "remap.OutSampleStepV", "remap.OutSampleMax"})
            n.push_back(plug(out).asDouble());
        return n;
    }
    static std::size_t occurrences(const std::string& text, const std::string& part)
    {
        std::size_t n = 0;
        for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
            ++n;
        return n;
    }
};

TEST_F(DeformDataRampValues, AreRefusedOnceAndTheLastGoodOutputStays)
{
    ok("createNode DeformDataRamp -n remap");
    ok("setAttr remap.Map[0].Map_Position 0");
    ok("setAttr remap.Map[0].Map_FloatValue 0");
    ok("setAttr remap.Map[0].Map_interp 1");
    ok("setAttr remap.Map[1].Map_Position 1");
    ok("setAttr remap.Map[1].Map_FloatValue 1");
    ok("setAttr remap.Map[1].Map_interp 1");
    ok("createNode kxSampleGrid -n grid1");
    ok("setAttr grid1.sizeU 3");
    ok("setAttr grid1.sizeV 1");
    ok("setAttr grid1.stepU 0.5");
    ok("setAttr grid1.stepV 0.25");
    ok("setAttr grid1.max 2");
    ok("setAttr grid1.samples -type doubleArray 3 1 3 -1");
    ok("connectAttr grid1.grid remap.Input");
    const std::vector<double> before = outputs();
    ASSERT_EQ(before.size(), 6u);

    struct Row {
        const char* plug; // where the value is set
        const char* named; // the attribute as the refusal names it
    };
    const Row rows[] = {
        {"grid1.max", "InSampleMax"},
        {"grid1.stepU", "InSampleStepU"},
        {"grid1.stepV", "InSampleStepV"},
        {"remap.Map[1].Map_FloatValue", "Map_FloatValue[1]"},
        {"remap.MapInputBias", "MapInputBias"},
    };
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    for (const Row& row : rows) {
        MPlug p = plug(row.plug);
        ASSERT_FALSE(p.isNull()) << row.plug;
        const double good = p.asDouble();
        for (double bad : {nan, inf, -inf}) {
            SCOPED_TRACE(std::string(row.plug) + " " + text(bad));
            p.setValue(bad);
            warnings.clear();
            std::vector<std::vector<double>> after;
            for (int pull = 0; pull < 3; ++pull) {
                // Each pull a new evaluation: the sizes change back and forth around it.
                ok("setAttr grid1.sizeV " + std::to_string(1 + pull % 2));
                ok("setAttr grid1.sizeV 1");
                after.push_back(outputs());
            }
            for (const std::vector<double>& a : after) {
                for (double x : a)
                    ASSERT_TRUE(std::isfinite(x)) << "an output holds " << x;
                EXPECT_EQ(a, before) << "the outputs of the last good value";
            }
            EXPECT_EQ(occurrences(warnings, std::string("DeformDataRamp remap: ") + row.named + " " + text(bad) +
                                                " refused"),
                      1u)
                << warnings;
            p.setValue(good);
        }
    }
    EXPECT_EQ(outputs(), before) << "the good values back give the outputs back";
}

} // namespace
