/*
 * Builds small shading networks in the dependency graph and samples them through
 * MRenderUtil::sampleShadingNetwork. A test creates nodes by type, sets or connects their plugs by
 * path, then passes UV pairs to the fixture's sample helper, which returns colours in the same
 * order. The graph and the texture cache are shared by the whole process, so both are reset before
 * each test. Expected values are worked out by hand from the attributes set, covering file
 * textures, ramps, checkers, noise, a lambert and requests that must fail.
 */
#include <maya/MFloatArray.h>
#include <maya/MFloatMatrix.h>
#include <maya/MFloatPointArray.h>
#include <maya/MFloatVectorArray.h>
#include <maya/MFnDependencyNode.h>
#include <maya/MImage.h>
#include <maya/MPlug.h>
#include <maya/MRenderUtil.h>

#include "dg/Graph.h"
#include "image/TextureCache.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using kx::dg::Graph;

namespace {

struct Rgb {
    float r, g, b;
};

// Holds the helpers that turn node names and attribute paths into plugs, and a directory per test
// for texture files.
class ShadingNetwork : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Nodes and cached textures outlive a test, so leftovers could change node names or hide a
        // file read that a test counts on.
        Graph::instance().newScene();
        kx::shading::TextureCache::clear();
        dir_ = fs::temp_directory_path() /
               ("kx_shading_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override
    {
        Graph::instance().newScene();
        fs::remove_all(dir_);
    }

    // Returns the name the graph gave the node, which the tests extend with ".attribute" to form
    // plug paths. The check is an EXPECT because ASSERT cannot be used in a function that returns
    // a value.
    static MString create(const char* type)
    {
        MStatus st;
        MObject node = Graph::instance().createNode(type, MString(), &st);
        EXPECT_TRUE(st) << type;
        return MFnDependencyNode(node).name();
    }
    static MPlug plug(const MString& path) { return Graph::instance().findPlug(path); }
    // A failed ASSERT leaves this helper but not the calling test; the path in the message tells
    // which attribute was at fault.
    static void set(const MString& path, double value) { ASSERT_TRUE(plug(path).setValue(value)) << path; }
    static void setColor(const MString& path, float r, float g, float b)
    {
        // A colour is a compound plug whose children 0, 1 and 2 are red, green and blue, so it is
        // set one component at a time.
        const MPlug p = plug(path);
        ASSERT_FALSE(p.isNull()) << path;
        p.child(0).setValue(r);
        p.child(1).setValue(g);
        p.child(2).setValue(b);
    }

    // Samples at (u, v) pairs; results in sample order.
    static MStatus sample(const MString& name, const std::vector<std::pair<float, float>>& uvs,
                          std::vector<Rgb>& colors, std::vector<Rgb>* transparencies = nullptr)
    {
        // The arrays must be as long as the sample count. The points all stay at the origin, so
        // differences between samples come from U and V alone.
        MFloatArray u, v;
        MFloatPointArray points;
        for (const auto& uv : uvs) {
            u.append(uv.first);
            v.append(uv.second);
            points.append(MFloatPoint());
        }
        MFloatMatrix camera;
        MFloatVectorArray outColors, outTransparencies;
        const MStatus st = MRenderUtil::sampleShadingNetwork(name, int(uvs.size()), false, false, camera, &points,
                                                             &u, &v, nullptr, &points, nullptr, nullptr, nullptr,
                                                             outColors, outTransparencies);
        // Clearing first means a caller that reuses its vector sees the results of this call only,
        // and an empty vector if the call returned none.
        colors.clear();
        for (unsigned i = 0; i < outColors.length(); ++i)
            colors.push_back({outColors[i].x, outColors[i].y, outColors[i].z});
        // Callers that do not care about transparency pass nothing and skip this copy.
        if (transparencies) {
            transparencies->clear();
            for (unsigned i = 0; i < outTransparencies.length(); ++i)
                transparencies->push_back({outTransparencies[i].x, outTransparencies[i].y, outTransparencies[i].z});
        }
        return st;
    }

    fs::path dir_;
};

void expectRgb(const Rgb& got, float r, float g, float b, const std::string& what, float tolerance = 1e-6f)
{
    EXPECT_NEAR(got.r, r, tolerance) << what;
    EXPECT_NEAR(got.g, g, tolerance) << what;
    EXPECT_NEAR(got.b, b, tolerance) << what;
}

} // namespace

TEST_F(ShadingNetwork, FileTextureGivesTheTexelUnderEachUv)
{
    // 4 x 2 texels; texel (x, y) with y from the bottom is (x * 60, y * 200, 10) and opaque,
    // except the top-right one, which is fully transparent.
    MImage image;
    ASSERT_TRUE(image.create(4, 2));
    for (unsigned y = 0; y < 2; ++y)
        for (unsigned x = 0; x < 4; ++x) {
            // MImage rows run from the bottom up, as V does, so y here is also the texel row that
            // V selects.
            unsigned char* p = image.pixels() + 4 * (y * 4 + x);
            p[0] = static_cast<unsigned char>(x * 60);
            p[1] = static_cast<unsigned char>(y * 200);
            p[2] = 10;
            p[3] = (x == 3 && y == 1) ? 0 : 255;
        }
    const std::string path = (dir_ / "texels.png").string();
    ASSERT_TRUE(image.writeToFile(path.c_str(), "png"));

    const MString file = create("file");
    ASSERT_TRUE(plug(file + ".fileTextureName").setValue(MString(path.c_str())));
    std::vector<std::pair<float, float>> uvs;
    // Aims at texel centres: u is 0.125, 0.375, 0.625 and 0.875, v is 0.25 and 0.75, so rounding
    // cannot move a sample into the next texel.
    for (unsigned y = 0; y < 2; ++y)
        for (unsigned x = 0; x < 4; ++x)
            uvs.push_back({(x + 0.5f) / 4.0f, (y + 0.5f) / 2.0f});
    std::vector<Rgb> colors, transparencies;
    ASSERT_TRUE(sample(file + ".outColor", uvs, colors, &transparencies));
    ASSERT_EQ(colors.size(), 8u);
    for (unsigned i = 0; i < 8; ++i) {
        // Undoes the order in which the UVs were pushed, x running fastest: sample 6 is x = 2, y =
        // 1.
        const unsigned x = i % 4, y = i / 4;
        expectRgb(colors[i], x * 60 / 255.0f, y * 200 / 255.0f, 10 / 255.0f, "texel " + std::to_string(i));
        // Transparency is the opposite of alpha, so alpha 0 gives 1. The colour of that texel is
        // still expected as 180, 200, 10, which shows that alpha does not darken it.
        const float t = (x == 3 && y == 1) ? 1.0f : 0.0f;
        expectRgb(transparencies[i], t, t, t, "transparency " + std::to_string(i));
    }

    // Repeat 2 and offset 0.25 in U: u = 0.3 lands on 0.85, column 3; u = -0.3 lands on -0.35,
    // which wraps to 0.65, column 2.
    set(file + ".repeatU", 2.0);
    set(file + ".offsetU", 0.25);
    ASSERT_TRUE(sample(file + ".outColor", {{0.3f, 0.25f}, {-0.3f, 0.25f}}, colors));
    // At u = 0.85 the position is 0.85 * 4 = 3.4, off the centre of column 3. Blending with column
    // 2 would give about 174, so the expected 180 means the nearest texel is taken whole.
    expectRgb(colors[0], 180 / 255.0f, 0.0f, 10 / 255.0f, "repeated");
    expectRgb(colors[1], 120 / 255.0f, 0.0f, 10 / 255.0f, "wrapped");
}

TEST_F(ShadingNetwork, UnreadableTextureGivesItsDefaultColourAndOneMessage)
{
    const MString file = create("file");
    ASSERT_TRUE(plug(file + ".fileTextureName").setValue(MString((dir_ / "missing.png").string().c_str())));
    // Three different components show that the default colour arrives in the right channel order.
    setColor(file + ".defaultColor", 0.1f, 0.2f, 0.3f);
    std::vector<Rgb> colors;
    ::testing::internal::CaptureStderr();
    // A texture that cannot be read is not a failed sample: the call succeeds and the default
    // colour stands in.
    EXPECT_TRUE(sample(file + ".outColor", {{0.5f, 0.5f}}, colors));
    // Samples again at another UV, so the failed read has to be remembered between calls and not
    // reported anew.
    EXPECT_TRUE(sample(file + ".outColor", {{0.2f, 0.7f}}, colors));
    const std::string messages = ::testing::internal::GetCapturedStderr();
    ASSERT_EQ(colors.size(), 1u);
    expectRgb(colors[0], 0.1f, 0.2f, 0.3f, "default colour");
    EXPECT_NE(messages.find("missing.png"), std::string::npos);
    // The first and last positions agree when the phrase does not occur twice; the check before it
    // makes sure the file was mentioned at all.
    EXPECT_EQ(messages.find("cannot read image"), messages.rfind("cannot read image")) << "reported once: " << messages;
}

TEST_F(ShadingNetwork, RampEntriesInterpolateAlongVOrU)
{
    // The entries use indices 3 and 0 with a gap between them, so the ramp must go by the entries
    // that exist and not count up from zero.
    const MString ramp = create("ramp");
    // Entries out of order: the ramp sorts them by position.
    set(ramp + ".colorEntryList[3].position", 1.0);
    setColor(ramp + ".colorEntryList[3].color", 0, 0, 1);
    set(ramp + ".colorEntryList[0].position", 0.0);
    setColor(ramp + ".colorEntryList[0].color", 1, 0, 0);

    struct Case {
        int type, interpolation;
        float u, v;
        Rgb expected;
    };
    // In the first two cases the other coordinate is 0.9, so reading the wrong axis would give red
    // 0.1 instead of 0.75. For the smooth case t = 0.25 gives 3 * 0.0625 - 2 * 0.015625 = 0.15625
    // of blue, leaving 0.84375 of red.
    const Case cases[] = {
        {0, 1, 0.9f, 0.25f, {0.75f, 0, 0.25f}},     // V ramp, linear
        {1, 1, 0.25f, 0.9f, {0.75f, 0, 0.25f}},     // U ramp, linear
        {0, 0, 0.0f, 0.9f, {1, 0, 0}},              // none: the lower entry holds
        {0, 4, 0.0f, 0.25f, {0.84375f, 0, 0.15625f}}, // smooth: 3t^2 - 2t^3
        {0, 2, 0.0f, 0.5f, {0.75f, 0, 0.25f}},      // exponential up: t^2
        {0, 1, 0.0f, 1.0f, {0, 0, 1}},              // the top end is the last entry
    };
    // The same node is changed and sampled again, so a result kept from the previous settings
    // would show as a failure.
    for (const Case& c : cases) {
        set(ramp + ".type", c.type);
        set(ramp + ".interpolation", c.interpolation);
        std::vector<Rgb> colors;
        ASSERT_TRUE(sample(ramp + ".outColor", {{c.u, c.v}}, colors));
        expectRgb(colors[0], c.expected.r, c.expected.g, c.expected.b,
                  "type " + std::to_string(c.type) + " interpolation " + std::to_string(c.interpolation));
    }
}

TEST_F(ShadingNetwork, CheckerNoiseAndLambertFedByATexture)
{
    const MString checker = create("checker");
    std::vector<Rgb> colors, transparencies;
    // The name has no attribute here, and the node's colour output is sampled. Moving in U alone
    // changes the colour; moving in both U and V brings it back.
    ASSERT_TRUE(sample(checker, {{0.1f, 0.1f}, {0.35f, 0.1f}, {0.35f, 0.35f}}, colors));
    expectRgb(colors[0], 1, 1, 1, "color1");
    expectRgb(colors[1], 0, 0, 0, "color2");
    expectRgb(colors[2], 1, 1, 1, "diagonal neighbour");
    set(checker + ".contrast", 0.5);
    ASSERT_TRUE(sample(checker, {{0.1f, 0.1f}}, colors));
    // Contrast pulls a colour towards the middle: 0.5 + (1 - 0.5) * 0.5 = 0.75.
    expectRgb(colors[0], 0.75f, 0.75f, 0.75f, "half contrast");

    const MString lambert = create("lambert");
    ASSERT_TRUE(sample(lambert + ".outColor", {{0.1f, 0.1f}}, colors, &transparencies));
    // Taken before anything is connected, so this is the value the connection below has to
    // override.
    expectRgb(colors[0], 0.5f, 0.5f, 0.5f, "lambert's own colour");
    setColor(lambert + ".transparency", 0.2f, 0.3f, 0.4f);
    ASSERT_TRUE(Graph::instance().connect(plug(checker + ".outColor"), plug(lambert + ".color")));
    ASSERT_TRUE(sample(lambert + ".outColor", {{0.1f, 0.1f}, {0.35f, 0.1f}}, colors, &transparencies));
    expectRgb(colors[0], 0.75f, 0.75f, 0.75f, "through the checker");
    // The checker keeps its contrast of 0.5, so its black cell arrives as 0.5 - 0.5 * 0.5 = 0.25.
    // Transparency is not connected and keeps the values set on the lambert.
    expectRgb(colors[1], 0.25f, 0.25f, 0.25f, "through the checker");
    expectRgb(transparencies[1], 0.2f, 0.3f, 0.4f, "lambert's transparency");

    const MString noise = create("noise");
    std::vector<std::pair<float, float>> uvs;
    // Walks diagonally through the UV square, u from 0 to about 0.85 and v from 1 down to about
    // 0.46.
    for (int i = 0; i < 50; ++i)
        uvs.push_back({i * 0.0173f, 1.0f - i * 0.011f});
    std::vector<Rgb> first, second;
    ASSERT_TRUE(sample(noise, uvs, first));
    ASSERT_TRUE(sample(noise, uvs, second));
    // Starts at the opposite ends of the valid range, so the first sample inside it replaces both.
    float low = 1, high = 0;
    for (size_t i = 0; i < uvs.size(); ++i) {
        // Compared without tolerance: equal inputs must give the same noise on a repeated call.
        EXPECT_EQ(first[i].r, second[i].r);
        EXPECT_EQ(first[i].r, first[i].g);
        low = std::min(low, first[i].r);
        high = std::max(high, first[i].r);
    }
    EXPECT_GE(low, 0.0f);
    EXPECT_LE(high, 1.0f);
    EXPECT_GT(high - low, 0.2f) << "noise varies";
}

TEST_F(ShadingNetwork, BadRequestsFailWithAMessage)
{
    const MString checker = create("checker");
    std::vector<Rgb> colors;
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(sample("nothing1.outColor", {{0.5f, 0.5f}}, colors));
    EXPECT_FALSE(sample(checker + ".noSuchAttribute", {{0.5f, 0.5f}}, colors));
    EXPECT_TRUE(colors.empty());

    // These calls bypass the sample helper, which always supplies U and V of matching length. They
    // try an empty V, a missing V and a negative sample count.
    MFloatArray u(1, 0.5f), v;
    MFloatMatrix camera;
    MFloatVectorArray outColors, outTransparencies;
    EXPECT_FALSE(MRenderUtil::sampleShadingNetwork(checker + ".outColor", 1, false, false, camera, nullptr, &u,
                                                   &v, nullptr, nullptr, nullptr, nullptr, nullptr, outColors,
                                                   outTransparencies));
    EXPECT_FALSE(MRenderUtil::sampleShadingNetwork(checker + ".outColor", 1, false, false, camera, nullptr, &u,
                                                   nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, outColors,
                                                   outTransparencies));
    EXPECT_FALSE(MRenderUtil::sampleShadingNetwork(checker + ".outColor", -1, false, false, camera, nullptr, &u,
                                                   &u, nullptr, nullptr, nullptr, nullptr, nullptr, outColors,
                                                   outTransparencies));
    const std::string messages = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(messages.find("nothing1.outColor"), std::string::npos) << messages;
    EXPECT_NE(messages.find("U and a V"), std::string::npos) << messages;

    // A plain numeric plug samples as its value.
    set(checker + ".contrast", 0.25);
    ASSERT_TRUE(sample(checker + ".contrast", {{0.5f, 0.5f}}, colors));
    expectRgb(colors[0], 0.25f, 0.25f, 0.25f, "a number as grey");
    // Zero samples is a valid request that succeeds with no results, unlike the count of -1 above.
    EXPECT_TRUE(sample(checker, {}, colors));
    EXPECT_TRUE(colors.empty());
}
