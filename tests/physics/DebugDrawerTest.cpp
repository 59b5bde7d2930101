/*
 * Checks what the debug drawer sends out by giving it a RecordingSink, which turns calls into
 * text. Most tests compare the complete list in order, so an extra, missing or moved call fails
 * them as surely as a wrong number. The last test goes through a real scene, which owns its
 * drawer, and draws the same body at two scales.
 */
#include "PhysicsFixtures.h"

#include "RecordingSink.h"
#include "physics/bullet/GLDebugDrawer.h"
#include "physics/bullet/ZqBulletBoxActor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace physics_test;

TEST(GLDebugDrawer, LinesCarryTheirColoursToTheirEnds)
{
    GLDebugDrawer drawer;
    RecordingSink sink;
    drawer.setSink(&sink);
    drawer.drawLine(btVector3(0, 0, 0), btVector3(1, 2, 3), btVector3(1, 0, 0));
    // The colour is repeated before each vertex, and alpha is 1 because drawLine receives only
    // three colour components.
    const std::vector<std::string> expected = {"begin 0",        "color 1 0 0 1", "vertex 0 0 0",
                                               "color 1 0 0 1", "vertex 1 2 3",  "end"};
    EXPECT_EQ(sink.calls, expected);
}

TEST(GLDebugDrawer, TriangleGetsItsUnitNormal)
{
    GLDebugDrawer drawer;
    RecordingSink sink;
    drawer.setSink(&sink);
    drawer.drawTriangle(btVector3(0, 0, 0), btVector3(1, 0, 0), btVector3(0, 1, 0), btVector3(0, 1, 0), 0.5f);
    // The edges (1,0,0) and (0,1,0) cross to (0,0,1), so the order of the corners decides which
    // way the normal points.
    const std::vector<std::string> expected = {"begin 1",      "color 0 1 0 0.5", "normal 0 0 1", "vertex 0 0 0",
                                               "vertex 1 0 0", "vertex 0 1 0",    "end"};
    EXPECT_EQ(sink.calls, expected);
}

TEST(GLDebugDrawer, ContactPointAndBoxAndText)
{
    GLDebugDrawer drawer;
    RecordingSink sink;
    drawer.setSink(&sink);
    drawer.drawContactPoint(btVector3(1, 1, 1), btVector3(0, 1, 0), 2, 5, btVector3(0, 0, 1));
    drawer.draw3dText(btVector3(4, 5, 6), "ignored");
    drawer.drawAlphaBox(btVector3(0, 0, 0), btVector3(2, 4, 6), btVector3(1, 1, 1), 0.25f);
    // The contact line runs from the point along the normal by the distance 2, from (1,1,1) to
    // (1,3,1); the lifetime 5 leaves no trace. Text only moves the raster position. The box from
    // (0,0,0) to (2,4,6) becomes a move to its centre (1,2,3) and a scale by its full size.
    const std::vector<std::string> expected = {
        "color 0 0 1 1", "begin 0",     "vertex 1 1 1",   "vertex 1 3 1", "end",  "rasterPos 1 1 1",
        "rasterPos 4 5 6", "color 1 1 1 0.25", "push", "translate 1 2 3", "scale 2 4 6", "pop"};
    EXPECT_EQ(sink.calls, expected);
}

TEST(GLDebugDrawer, SphereIsSixBandsOfSixColumns)
{
    GLDebugDrawer drawer;
    RecordingSink sink;
    drawer.setSink(&sink);
    drawer.drawSphere(btVector3(1, 2, 3), 2, btVector3(1, 0, 0));
    int strips = 0, vertices = 0;
    for (const std::string& call : sink.calls) {
        strips += call == "begin 2";
        // Finding the word at position 0 makes this a prefix test, since the coordinates after it
        // vary; the true or false result adds 1 or 0.
        vertices += call.rfind("vertex", 0) == 0;
    }
    EXPECT_EQ(strips, 6);
    EXPECT_EQ(vertices, 6 * 6 * 2);
    EXPECT_EQ(sink.calls[2], "translate 1 2 3");
    EXPECT_EQ(sink.calls.back(), "pop");
}

TEST(GLDebugDrawer, WarningsArePrintedOneLineEach)
{
    GLDebugDrawer drawer;
    ::testing::internal::CaptureStdout();
    drawer.reportErrorWarning("abc");
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "abc\n");
}

TEST(GLDebugDrawer, WithoutASinkNothingIsDrawn)
{
    GLDebugDrawer drawer;
    EXPECT_EQ(drawer.getDebugMode(), 0);
    drawer.setDebugMode(3);
    EXPECT_EQ(drawer.getDebugMode(), 3);
    // These calls must return without reaching for a sink. The triangle's three corners also
    // coincide, so it has no normal to compute.
    drawer.drawLine(btVector3(0, 0, 0), btVector3(1, 1, 1), btVector3(1, 1, 1));
    drawer.drawSphere(btVector3(0, 0, 0), 1, btVector3(1, 1, 1));
    drawer.drawTriangle(btVector3(0, 0, 0), btVector3(0, 0, 0), btVector3(0, 0, 0), btVector3(1, 1, 1), 1);
}

TEST(BulletScene, DebugViewIsDrawnInEngineUnitsWhateverTheScale)
{
    auto scene = makeScene();
    ZqBulletBoxActor box;
    ZqActorDesc desc;
    desc.scene = scene.get();
    desc.density = 1;
    box.create(desc, Zq::ZqVector<float>(1, 1, 1));
    box.setGlobalPose(translation(0, 3, 0));

    RecordingSink unit, small;
    scene->debugDrawer().setSink(&unit);
    scene->debugDraw(1);
    scene->debugDrawer().setSink(&small);
    scene->debugDraw(0.01f);
    EXPECT_FALSE(unit.calls.empty());
    // The sink writes numbers with six significant digits, so tiny rounding differences between
    // the two scales do not show up in the text.
    EXPECT_EQ(unit.calls, small.calls);
    // A box of half extent 1 centred at y = 3 has a corner at (1, 4, 1).
    EXPECT_NE(std::find(unit.calls.begin(), unit.calls.end(), "vertex 1 4 1"), unit.calls.end());
}

}  // namespace
