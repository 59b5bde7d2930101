// The host's own "locator" shape shows in evaluated frames as three axis lines.
#include "dg/Graph.h"
#include "view/Viewport.h"

#include <maya/MGlobal.h>

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using kx::dg::Graph;
using kx::view::Viewport;

namespace {

// Reduces the MEL status to a bool, so the test can stop with ASSERT_TRUE at the first command
// that fails.
bool run(const std::string& mel) { return MGlobal::executeCommand(MString(mel.c_str())) == MS::kSuccess; }

class HostLocatorDraw : public ::testing::Test {
protected:
    void SetUp() override
    {
        Graph::instance().newScene();
        std::string error;
        viewport_ = Viewport::open(Viewport::kDefaultWidth, Viewport::kDefaultHeight, &error);
        // A fatal failure here makes gtest skip the test body, so drawnNear does not meet a null
        // viewport_.
        ASSERT_NE(viewport_, nullptr) << error;
    }
    void TearDown() override
    {
        Viewport::close();
        Graph::instance().newScene();
    }

    // Projects the point and looks in the 3 by 3 pixels around it for one that differs from the
    // background. The block allows for rounding of a thin line, and a channel that is off by 1
    // still counts as background.
    bool drawnNear(const double world[3])
    {
        double x, y;
        EXPECT_TRUE(viewport_->project(world, x, y));
        const std::vector<unsigned char> rgba = viewport_->pixels();
        const int bg = int(std::lround(Viewport::kBackground[0] * 255.0f));
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                const unsigned char* p = &rgba[4 * (size_t(y + dy) * viewport_->width() + size_t(x + dx))];
                if (std::abs(p[0] - bg) > 1 || std::abs(p[1] - bg) > 1 || std::abs(p[2] - bg) > 1)
                    return true;
            }
        return false;
    }

    Viewport* viewport_ = nullptr;
};

} // namespace

TEST_F(HostLocatorDraw, AxisLinesReachTheLocalScaleAroundTheLocalPosition)
{
    ASSERT_TRUE(run("createNode transform -n mark"));
    ASSERT_TRUE(run("createNode locator -n markShape -p mark"));
    ASSERT_TRUE(run("setAttr mark.translateZ 2"));
    ASSERT_TRUE(run("setAttr markShape.localPosition 1 0 0"));
    ASSERT_TRUE(run("setAttr markShape.localScale 2 2 2"));
    ASSERT_TRUE(run("currentTime 2"));
    // The centre is (1, 0, 2): localPosition x 1 plus translateZ 2. A scale of 2 runs the x line
    // from -1 to 3, so xEnd is its tip, and yArm is halfway up the y line.
    const double xEnd[3] = {3.0, 0.0, 2.0}, yArm[3] = {1.0, 1.0, 2.0}, outside[3] = {-3.0, 3.0, 2.0};
    EXPECT_TRUE(drawnNear(xEnd));
    EXPECT_TRUE(drawnNear(yArm));
    EXPECT_FALSE(drawnNear(outside));

    ASSERT_TRUE(run("setAttr mark.visibility 0"));
    ASSERT_TRUE(run("currentTime 3"));
    EXPECT_FALSE(drawnNear(yArm));
}
