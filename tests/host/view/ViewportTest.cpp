/*
 * Draws into an offscreen view through the Maya-style M3dView calls and checks the result by
 * reading pixels back. The fixture opens the view and starts a frame before a test body runs, and
 * closes it afterwards. A test draws between beginGL and endGL, projects the same world points to
 * picture coordinates, and compares the two, so drawing and projection check one another. The view
 * is shared: active3dView finds it without being handed the fixture's pointer, and the last test
 * relies on that lookup failing once the view is closed.
 */
#include <maya/M3dView.h>
#include <maya/MColor.h>
#include <maya/MImage.h>

#include "view/Viewport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

namespace fs = std::filesystem;
using kx::view::Viewport;

namespace {

// What a locator's draw does: a coloured line between beginGL and endGL.
MStatus drawLine(M3dView& view, const MColor& colour, const float a[3], const float b[3])
{
    view.beginGL();
    // setDrawColor changes the current GL colour, so it is saved here and restored by glPopAttrib.
    // The pop has to come after glEnd, because GL rejects attribute pushes and pops between
    // glBegin and glEnd.
    glPushAttrib(GL_CURRENT_BIT);
    view.setDrawColor(colour);
    glBegin(GL_LINES);
    glVertex3fv(a);
    glVertex3fv(b);
    glEnd();
    glPopAttrib();
    // The status of endGL is the result of the whole draw: callers learn here whether GL met an
    // error since beginGL.
    return view.endGL();
}

struct Pixel {
    int x, y;
};

class ViewportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string error;
        viewport_ = Viewport::open(Viewport::kDefaultWidth, Viewport::kDefaultHeight, &error);
        // A fatal failure in SetUp makes GoogleTest skip the test body, so tests can use viewport_
        // without checking it for null.
        ASSERT_NE(viewport_, nullptr) << error;
        viewport_->beginFrame();
    }
    void TearDown() override { Viewport::close(); }

    // Pixels that differ from the background.
    std::vector<Pixel> drawnPixels()
    {
        const std::vector<unsigned char> rgba = viewport_->pixels();
        // One channel stands for all three, which holds as long as the background is a neutral
        // grey. Rounding matters because the comparison below is exact: a component of 0.3 gives
        // 76.5, which lround takes to 77, while a plain cast would give 76.
        const unsigned char bg = static_cast<unsigned char>(std::lround(Viewport::kBackground[0] * 255.0f));
        std::vector<Pixel> drawn;
        for (int y = 0; y < viewport_->height(); ++y)
            for (int x = 0; x < viewport_->width(); ++x) {
                // Four bytes per pixel, row after row. In a picture 100 wide, pixel (3, 2) starts
                // at byte 4 * (2 * 100 + 3) = 812.
                const unsigned char* p = &rgba[4 * (size_t(y) * viewport_->width() + x)];
                if (p[0] != bg || p[1] != bg || p[2] != bg)
                    drawn.push_back({x, y});
            }
        return drawn;
    }

    // The result points into rgba, so the vector must outlive it. Coordinates are cut down to the
    // pixel that holds them, 10.7 becoming 10, and are not range checked, so they must lie inside
    // the picture.
    const unsigned char* pixelAt(const std::vector<unsigned char>& rgba, double x, double y) const
    {
        return &rgba[4 * (size_t(y) * viewport_->width() + size_t(x))];
    }

    // Distance in pixels from a pixel centre to the picture of the world segment a-b.
    double distanceToSegment(Pixel p, const double a[3], const double b[3]) const
    {
        // Both ends must be points the view can project, and they must land on different spots,
        // since the squared length of the projected segment is a divisor below.
        double ax, ay, bx, by;
        viewport_->project(a, ax, ay);
        viewport_->project(b, bx, by);
        // A pixel index names its corner; adding a half gives the centre, which is what the
        // projected coordinates are measured against.
        const double px = p.x + 0.5, py = p.y + 0.5;
        const double dx = bx - ax, dy = by - ay;
        // t is the position of the nearest point along the line, 0 at a and 1 at b. Clamping it
        // keeps that point on the segment. For a picture segment (0, 0)-(10, 0) and pixel (12, 2),
        // the centre is (12.5, 2.5), t is 1.25, clamped to 1, and the distance is hypot(2.5, 2.5),
        // about 3.54.
        double t = ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy);
        t = std::fmax(0.0, std::fmin(1.0, t));
        return std::hypot(px - (ax + t * dx), py - (ay + t * dy));
    }

    Viewport* viewport_ = nullptr;
};

} // namespace

TEST_F(ViewportTest, LocatorLineLightsThePixelsAlongItsPicture)
{
    EXPECT_TRUE(drawnPixels().empty()) << "a fresh frame is all background";

    MStatus status;
    M3dView view = M3dView::active3dView(&status);
    ASSERT_TRUE(status);
    EXPECT_EQ(view.displayStyle(), M3dView::kFlatShaded);
    const float a[3] = {-5.0f, 0.0f, 0.0f}, b[3] = {5.0f, 0.0f, 0.0f};
    EXPECT_TRUE(drawLine(view, MColor(1.0f, 0.0f, 0.0f), a, b));

    const double wa[3] = {-5, 0, 0}, wb[3] = {5, 0, 0};
    double ax, ay, bx, by;
    ASSERT_TRUE(viewport_->project(wa, ax, ay));
    ASSERT_TRUE(viewport_->project(wb, bx, by));
    // A one-pixel line covers one pixel per step along its major axis.
    const double steps = std::fmax(std::fabs(bx - ax), std::fabs(by - ay));

    const std::vector<Pixel> drawn = drawnPixels();
    // The margin of 2 allows for the end pixels, which may or may not be lit depending on where
    // the ends fall inside them.
    EXPECT_NEAR(double(drawn.size()), steps, 2.0);
    const std::vector<unsigned char> rgba = viewport_->pixels();
    for (const Pixel& p : drawn) {
        EXPECT_LT(distanceToSegment(p, wa, wb), 1.5) << p.x << "," << p.y;
        const unsigned char* c = pixelAt(rgba, p.x, p.y);
        // Exact values, so an antialiased, shaded or blended line would fail here even if it lay
        // in the right place.
        EXPECT_EQ(c[0], 255);
        EXPECT_EQ(c[1], 0);
        EXPECT_EQ(c[2], 0);
    }
    // The origin sits in the middle of the picture.
    const double origin[3] = {0, 0, 0};
    double ox, oy;
    viewport_->project(origin, ox, oy);
    // This pins the camera's aim: the world origin must project to the exact centre, not merely to
    // the middle pixel.
    EXPECT_NEAR(ox, viewport_->width() / 2.0, 1e-9);
    EXPECT_NEAR(oy, viewport_->height() / 2.0, 1e-9);
}

TEST_F(ViewportTest, WorldMatrixPlacesWhatDrawsNext)
{
    // Translation sits in the last row, as in Maya's row-vector matrices, so this moves drawing by
    // 6 along z: (-1, 0, 0) ends up at (-1, 0, 6).
    const double moved[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 6, 1}};
    viewport_->setWorldMatrix(moved);
    M3dView view = M3dView::active3dView();
    const float a[3] = {-1.0f, 0.0f, 0.0f}, b[3] = {1.0f, 0.0f, 0.0f};
    ASSERT_TRUE(drawLine(view, MColor(0.0f, 1.0f, 0.0f), a, b));

    const double wa[3] = {-1, 0, 6}, wb[3] = {1, 0, 6};
    const std::vector<Pixel> drawn = drawnPixels();
    // Without this check an empty picture would pass, because the loop below would have nothing to
    // test.
    ASSERT_FALSE(drawn.empty());
    for (const Pixel& p : drawn)
        EXPECT_LT(distanceToSegment(p, wa, wb), 1.5) << p.x << "," << p.y;
}

TEST_F(ViewportTest, EndGLReportsBrokenDrawingAndTheNextDrawStillWorks)
{
    M3dView view = M3dView::active3dView();
    EXPECT_FALSE(view.endGL()) << "endGL without beginGL";

    ASSERT_TRUE(view.beginGL());
    glBegin(GL_LINES);
    // GL records an invalid operation for this call and stays inside the first glBegin, so the
    // single glEnd balances the drawing. What remains is the recorded error, which endGL must turn
    // into a failure.
    glBegin(GL_LINES); // not allowed inside glBegin
    glEnd();
    EXPECT_FALSE(view.endGL());

    // Nested brackets, as when one draw asks the active view to draw inside another draw.
    ASSERT_TRUE(view.beginGL());
    // The inner draw runs its own beginGL and endGL while the outer pair is open. Its endGL must
    // succeed without ending the outer bracket, or the outer endGL would fail as an unmatched one.
    M3dView inner = M3dView::active3dView();
    const float a[3] = {0.0f, -3.0f, 0.0f}, b[3] = {0.0f, 3.0f, 0.0f};
    EXPECT_TRUE(drawLine(inner, MColor(0.0f, 0.0f, 1.0f), a, b));
    EXPECT_TRUE(view.endGL());
    EXPECT_FALSE(drawnPixels().empty());
}

TEST_F(ViewportTest, MeshesAreFlatShaded)
{
    // A ground square seen from above: two triangles with the same normal get one shade.
    const float points[] = {-5, 0, -5, 5, 0, -5, 5, 0, 5, -5, 0, 5};
    // Both valid triangles are wound so that their normals point up, (0, 1, 0). Index 99 is beyond
    // the four points, so drawing must drop that triangle rather than read past the array.
    const int triangles[] = {0, 2, 1, 0, 3, 2, 0, 1, 99}; // the last one is skipped
    const float grey[3] = {0.8f, 0.8f, 0.8f};
    viewport_->drawMesh(points, 4, triangles, 3, grey);

    const std::vector<unsigned char> rgba = viewport_->pixels();
    double x1, y1, x2, y2;
    // The triangles share the diagonal x = z. (2, 0, -1) lies on the first one's side and (-2, 0,
    // 1) on the second's.
    const double inFirst[3] = {2, 0, -1}, inSecond[3] = {-2, 0, 1};
    viewport_->project(inFirst, x1, y1);
    viewport_->project(inSecond, x2, y2);
    const unsigned char* p1 = pixelAt(rgba, x1, y1);
    const unsigned char* p2 = pixelAt(rgba, x2, y2);
    EXPECT_EQ(std::vector<int>(p1, p1 + 3), std::vector<int>(p2, p2 + 3));
    EXPECT_GT(p1[0], 100);
    EXPECT_EQ(p1[0], p1[1]);
    EXPECT_EQ(p1[1], p1[2]);

    // A line on the face stays visible over it.
    M3dView view = M3dView::active3dView();
    // The line lies in the plane of the square, so both have the same depth. It shows only if the
    // view settles that tie in favour of lines.
    const float a[3] = {-4.0f, 0.0f, 0.0f}, b[3] = {4.0f, 0.0f, 0.0f};
    ASSERT_TRUE(drawLine(view, MColor(1.0f, 0.0f, 0.0f), a, b));
    const std::vector<unsigned char> after = viewport_->pixels();
    const double origin[3] = {0, 0, 0};
    double ox, oy;
    viewport_->project(origin, ox, oy);
    int red = 0;
    // The line may be rasterised one row or column beside the projected point, so the nine pixels
    // around it are searched and one red hit is enough.
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            red += pixelAt(after, ox + dx, oy + dy)[0] == 255 && pixelAt(after, ox + dx, oy + dy)[1] == 0;
    EXPECT_GT(red, 0);
}

TEST_F(ViewportTest, SnapshotIsTheOpaquePictureAsDrawn)
{
    // The process id keeps test runs going on at the same time out of each other's folder.
    const fs::path dir = fs::temp_directory_path() / ("kx_view_snapshot_" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    M3dView view = M3dView::active3dView();
    const float a[3] = {0.0f, 0.0f, -5.0f}, b[3] = {0.0f, 0.0f, 5.0f};
    // The colour's alpha of 0.5 gives the picture a chance to hold an alpha below 255, which must
    // not reach the file.
    ASSERT_TRUE(drawLine(view, MColor(1.0f, 1.0f, 0.0f, 0.5f), a, b));

    const std::string file = (dir / "frame.0001.png").string();
    ASSERT_TRUE(kx::view::writeSnapshot(file));
    MImage image;
    ASSERT_TRUE(image.readFromFile(file.c_str()));
    unsigned w = 0, h = 0;
    image.getSize(w, h);
    ASSERT_EQ(int(w), viewport_->width());
    ASSERT_EQ(int(h), viewport_->height());
    std::vector<unsigned char> expected = viewport_->pixels();
    // Bytes 3, 7, 11 and so on are the alpha values. Setting them to 255 leaves colour as the sole
    // thing that can differ from the file.
    for (size_t i = 3; i < expected.size(); i += 4)
        expected[i] = 255;
    // The byte-for-byte match also fixes the row order: a snapshot written upside down would put
    // the line's pixels elsewhere. The size checks above keep the comparison within the image's
    // buffer.
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), image.pixels()));

    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(kx::view::writeSnapshot((dir / "no/such/dir/f.png").string()));
    EXPECT_NE(::testing::internal::GetCapturedStderr().find("cannot write snapshot"), std::string::npos);
    fs::remove_all(dir);
}

TEST(ViewportClosed, ViewCallsFailQuietlyWithoutAnOpenView)
{
    // Not a fixture test, so it makes sure itself that no view is open. Closing when nothing is
    // open has to be harmless.
    Viewport::close();
    MStatus status;
    M3dView view = M3dView::active3dView(&status);
    EXPECT_FALSE(status);
    EXPECT_FALSE(view.beginGL());
    // There is no status to look at; the point is that the call returns without a current GL
    // context to draw with.
    view.setDrawColor(MColor(1.0f, 0.0f, 0.0f));
    EXPECT_FALSE(view.endGL());
    M3dView unattached;
    EXPECT_FALSE(unattached.beginGL());
    unattached.displayStyle(&status);
    EXPECT_FALSE(status);

    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(kx::view::writeSnapshot((fs::temp_directory_path() / "kx_never.png").string()));
    EXPECT_NE(::testing::internal::GetCapturedStderr().find("no view is open"), std::string::npos);

    std::string error;
    // A width of zero must be refused with a null result and a message, not with a view of no
    // pixels.
    EXPECT_EQ(Viewport::open(0, 10, &error), nullptr);
    EXPECT_FALSE(error.empty());
}
