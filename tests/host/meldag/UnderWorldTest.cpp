// Curves on surfaces: made in the surface shape's underworld, in the surface's parameter space.
#include "MelDagFixture.h"

#include <maya/MFnDagNode.h>
#include <maya/MFnNurbsCurve.h>
#include <maya/MItDag.h>
#include <maya/MPointArray.h>

namespace {

MObject nodeNamed(const char* name)
{
    MSelectionList list;
    MObject node;
    list.add(name);
    list.getDependNode(0, node);
    return node;
}

} // namespace

TEST_F(MelDag, CurveOnSurfaceLivesInTheSurfacesUnderworldInParameterSpace)
{
    ok("nurbsPlane -n plate -w 20 -ch 0");
    ok("setAttr plate.tx 5");
    EXPECT_EQ(ok("curveOnSurface -d 1 -uv 0.2 0.5 -uv 0.8 0.5 plate"), "curve1");

    const MObject transform = nodeNamed("curve1");
    MFnDagNode fn(transform);
    EXPECT_TRUE(fn.inUnderWorld());
    EXPECT_FALSE(MFnDagNode(nodeNamed("plate")).inUnderWorld());
    EXPECT_EQ(MFnDagNode(fn.parent(0)).name(), "plateShape");

    // The underworld root's first path, shortened by one and two levels: the surface, then its transform.
    MDagPath path;
    ASSERT_TRUE(MDagPath::getAPathTo(fn.dagRoot(), path));
    EXPECT_EQ(MFnDagNode(path.node()).name(), "curve1");
    path.pop();
    EXPECT_EQ(MFnDagNode(path.node()).name(), "plateShape");
    path.pop();
    EXPECT_EQ(MFnDagNode(path.node()).name(), "plate");

    // Its world space output is the (u, v) curve: the plate's transform does not move it.
    MSelectionList list;
    list.add("curveShape1");
    MObject shape;
    list.getDependNode(0, shape);
    MObject data;
    MFnDependencyNode(shape).findPlug("worldSpace").elementByLogicalIndex(0).getValue(data);
    MFnNurbsCurve curve(data);
    MPointArray cvs;
    curve.getCVs(cvs, MSpace::kWorld);
    ASSERT_EQ(cvs.length(), 2u);
    EXPECT_DOUBLE_EQ(cvs[0].x, 0.2);
    EXPECT_DOUBLE_EQ(cvs[1].y, 0.5);

    // DAG walks stay out of the underworld; deleting the surface takes its curves along.
    std::vector<std::string> walked;
    MItDag it;
    for (it.reset(nodeNamed("plate"), MItDag::kDepthFirst); !it.isDone(); it.next())
        walked.push_back(MFnDagNode(it.currentItem()).name().asChar());
    EXPECT_EQ(walked, (Names{"plate", "plateShape"}));
    ok("delete plate");
    EXPECT_EQ(ok("objExists curve1"), "0");
    EXPECT_EQ(ok("undo"), "");
    EXPECT_EQ(ok("objExists curveShape1"), "1");
}

TEST_F(MelDag, CurveOnSurfaceRefusesWhatIsNotASurface)
{
    ok("polyPlane -n floor");
    fails("curveOnSurface -uv 0 0 -uv 1 1 floor", "not a NURBS surface");
    fails("curveOnSurface -uv 0 0 -uv 1 1 nothing", "No object matches");
    ok("nurbsPlane -n plate");
    fails("curveOnSurface -uv 0 0 plate", "two points");
}
