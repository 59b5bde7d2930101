// The solver's crosses and the rigid-body marker drawn into the host's offscreen view.
#include "SolverFixture.h"

#include "rigid/locator/ZqRigidBodyLocator.h"
#include "view/Viewport.h"

#include <maya/M3dView.h>
#include <maya/MDagPath.h>
#include <maya/MDistance.h>

#include <cmath>
#include <vector>

using kx::view::Viewport;

namespace {

class SolverDraw : public SolverScene
{
protected:
    void SetUp() override
    {
        SolverScene::SetUp();
        std::string error;
        viewport = Viewport::open(Viewport::kDefaultWidth, Viewport::kDefaultHeight, &error);
        ASSERT_NE(viewport, nullptr) << error;
        viewport->beginFrame();
    }
    void TearDown() override
    {
        Viewport::close();
        SolverScene::TearDown();
    }

    // Pixels near the projection of `world` that have the colour (within 2 per channel).
    size_t near(const MPoint& world, unsigned char r, unsigned char g, unsigned char b, int radius = 4)
    {
        const double w[3] = {world.x, world.y, world.z};
        double x = 0, y = 0;
        EXPECT_TRUE(viewport->project(w, x, y));
        const std::vector<unsigned char> rgba = viewport->pixels();
        size_t n = 0;
        for (int dy = -radius; dy <= radius; ++dy)
            for (int dx = -radius; dx <= radius; ++dx) {
                const long px = std::lround(x) + dx, py = std::lround(y) + dy;
                if (px < 0 || py < 0 || px >= long(viewport->width()) || py >= long(viewport->height()))
                    continue;
                const unsigned char* p = &rgba[4 * (size_t(py) * viewport->width() + size_t(px))];
                n += std::abs(p[0] - r) <= 2 && std::abs(p[1] - g) <= 2 && std::abs(p[2] - b) <= 2;
            }
        return n;
    }

    // A glued box following its input at (x, 0, 0) in Maya units.
    ZqRigidBodyData& followingBox(const std::string& name, int index, double x, bool valid)
    {
        ZqRigidBodyData& d = gluedBody(name, index);
        d.valid = valid;
        d.bodyId = index + 1;
        d.standInOption = 2;
        d.boxDimensions = MFloatVector(1, 1, 1);
        d.density = 1.0f;
        d.geometryMatrix[3][0] = x;
        d.pivotMatrix[3][0] = x;
        return d;
    }

    void drawSolver()
    {
        M3dView view = M3dView::active3dView();
        solver().draw(view, MDagPath(), M3dView::kWireFrame, M3dView::kLead);
    }

    Viewport* viewport = nullptr;
};

} // namespace

TEST_F(SolverDraw, CrossesMarkValidBodiesInMayaUnits)
{
    ok("setAttr solver.SolverScale 10");
    followingBox("shown", 0, 1.0, true);
    followingBox("hidden", 1, -1.0, false);
    frame(1);
    bodyOut(0);
    bodyOut(1);
    drawSolver();
    // A blue cross at (1, 0, 0) although the engine holds the body at (10, 0, 0); none for the
    // invalid body.
    EXPECT_GT(near(MPoint(1, 0, 0), 0, 0, 255), 0u);
    EXPECT_EQ(near(MPoint(10, 0, 0), 0, 0, 255), 0u);
    EXPECT_EQ(near(MPoint(-1, 0, 0), 0, 0, 255), 0u);
}

TEST_F(SolverDraw, DormantMarkerIsDarkRedAndFollowsTheUiUnit)
{
    ZqRigidBodyLocator marker;
    MDataBlock block(nullptr);
    EXPECT_EQ(marker.compute(MPlug(), block), MStatus(MS::kUnknownParameter));
    EXPECT_TRUE(marker.isBounded());

    const MDistance::Unit saved = MDistance::uiUnit();
    MDistance::setUIUnit(MDistance::kInches);
    EXPECT_TRUE(marker.boundingBox().max().isEquivalent(MPoint(1.5 * 2.54, 1.5 * 2.54, 1.5 * 2.54)));
    M3dView view = M3dView::active3dView();
    marker.draw(view, MDagPath(), M3dView::kWireFrame, M3dView::kDormant);
    MDistance::setUIUnit(saved);
    // The XY circle passes through (1 inch, 0, 0) and the X axis line reaches 1.5 inches.
    EXPECT_GT(near(MPoint(2.54, 0, 0), 128, 0, 0, 2), 0u);
    EXPECT_GT(near(MPoint(0, 2.54, 0), 128, 0, 0, 2), 0u);
}
