// The DAG and geometry MEL commands, run through the interpreter.
#include "dg/Graph.h"
#include "host/mel/MelTestSupport.h"
#include "mel/MelHost.h"

#include <maya/MDagPath.h>
#include <maya/MFnDagNode.h>
#include <maya/MFnMesh.h>
#include <maya/MFnNurbsCurve.h>
#include <maya/MFnNurbsSurface.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <unistd.h>

namespace {

class DagMel : public ::testing::Test {
protected:
    void SetUp() override { kx::dg::Graph::instance().newScene(); }
    // Runs a command that is expected to succeed. The check is not fatal, so the value is returned
    // even after a failure, with the command and the captured errors in the report. Commands meant
    // to fail go to m.run directly, since here they would fail the test.
    kx::mel::MelValue run(const std::string& text)
    {
        kx::mel::MelRunResult r = m.run(text);
        EXPECT_TRUE(r.ok) << text << "\n" << m.errors;
        return r.value;
    }
    // Finds a node by its bare name, so the name has to be unique in the scene. A missing node
    // records a failure and the caller goes on with an empty path.
    MDagPath path(const char* name)
    {
        MDagPath p;
        EXPECT_TRUE(MDagPath::getAPathTo(kx::dg::Graph::instance().findNode(name), p)) << name;
        return p;
    }
    CapturedMel m;
};

} // namespace

TEST_F(DagMel, CreationCommandsMakeShapesWithHistory)
{
    const auto plane = run("nurbsPlane -w 4 -lr 0.5 -d 3 -u 2 -v 1 -ax 0 0 1 -p 1 0 0");
    // The command returns the transform and the history node but not the shape, which is why the
    // shape is looked up by its default name below.
    ASSERT_EQ(plane.asStringArray().size(), 2u);
    EXPECT_EQ(plane.asStringArray()[0], "nurbsPlane1");
    EXPECT_EQ(plane.asStringArray()[1], "makeNurbPlane1");
    MFnNurbsSurface surface(path("nurbsPlaneShape1"));
    // The number of CVs is spans plus degree: 2 + 3 = 5 in U and 1 + 3 = 4 in V.
    EXPECT_EQ(surface.numCVsInU(), 5);
    EXPECT_EQ(surface.numCVsInV(), 4);
    MPoint corner;
    surface.getPointAtParam(1.0, 1.0, corner);
    // Width 4 and ratio 0.5 make the plane 4 by 2. Half of each added to the centre (1,0,0) gives
    // the corner (3,1,0).
    EXPECT_NEAR((corner - MPoint(3, 1, 0)).length(), 0.0, 1e-12);
    // Changing the history node reshapes the surface.
    run("setAttr makeNurbPlane1.width 2");
    surface.getPointAtParam(1.0, 1.0, corner);
    // The ratio still applies, so width 2 gives length 1 and the corner (1 + 1, 0.5, 0). The
    // function set from before the change must see the new geometry.
    EXPECT_NEAR((corner - MPoint(2, 0.5, 0)).length(), 0.0, 1e-12);

    run("circle -c 0 0 0 -nr 0 0 1 -sw 360 -r 0.5 -d 1 -ut 0 -tol 0.01 -s 8 -ch 1");
    MFnNurbsCurve circle(path("nurbsCircleShape1"));
    EXPECT_EQ(circle.degree(), 1);
    // Eight straight sections need 8 + 1 CVs, the last one closing the loop.
    EXPECT_EQ(circle.numCVs(), 9);
    EXPECT_EQ(circle.form(), MFnNurbsCurve::kPeriodic);

    // A periodic curve of degree 1 repeats its first point at the end. Five points need 5 + 1 - 1
    // = 5 knots, here -1 to 3.
    run("curve -d 1 -per on -p 0.5 0.5 0 -p -0.5 0.5 0 -p -0.5 -0.5 0 -p 0.5 -0.5 0 -p 0.5 0.5 0 "
        "-k -1 -k 0 -k 1 -k 2 -k 3");
    MFnNurbsCurve square(path("curveShape1"));
    EXPECT_EQ(square.form(), MFnNurbsCurve::kPeriodic);
    EXPECT_NEAR(square.length(), 4.0, 1e-12);

    run("polyPlane -w 2 -h 3 -sx 2 -sy 3");
    MFnMesh pplane(path("pPlaneShape1"));
    // A grid of 2 by 3 faces has (2 + 1) x (3 + 1) = 12 vertices.
    EXPECT_EQ(pplane.numVertices(), 12);
    EXPECT_EQ(pplane.numPolygons(), 6);
    run("polyCube -w 1 -h 2 -d 3 -ch 0");
    MFnMesh cube(path("pCubeShape1"));
    EXPECT_EQ(cube.numPolygons(), 6);

    // Bad input fails with a message, never a crash.
    EXPECT_FALSE(m.run("nurbsPlane -d 0").ok);
    // One point is too few for a curve of any degree.
    EXPECT_FALSE(m.run("curve -p 0 0 0").ok);
    EXPECT_FALSE(m.run("curve -d 1 -per on -p 0 0 0 -p 1 0 0 -p 2 0 0").ok); // does not close
}

TEST_F(DagMel, GroupParentAndXformKeepWorldPositions)
{
    run("group -em -name rig");
    run("polyCube -n box");
    run("setAttr rig.translateX 5");
    run("setAttr box.translateY 2");
    // Parenting changes the local translation to make up for the new parent. The box stays at
    // world x 0 under a rig at x 5, so its local x becomes -5.
    run("parent box rig");
    EXPECT_EQ(MFnDagNode(path("box").node()).fullPathName(), MString("|rig|box"));
    auto t = run("xform -q -ws -t box").fa();
    ASSERT_EQ(t.size(), 3u);
    EXPECT_NEAR(t[0], 0.0, 1e-9); // the world position stayed
    EXPECT_NEAR(t[1], 2.0, 1e-9);
    t = run("xform -q -t box").fa();
    EXPECT_NEAR(t[0], -5.0, 1e-9);
    // Through the host's interpreter, which keeps the undo queue.
    kx::mel::MelHost& host = kx::mel::MelHost::instance();
    ASSERT_TRUE(host.run("parent -w box", true).ok);
    EXPECT_EQ(MFnDagNode(path("box").node()).fullPathName(), MString("|box"));
    ASSERT_TRUE(host.run("undo", false).ok);
    EXPECT_EQ(MFnDagNode(path("box").node()).fullPathName(), MString("|rig|box"));
    // Undo has to restore the local offset as well as the parent. With the parent alone the box
    // would sit at world x 5.
    t = run("xform -q -ws -t box").fa();
    EXPECT_NEAR(t[0], 0.0, 1e-9);
    EXPECT_FALSE(m.run("parent rig rig").ok);
    run("setAttr rig.rotateZ 90");
    const auto ro = run("xform -q -ws -ro rig").fa();
    // The command reports degrees. The rig is at the top level, so its world rotation is its own.
    EXPECT_NEAR(ro[2], 90.0, 1e-9);
}

TEST_F(DagMel, MakeIdentityFreezesScaleIntoTheCVs)
{
    run("nurbsPlane -w 2 -d 1 -ax 0 1 0 -n plate");
    run("setAttr plate.scaleX 3");
    run("setAttr plate.translateZ 1");
    MFnNurbsSurface before(path("plateShape"));
    MPointArray worldBefore;
    before.getCVs(worldBefore, MSpace::kWorld);
    run("makeIdentity -apply true -scale true plate");
    // Only scale was asked for, so scaleX goes back to 1 while the translation keeps its value.
    EXPECT_EQ(run("getAttr plate.scaleX").asFloat(), 1.0);
    EXPECT_EQ(run("getAttr plate.translateZ").asFloat(), 1.0);
    MFnNurbsSurface after(path("plateShape"));
    MPointArray worldAfter, objectAfter;
    after.getCVs(worldAfter, MSpace::kWorld);
    after.getCVs(objectAfter, MSpace::kObject);
    // The lengths must match before the loop, which reads both arrays with the same index.
    ASSERT_EQ(worldAfter.length(), worldBefore.length());
    for (unsigned i = 0; i < worldAfter.length(); ++i)
        EXPECT_NEAR((worldAfter[i] - worldBefore[i]).length(), 0.0, 1e-9);
    // The CVs now span 3 x the width in object space.
    double lo = 1e9, hi = -1e9;
    for (unsigned i = 0; i < objectAfter.length(); ++i) {
        lo = std::min(lo, objectAfter[i].x);
        hi = std::max(hi, objectAfter[i].x);
    }
    // The plate was 2 wide and scaled by 3, so its points now span 2 x 3 = 6 with no scale left on
    // the transform.
    EXPECT_NEAR(hi - lo, 6.0, 1e-9);
}

TEST_F(DagMel, ExportsSelectedMeshesAsObj)
{
    // The new plane is left selected by its creation command, and the export below relies on that
    // selection.
    run("polyPlane -w 2 -h 2 -sx 1 -sy 1 -n floor");
    run("setAttr floor.translateY 3");
    // The process id keeps test runs that go on at the same time from sharing a file.
    const std::string path = ::testing::TempDir() + "kx_export_test_" + std::to_string(getpid()) + ".obj";
    // A leftover file is removed first, so that opening it later proves this export wrote it.
    std::remove(path.c_str());
    run("file -force -type \"OBJexport\" -exportSelected \"" + path + "\"");
    FILE* f = std::fopen(path.c_str(), "r");
    ASSERT_NE(f, nullptr);
    std::string text;
    char buf[256];
    while (std::fgets(buf, sizeof buf, f))
        text += buf;
    std::fclose(f);
    EXPECT_NE(text.find("o floorShape\n"), std::string::npos) << text;
    // The corner is (-1,0,1) in object space, and translateY lifts it to y 3.
    EXPECT_NE(text.find("v -1 3 1\n"), std::string::npos) << text; // world space
    EXPECT_NE(text.find("vt 1 1\n"), std::string::npos) << text;
    // Vertices are numbered from 1, row by row, so going round the face takes 4 before 3. The
    // order 1, 2, 3, 4 would cross itself.
    EXPECT_NE(text.find("f 1/1 2/2 4/4 3/3\n"), std::string::npos) << text;
    // Without -force an existing file is kept; with nothing selected there is nothing to write.
    EXPECT_FALSE(m.run("file -type \"OBJexport\" -exportSelected \"" + path + "\"").ok);
    run("select -cl");
    // With -f given, the existing file cannot be the reason for the failure, which leaves the
    // empty selection.
    EXPECT_FALSE(m.run("file -f -type \"OBJexport\" -exportSelected \"" + path + "\"").ok);
    std::remove(path.c_str());
}
