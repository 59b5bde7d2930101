/*
 * Runs animation curves as nodes of the dependency graph, through Maya's function set and plugs.
 * Scene time enters a time curve's input, the curve is evaluated when its output plug is read, and
 * that value can feed the input of a further curve. Keys, time and connections are changed between
 * reads to show that a plug gives the current value. The last test covers calls that must report
 * failure through their status.
 */
#include <maya/MFnAnimCurve.h>
#include <maya/MPlug.h>
#include <maya/MTime.h>

#include "dg/Graph.h"

#include <gtest/gtest.h>

using kx::dg::Graph;

namespace {

// The graph is a single instance shared by all tests, so a new scene is made on both sides of each
// one; nodes, connections and time would otherwise carry over.
class AnimCurveNode : public ::testing::Test {
protected:
    void SetUp() override { Graph::instance().newScene(); }
    void TearDown() override { Graph::instance().newScene(); }

    // Film time runs at 24 frames per second, so dividing by 24 matches the kFilm times used for
    // the keys.
    static void setFrame(double frame) { Graph::instance().setTimeSeconds(frame / 24.0); }
    static MTime frame(double f) { return MTime(f, MTime::kFilm); }
};

} // namespace

TEST_F(AnimCurveNode, TimeCurveFollowsTheSceneTimeAndItsKeys)
{
    MFnAnimCurve fn;
    MStatus st;
    MObject node = fn.create(MFnAnimCurve::kAnimCurveTL, nullptr, &st);
    ASSERT_TRUE(st);
    EXPECT_EQ(fn.typeName(), MString("animCurveTL"));
    EXPECT_EQ(fn.animCurveType(), MFnAnimCurve::kAnimCurveTL);
    EXPECT_TRUE(fn.isTimeInput());
    EXPECT_EQ(fn.numKeys(), 0u);

    EXPECT_EQ(fn.addKey(frame(1), 0.0, MFnAnimCurve::kTangentLinear, MFnAnimCurve::kTangentLinear), 0u);
    EXPECT_EQ(fn.addKey(frame(25), 12.0, MFnAnimCurve::kTangentLinear, MFnAnimCurve::kTangentLinear), 1u);
    EXPECT_EQ(fn.numKeys(), 2u);
    EXPECT_NEAR(fn.time(1).as(MTime::kFilm), 25.0, 1e-12);
    EXPECT_EQ(fn.value(1), 12.0);

    const MPlug output = fn.findPlug("output");
    // Frame 13 is halfway between the keys at 1 and 25, hence 6. Frame 30 lies past the last key,
    // whose value holds.
    setFrame(13);
    EXPECT_NEAR(output.asDouble(), 6.0, 1e-12);
    setFrame(30);
    EXPECT_NEAR(output.asDouble(), 12.0, 1e-12);

    // Keys changed after a read are seen at the next read.
    ASSERT_TRUE(fn.setValue(1, 24.0));
    EXPECT_NEAR(output.asDouble(), 24.0, 1e-12);
    // At frame 30 the new segment has run 5 of its 12 frames: 24 - 24 * 5 / 12 = 14.
    ASSERT_TRUE(fn.addKeyframe(frame(37), 0.0, MFnAnimCurve::kTangentLinear, MFnAnimCurve::kTangentLinear));
    EXPECT_NEAR(output.asDouble(), 14.0, 1e-12) << "frame 30 now lies between 24 at 25 and 0 at 37";

    double v = 0.0;
    // Evaluates at the time passed in, while the scene stays at frame 30: 6 of 24 frames from 0 to
    // 24 gives 6.
    ASSERT_TRUE(fn.evaluate(frame(7), v));
    EXPECT_NEAR(v, 6.0, 1e-12);
    EXPECT_NEAR(fn.evaluate(frame(7)), 6.0, 1e-12);
    unsigned index = 0;
    EXPECT_TRUE(fn.find(frame(25), index));
    EXPECT_EQ(index, 1u);
    (void)node;
}

TEST_F(AnimCurveNode, DrivenCurvesChainAndAttachThroughThePlugTheyDrive)
{
    // time -> TL -> UU: the UU curve maps centimetres to a number.
    MFnAnimCurve tl;
    tl.create(MFnAnimCurve::kAnimCurveTL);
    tl.addKey(frame(0), 0.0, MFnAnimCurve::kTangentLinear, MFnAnimCurve::kTangentLinear);
    tl.addKey(frame(10), 10.0, MFnAnimCurve::kTangentLinear, MFnAnimCurve::kTangentLinear);

    MFnAnimCurve uu;
    uu.create(MFnAnimCurve::kAnimCurveUU);
    EXPECT_FALSE(uu.isTimeInput());
    uu.addKey(0.0, 0.0, MFnAnimCurve::kTangentSmooth, MFnAnimCurve::kTangentSmooth);
    uu.addKey(5.0, 1.0, MFnAnimCurve::kTangentSmooth, MFnAnimCurve::kTangentSmooth);
    uu.addKey(10.0, 0.0, MFnAnimCurve::kTangentSmooth, MFnAnimCurve::kTangentSmooth);
    ASSERT_TRUE(Graph::instance().connect(tl.findPlug("output"), uu.findPlug("input")));

    setFrame(5);
    EXPECT_NEAR(uu.findPlug("output").asDouble(), 1.0, 1e-12);
    // The first curve gives 2.5, halfway to the peak of the second. The slopes there are 0.2 at
    // the first key and 0 at the peak, so the result is 0.5 + 5 * 0.2 / 8 = 0.625, not the 0.5 of
    // a straight line.
    setFrame(2.5);
    EXPECT_NEAR(uu.findPlug("output").asDouble(), 0.625, 1e-12);

    MStatus st;
    // Built from a plug, the function set attaches to the curve that drives the plug, not to the
    // node the plug belongs to.
    MFnAnimCurve driver(uu.findPlug("input"), &st);
    ASSERT_TRUE(st);
    EXPECT_EQ(driver.animCurveType(), MFnAnimCurve::kAnimCurveTL);
    MFnAnimCurve none(tl.findPlug("input"), &st);
    EXPECT_FALSE(st) << "time1 drives that plug, not a curve";

    // create(plug) picks the curve type from the plug and connects it.
    Graph::instance().disconnect(tl.findPlug("output"), uu.findPlug("input"));
    // The input had to be freed first, because create() refuses a plug that already has a curve,
    // as the second attempt below shows.
    MFnAnimCurve made;
    ASSERT_FALSE(made.create(uu.findPlug("input"), nullptr, &st).isNull());
    EXPECT_EQ(made.animCurveType(), MFnAnimCurve::kAnimCurveTU);
    MFnAnimCurve attached(uu.findPlug("input"), &st);
    ASSERT_TRUE(st);
    EXPECT_EQ(attached.name(), made.name());
    MFnAnimCurve second;
    ::testing::internal::CaptureStderr();
    EXPECT_TRUE(second.create(uu.findPlug("input"), nullptr, &st).isNull());
    ::testing::internal::GetCapturedStderr();
    EXPECT_FALSE(st) << "the plug already has a curve";
}

TEST_F(AnimCurveNode, WrongKindsOfInputAndIndexAreRefused)
{
    MStatus st;
    MFnAnimCurve onTime(Graph::instance().timeNode(), &st);
    EXPECT_FALSE(st);
    // A function set that failed to attach still answers, with a count of 0 and a failed status.
    EXPECT_EQ(onTime.numKeys(&st), 0u);
    EXPECT_FALSE(st);

    MFnAnimCurve tu;
    tu.create(MFnAnimCurve::kAnimCurveTU);
    tu.addKey(1.0, 5.0, MFnAnimCurve::kTangentSmooth, MFnAnimCurve::kTangentSmooth, nullptr, &st);
    EXPECT_FALSE(st) << "a time curve takes times";
    double v = 0.0;
    EXPECT_FALSE(tu.evaluate(1.0, v));
    // The refused addKey() stored nothing, so the curve has no keys and even index 0 is out of
    // range.
    EXPECT_FALSE(tu.setValue(0, 1.0));
    tu.value(3, &st);
    EXPECT_FALSE(st);
    EXPECT_FALSE(tu.remove(0));

    MFnAnimCurve uu;
    uu.create(MFnAnimCurve::kAnimCurveUU);
    uu.addKey(frame(1), 5.0, MFnAnimCurve::kTangentSmooth, MFnAnimCurve::kTangentSmooth, nullptr, &st);
    EXPECT_FALSE(st) << "a unitless curve takes numbers";
    EXPECT_FALSE(uu.evaluate(frame(1), v));

    MFnAnimCurve bad;
    bad.create(MFnAnimCurve::kAnimCurveTT, nullptr, &st);
    EXPECT_FALSE(st);
}
