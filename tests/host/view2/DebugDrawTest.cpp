// The Bullet scene's debug view drawn through OpenGL into the offscreen view.
#include "physics/bullet/GLDrawSink.h"
#include "physics/bullet/ZqBulletBoxActor.h"
#include "physics/bullet/ZqBulletScene.h"
#include "physics/bullet/ZqBulletSolver.h"
#include "view/Viewport.h"

#include <maya/M3dView.h>

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using kx::view::Viewport;

namespace {

class DebugDraw : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string error;
        viewport_ = Viewport::open(Viewport::kDefaultWidth, Viewport::kDefaultHeight, &error);
        ASSERT_NE(viewport_, nullptr) << error;
        viewport_->beginFrame();
    }
    void TearDown() override { Viewport::close(); }

    // Pixels of a colour (within 1 per channel) in the picture.
    size_t count(unsigned char r, unsigned char g, unsigned char b)
    {
        const std::vector<unsigned char> rgba = viewport_->pixels();
        size_t n = 0;
        // Steps over whole pixels of four bytes; alpha is ignored. Each matching pixel adds 1
        // through the bool.
        for (size_t i = 0; i < rgba.size(); i += 4)
            n += std::abs(rgba[i] - r) <= 1 && std::abs(rgba[i + 1] - g) <= 1 && std::abs(rgba[i + 2] - b) <= 1;
        return n;
    }

    // True if a pixel within one step of the projected point differs from the background, whatever
    // its colour. The margin absorbs rasterisation that lands a thin line beside the exact point.
    // The point must lie at least a pixel inside the picture, as the neighbours are read without a
    // range check.
    bool lit(const double world[3])
    {
        double x, y;
        // The function returns a value, so the fatal ASSERT form, which returns nothing, cannot be
        // used here.
        EXPECT_TRUE(viewport_->project(world, x, y));
        const std::vector<unsigned char> rgba = viewport_->pixels();
        const unsigned char bg = static_cast<unsigned char>(std::lround(Viewport::kBackground[0] * 255.0f));
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                const unsigned char* p = &rgba[4 * (size_t(y + dy) * viewport_->width() + size_t(x + dx))];
                if (p[0] != bg || p[1] != bg || p[2] != bg)
                    return true;
            }
        return false;
    }

    Viewport* viewport_ = nullptr;
};

} // namespace

TEST_F(DebugDraw, SceneWireframeLightsTheBoxEdges)
{
    ZqBulletScene scene(bulletSolver);
    ZqBulletBoxActor box;
    ZqActorDesc desc;
    desc.scene = &scene;
    desc.density = 1;
    box.create(desc, Zq::ZqVector<float>(2, 2, 2));
    Zq::ZqMatrix<float> pose;
    // Row 3 holds the translation, so this lifts the box to y = 4. The sizes given to create are
    // half extents: its corners are at x and z of -2 and 2, and y of 4 - 2 = 2 and 4 + 2 = 6.
    pose.at(3, 1) = 4.0f;
    box.setGlobalPose(pose);
    ASSERT_EQ(scene.debugDrawer().sink(), &GLDrawSink::instance()) << "scenes draw to OpenGL";

    M3dView view = M3dView::active3dView();
    // debugDraw has to run inside this bracket, which is also what lets endGL report GL errors
    // made by the scene's drawing.
    ASSERT_TRUE(view.beginGL());
    scene.debugDraw(1.0f);
    EXPECT_TRUE(view.endGL()) << "the drawing left OpenGL in a good state";

    // The corners of the box, 2 either side of (0, 4, 0), are on the wireframe.
    for (double x : {-2.0, 2.0})
        for (double y : {2.0, 6.0})
            for (double z : {-2.0, 2.0}) {
                const double corner[3] = {x, y, z};
                EXPECT_TRUE(lit(corner)) << x << " " << y << " " << z;
            }
    // Well below the box, whose lowest y is 2. A view filled with stray drawing would pass the
    // corner checks but fail here.
    const double away[3] = {0, -6, 0};
    EXPECT_FALSE(lit(away));
}

TEST_F(DebugDraw, SinkVerbsReachOpenGL)
{
    GLDebugDrawer drawer;
    // A drawer made on its own is given its sink here; the scene's drawer in the test above
    // already has it.
    drawer.setSink(&GLDrawSink::instance());
    M3dView view = M3dView::active3dView();
    ASSERT_TRUE(view.beginGL());
    drawer.drawLine(btVector3(-5, 0, 0), btVector3(5, 0, 0), btVector3(0, 1, 0));
    // The triangle stands in the plane x = 0 and is pure blue. Lighting would darken or tint it,
    // so finding full blue afterwards shows that it was drawn unshaded.
    drawer.drawTriangle(btVector3(0, 0, 0), btVector3(0, 3, 0), btVector3(0, 0, 3), btVector3(0, 0, 1), 1);
    drawer.drawSphere(btVector3(0, 0, -6), 1, btVector3(1, 1, 0));
    drawer.drawAlphaBox(btVector3(0, 0, 0), btVector3(1, 1, 1), btVector3(1, 1, 1), 1);
    EXPECT_TRUE(view.endGL()) << "matrix pushes and pops balance";

    EXPECT_GT(count(0, 255, 0), 50u) << "the line";
    EXPECT_GT(count(0, 0, 255), 0u) << "the triangle, unlit";
    // The sphere is centred away from the origin, so it appears here only if its translation was
    // applied.
    const double sphere[3] = {0, 0, -6};
    EXPECT_TRUE(lit(sphere)) << "the sphere drawn around its translated centre";
}
