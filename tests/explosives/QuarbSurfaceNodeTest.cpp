// The QuarbSurface node in a scene: which targets it writes, blocked explosives, and the
// deform-data images it writes and publishes.
#include "ExplosiveSceneFixture.h"

#include "explosives/SurfaceDeformer.h"

#include <maya/MDoubleArray.h>
#include <maya/MImage.h>

#include <cmath>

namespace {

using QuarbSurfaceNode = ExplosiveScene;

bool same(const MPointArray& a, const MPointArray& b)
{
    if (a.length() != b.length())
        return false;
    for (unsigned i = 0; i < a.length(); ++i)
        if (!a[i].isEquivalent(b[i], 1e-9))
            return false;
    return true;
}

TEST_F(QuarbSurfaceNode, OnlyTheConnectedPressureTargetIsProduced)
{
    buildScene();
    ok("setAttr explosive1.DeformFlag 0");
    ok("setAttr explosive1.PressureFlag 1");
    ok("setAttr quarb1.DeformDataFlag 1");
    ok("setAttr quarb1.DeformDataPath -type \"string\" \"" + scratch.string() + "\"");
    connectTarget(1);
    ok("currentTime 13");

    const MPointArray source = cvs("ctlShape.worldSpace[0]");
    const MPointArray pressure = cvs("pressuredShape.worldSpace[0]");
    ASSERT_EQ(source.length(), 49u);
    ASSERT_EQ(pressure.length(), 49u);
    // Every CV is pushed one unit away from the bomb below the centre.
    for (unsigned i = 0; i < 49; ++i) {
        const MVector pushed = pressure[i] - source[i];
        EXPECT_NEAR(pushed.length(), 1.0, 1e-9);
        EXPECT_GT(pushed.y, 0.0);
    }
    MFnNurbsSurface sourceFn(value("ctlShape.worldSpace[0]"));
    MFnNurbsSurface pressureFn(value("pressuredShape.worldSpace[0]"));
    EXPECT_EQ(pressureFn.degreeU(), sourceFn.degreeU());
    EXPECT_EQ(pressureFn.numKnotsInV(), sourceFn.numKnotsInV());

    // Without a deform target there is nothing to measure: no image, no DeformInfo.
    EXPECT_EQ(plug("quarb1.SampleMax").asDouble(), 0.0);
    EXPECT_EQ(plug("quarb1.MaxDeform").asDouble(), 0.0);
    EXPECT_TRUE(std::filesystem::is_empty(scratch));
}

TEST_F(QuarbSurfaceNode, ABlockedExplosiveLeavesTheTargetsOnTheSource)
{
    buildScene();
    connectTarget(0);
    // Moved away from the origin, the targets still come back in the source's own space.
    ok("setAttr ctl.tx 3");
    ok("setAttr explosive1.BlockFlag 1");
    ok("currentTime 13");
    EXPECT_TRUE(same(cvs("deformedShape.worldSpace[0]"), cvs("ctlShape.worldSpace[0]")));
    ok("setAttr explosive1.BlockFlag 0");
    EXPECT_FALSE(same(cvs("deformedShape.worldSpace[0]"), cvs("ctlShape.worldSpace[0]")));
}

TEST_F(QuarbSurfaceNode, TwoExplosivesOnOneSurfaceAdd)
{
    buildScene();
    connectTarget(0);
    ok("createNode Explosive -n explosive2");
    ok("connectAttr bomb.worldMatrix[0] explosive2.QuarbMatrix");
    ok("setAttr explosive2.ShockWaveFlag 0");
    ok("setAttr explosive2.Magnitude 2");
    ok("setAttr explosive2.ShotOption 1");
    ok("setAttr explosive2.QuarbWave[0].QuarbWave_FloatValue 1");
    ok("setAttr explosive2.QuarbWave[1].QuarbWave_FloatValue 1");
    ok("setAttr explosive2.QuarbWave[2].QuarbWave_FloatValue 1");
    ok("setAttr explosive2.QuarbEnvelope[2].QuarbEnvelope_FloatValue 1");
    ok("connectAttr explosive2.Clip quarb1.Clip[3]");
    ok("currentTime 13");
    const MPointArray source = cvs("ctlShape.worldSpace[0]");
    const MPointArray deformed = cvs("deformedShape.worldSpace[0]");
    // The CV over the bomb: 1 from the first explosive and 2 from the second.
    EXPECT_NEAR((deformed[24] - source[24]).length(), 3.0, 1e-6);
}

TEST_F(QuarbSurfaceNode, WithoutASourceOrBeyondTheFourTargetsNothingIsWritten)
{
    ok("createNode QuarbSurface -n quarb1");
    ok("connectAttr time1.outTime quarb1.InTime");
    connectTarget(0);
    ok("currentTime 5");
    EXPECT_TRUE(value("quarb1.Target[0]").isNull());
    EXPECT_EQ(plug("quarb1.MaxDeform").asDouble(), 0.0);

    ok("nurbsPlane -n ctl -ch 0");
    ok("connectAttr ctlShape.worldSpace[0] quarb1.Source");
    ok("nurbsPlane -n extra -ch 0");
    ok("connectAttr quarb1.Target[4] extraShape.create");
    ok("currentTime 1");
    EXPECT_FALSE(value("quarb1.Target[0]").isNull());
    EXPECT_TRUE(value("quarb1.Target[4]").isNull());
}

class DeformImages : public ExplosiveScene {
protected:
    void SetUp() override
    {
        ExplosiveScene::SetUp();
        buildScene();
        connectTarget(0);
        ok("disconnectAttr time1.outTime quarb1.InTime");
        ok("file -rn \"street.final.mb\"");
        ok("setAttr quarb1.DeformDataFlag 1");
        ok("setAttr quarb1.SampleDataSizeU 20");
        ok("setAttr quarb1.SampleDataSizeV 10");
        ok("setAttr quarb1.DeformDataPath -type \"string\" \"" + scratch.string() + "\"");
    }
    void evaluateAt(double frame)
    {
        ok("setAttr quarb1.InTime " + std::to_string(frame));
        value("quarb1.Target[0]");
    }
    std::filesystem::path image(int frame) const
    {
        return scratch / ("street.final_quarb1." + std::to_string(frame) + ".tiff");
    }
};

TEST_F(DeformImages, AreNamedByTheWholeFrameAndReadBackThroughTheHost)
{
    evaluateAt(12.5);
    ASSERT_TRUE(std::filesystem::exists(image(12)));
    EXPECT_EQ(plug("quarb1.SampleSizeU").asInt(), 20);
    EXPECT_EQ(plug("quarb1.SampleSizeV").asInt(), 10);
    const double firstMax = plug("quarb1.MaxDeform").asDouble();
    EXPECT_GT(firstMax, 0.5);

    MImage first;
    ASSERT_TRUE(first.readFromFile(image(12).string().c_str()));
    unsigned w = 0, h = 0;
    first.getSize(w, h);
    EXPECT_EQ(w, 20u);
    EXPECT_EQ(h, 10u);
    // The first run has no scale yet: black.
    for (unsigned i = 0; i < w * h; ++i)
        EXPECT_EQ(first.pixels()[4 * i], 0);

    // Back at the animation start the node resets and the last run's largest sample becomes
    // the scale of the next run's images.
    evaluateAt(1.0);
    evaluateAt(12.5);
    MImage second;
    ASSERT_TRUE(second.readFromFile(image(12).string().c_str()));
    int brightest = 0;
    for (unsigned i = 0; i < w * h; ++i) {
        const unsigned char* p = second.pixels() + 4 * i;
        EXPECT_EQ(p[0], p[1]);
        EXPECT_EQ(p[1], p[2]);
        brightest = std::max<int>(brightest, p[0]);
    }
    EXPECT_EQ(brightest, 255);

    evaluateAt(-0.5);
    EXPECT_TRUE(std::filesystem::exists(image(0)));
}

TEST_F(DeformImages, ADeformDataPathThatIsNoFolderWritesNothing)
{
    const std::filesystem::path missing = scratch / "missing";
    ok("setAttr quarb1.DeformDataPath -type \"string\" \"" + missing.string() + "\"");
    ::testing::internal::CaptureStdout();
    evaluateAt(5.0);
    const std::string printed = ::testing::internal::GetCapturedStdout();
    EXPECT_NE(printed.find("not an existing directory: " + missing.string()), std::string::npos) << printed;
    const std::string file = (missing / "street.final_quarb1.5.tiff").string();
    EXPECT_NE(printed.find("ERROR: Bad File Name: " + file + "\n"), std::string::npos) << printed;
    EXPECT_FALSE(std::filesystem::exists(missing));
    EXPECT_TRUE(std::filesystem::is_empty(scratch));
}

// A time that names no whole frame gets no image, and says so.
TEST_F(DeformImages, ATimeBeyondTheFrameNumbersWritesNoImage)
{
    const double times[] = {3e9, -3e9, 1e12, INFINITY, -INFINITY, NAN};
    for (double t : times) {
        SCOPED_TRACE(t);
        ASSERT_TRUE(plug("quarb1.InTime").setValue(MTime(t, MTime::kFilm)));
        ::testing::internal::CaptureStdout();
        value("quarb1.Target[0]");
        const std::string printed = ::testing::internal::GetCapturedStdout();
        EXPECT_NE(printed.find("ERROR: no deform image for quarb1"), std::string::npos) << printed;
        EXPECT_TRUE(std::filesystem::is_empty(scratch));
    }
}

// The grid is sampled on every evaluation: a size far beyond the attributes' soft maximum is
// held to the cap, with one message for as long as the request stands.
TEST_F(DeformImages, SampleSizesBeyondTheCapAreHeldToItWithAMessage)
{
    ok("setAttr quarb1.DeformDataFlag 0");
    ok("setAttr quarb1.SampleDataSizeU 50000");
    ok("setAttr quarb1.SampleDataSizeV 2");
    ::testing::internal::CaptureStdout();
    ok("setAttr quarb1.InTime 3");
    EXPECT_EQ(plug("quarb1.SampleSizeU").asInt(), SurfaceDeformer::kMaxSampleSize);
    EXPECT_EQ(plug("quarb1.SampleSizeV").asInt(), 2);
    ok("setAttr quarb1.InTime 4");
    EXPECT_EQ(plug("quarb1.SampleSizeU").asInt(), SurfaceDeformer::kMaxSampleSize);
    const std::string printed = ::testing::internal::GetCapturedStdout();
    const std::string message = "SampleDataSize 50000 x 2 is sampled as 4096 x 2";
    const size_t first = printed.find(message);
    EXPECT_NE(first, std::string::npos) << printed;
    EXPECT_EQ(printed.find(message, first + 1), std::string::npos) << printed;
}

// Every output pulled at the animation start runs compute; only the first of them resets, so
// the scale the last run measured survives whichever output comes first.
TEST_F(DeformImages, TheAnimationStartResetsOnceWhicheverOutputIsPulledFirst)
{
    // The wave front starts at the explosive at frame 1 and reaches the surface later, so the
    // deformation at the start is nothing.
    ok("setAttr explosive1.ShockWaveFlag 1");
    ok("setAttr quarb1.DeformDataFlag 0");
    for (bool targetFirst : {true, false}) {
        SCOPED_TRACE(targetFirst ? "Target first" : "DeformInfo first");
        auto pull = [&](double frame) {
            ok("setAttr quarb1.InTime " + std::to_string(frame));
            if (targetFirst)
                value("quarb1.Target[0]");
            plug("quarb1.SampleMax").asDouble();
            value("quarb1.Target[0]");
        };
        for (int frame = 1; frame <= 12; ++frame)
            pull(frame);
        EXPECT_GT(plug("quarb1.MaxDeform").asDouble(), 0.5);
        pull(1.0);
        EXPECT_LT(plug("quarb1.SampleMax").asDouble(), 1e-9);
        pull(12.0);
        MImage later;
        ASSERT_TRUE(later.readFromFile(image(12).string().c_str()));
        // Scaled by the last run's largest sample: the brightest sample is white and the others
        // grade below it (a scale taken at the start instead turns every deformed sample white).
        int brightest = 0;
        int greys = 0;
        for (unsigned i = 0; i < 20 * 10; ++i) {
            const int grey = later.pixels()[4 * i];
            brightest = std::max(brightest, grey);
            greys += grey > 0 && grey < 250;
        }
        EXPECT_EQ(brightest, 255);
        EXPECT_GT(greys, 0);
    }
}

TEST_F(DeformImages, OneSamplePerDirectorySitsAtTheDomainStart)
{
    ok("setAttr quarb1.SampleDataSizeU 1");
    ok("setAttr quarb1.SampleDataSizeV 1");
    evaluateAt(12.0);
    EXPECT_EQ(plug("quarb1.SampleStepU").asFloat(), 0.0f);
    EXPECT_EQ(plug("quarb1.SampleStepV").asFloat(), 0.0f);
    const double max = plug("quarb1.SampleMax").asDouble();
    EXPECT_TRUE(std::isfinite(max));
    EXPECT_GT(max, 0.0);
    MImage one;
    ASSERT_TRUE(one.readFromFile(image(12).string().c_str()));
    unsigned w = 0, h = 0;
    one.getSize(w, h);
    EXPECT_EQ(w * h, 1u);
}

TEST_F(DeformImages, MaxDeformFollowsTheTimeWhenPulledOnItsOwn)
{
    ok("setAttr quarb1.DeformDataFlag 0");
    ok("setAttr quarb1.InTime 12");
    const double atTwelve = plug("quarb1.MaxDeform").asDouble();
    EXPECT_GT(atTwelve, 0.5);
    // Pulling MaxDeform alone measures without writing images.
    EXPECT_TRUE(std::filesystem::is_empty(scratch));
}

// A time far beyond the animation pushes the CVs past any number: the targets show the source
// surface, and the node (not the host) says why, once per evaluation.
TEST_F(QuarbSurfaceNode, ATimeThatMovesCvsBeyondNumbersLeavesTheTargetsOnTheSource)
{
    buildScene();
    connectTarget(0);
    ok("currentTime 13");
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    ok("currentTime 1e308");
    const MPointArray source = cvs("ctlShape.worldSpace[0]");
    const MPointArray target = cvs("deformedShape.worldSpace[0]");
    const std::string out = ::testing::internal::GetCapturedStdout();
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_TRUE(same(target, source));
    const std::string said = "the explosions move the surface beyond any number; its targets show the source";
    const std::size_t first = out.find(said);
    EXPECT_NE(first, std::string::npos) << out;
    EXPECT_EQ(out.rfind("ERROR: quarb1 - at time ", first), 0u) << out;
    EXPECT_EQ(out.find(said, first + 1), std::string::npos) << out;
    EXPECT_EQ(err.find("must be finite"), std::string::npos) << "the host is never handed such CVs: " << err;
}

} // namespace
