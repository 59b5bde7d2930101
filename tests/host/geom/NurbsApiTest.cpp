// NURBS function sets over data objects and shapes; spaces through a parented transform.
#include "dag/Hierarchy.h"
#include "dg/Graph.h"

#include <maya/MDagPath.h>
#include <maya/MFnDependencyNode.h>
#include <maya/MFnMesh.h>
#include <maya/MFnMeshData.h>
#include <maya/MFnNurbsCurve.h>
#include <maya/MFnNurbsCurveData.h>
#include <maya/MFnNurbsSurface.h>
#include <maya/MFnNurbsSurfaceData.h>
#include <maya/MItMeshPolygon.h>
#include <maya/MPlug.h>
#include <maya/MTesselationParams.h>

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr double kPi = 3.14159265358979323846;

class NurbsApi : public ::testing::Test {
protected:
    void SetUp() override { kx::dg::Graph::instance().newScene(); }
};

MDoubleArray knots(std::initializer_list<double> k)
{
    MDoubleArray a;
    for (double x : k)
        a.append(x);
    return a;
}

// Bicubic single-span patch: P(u, v) = (3u, 3v, 3u^2).
MObject bicubicData(MStatus* status = nullptr)
{
    const double zc[4] = {0, 0, 1, 3};
    MPointArray cvs;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            cvs.append(MPoint(i, j, zc[i]));
    MObject data = MFnNurbsSurfaceData().create();
    MFnNurbsSurface fn;
    fn.create(cvs, knots({0, 0, 0, 1, 1, 1}), knots({0, 0, 0, 1, 1, 1}), 3, 3, MFnNurbsSurface::kOpen,
              MFnNurbsSurface::kOpen, false, data, status);
    return data;
}

} // namespace

TEST_F(NurbsApi, SurfaceDataQueriesAndBadCreate)
{
    MStatus st;
    MObject data = bicubicData(&st);
    ASSERT_TRUE(st);
    MFnNurbsSurface fn(data);
    EXPECT_EQ(fn.numCVsInU(), 4);
    EXPECT_EQ(fn.numKnotsInU(), 6);
    EXPECT_EQ(fn.formInV(), MFnNurbsSurface::kOpen);
    double u0, u1, v0, v1;
    ASSERT_TRUE(fn.getKnotDomain(u0, u1, v0, v1));
    EXPECT_EQ(u1, 1.0);
    MPoint p;
    fn.getPointAtParam(0.5, 0.25, p);
    EXPECT_NEAR((p - MPoint(1.5, 0.75, 0.75)).length(), 0.0, 1e-12);
    const MVector n = fn.normal(0.5, 0.25);
    EXPECT_NEAR(n.length(), 1.0, 1e-12);
    MVector tu, tv;
    fn.getTangents(0.5, 0.25, tu, tv);
    EXPECT_NEAR((n - (tu ^ tv).normal()).length(), 0.0, 1e-12);
    double u = 0, v = 0;
    fn.closestPoint(MPoint(1.5, 0.75, 5.0), &u, &v, false, 0.001);
    EXPECT_NEAR(v, 0.25, 1e-6);

    // CVs that do not fit the knots fail and give a null object.
    MPointArray few(3, MPoint());
    MObject other = MFnNurbsSurfaceData().create();
    MFnNurbsSurface bad;
    EXPECT_TRUE(bad.create(few, knots({0, 0, 0, 1, 1, 1}), knots({0, 0, 0, 1, 1, 1}), 3, 3, MFnNurbsSurface::kOpen,
                           MFnNurbsSurface::kOpen, false, other, &st)
                    .isNull());
    EXPECT_FALSE(st);
    // An unbound set answers with the origin and a failure.
    MFnNurbsSurface unbound;
    EXPECT_FALSE(unbound.getPointAtParam(0.5, 0.5, p));
    EXPECT_EQ(p, MPoint(0, 0, 0, 1));

    // Copy keeps degrees, forms, knots and CVs; changes to the copy leave the source alone.
    MObject copyData = MFnNurbsSurfaceData().create();
    MFnNurbsSurface copy;
    copy.copy(data, copyData, &st);
    ASSERT_TRUE(st);
    MPointArray cvs;
    copy.getCVs(cvs);
    cvs[0] = MPoint(9, 9, 9);
    copy.setCVs(cvs);
    MPoint first;
    fn.getCV(0, 0, first);
    EXPECT_EQ(first, MPoint(0, 0, 0));
}

TEST_F(NurbsApi, WorldQueriesThroughAParentedShape)
{
    MObject top = kx::dg::Graph::instance().createNode("transform", "top");
    MFnNurbsSurface fn;
    MStatus st;
    MObject data = bicubicData();
    MObject transform = fn.copy(data, MObject::kNullObj, &st);
    ASSERT_TRUE(st);
    ASSERT_TRUE(kx::dag::Hierarchy::instance().reparent(transform, top));
    MFnDependencyNode(top).findPlug("rotateX").setValue(kPi / 2); // y -> z, z -> -y
    MFnDependencyNode(transform).findPlug("scaleZ").setValue(2.0);

    MDagPath path;
    MDagPath::getAPathTo(transform, path);
    ASSERT_TRUE(path.extendToShape());
    MFnNurbsSurface shape(path, &st);
    ASSERT_TRUE(st);
    MPoint obj, world;
    shape.getPointAtParam(1.0, 1.0, obj, MSpace::kObject);
    shape.getPointAtParam(1.0, 1.0, world, MSpace::kWorld);
    EXPECT_NEAR((obj - MPoint(3, 3, 3)).length(), 0.0, 1e-12);
    EXPECT_NEAR((world - MPoint(3, -6, 3)).length(), 0.0, 1e-9);
    // The world normal is the object normal through the inverse transpose, still unit length.
    const MVector nw = shape.normal(0.3, 0.6, MSpace::kWorld);
    EXPECT_NEAR(nw.length(), 1.0, 1e-12);
    MVector tu, tv;
    shape.getTangents(0.3, 0.6, tu, tv, MSpace::kWorld);
    EXPECT_NEAR(nw * tu, 0.0, 1e-9);
    EXPECT_NEAR(nw * tv, 0.0, 1e-9);
    // Closest point in world space returns world points and the same parameters.
    double u = 0, v = 0;
    const MPoint q = shape.closestPoint(world + nw * 0.5, &u, &v, false, 0.001, MSpace::kWorld);
    EXPECT_NEAR(u, 1.0, 1e-4);
    EXPECT_NEAR((q - world).length(), 0.0, 1e-4);

    // worldSpace[0] carries the transform; setCVs in object space after undoing it round-trips.
    MObject ws;
    ASSERT_TRUE(MFnDependencyNode(path.node()).findPlug("worldSpace").elementByLogicalIndex(0).getValue(ws));
    MFnNurbsSurface wfn(ws);
    MPointArray wcvs, ocvs;
    wfn.getCVs(wcvs, MSpace::kWorld);
    wfn.getCVs(ocvs, MSpace::kObject);
    EXPECT_NEAR((wcvs[15] - MPoint(3, -6, 3)).length(), 0.0, 1e-9);
    EXPECT_EQ(ocvs[15], MPoint(3, 3, 3));

    // Tessellation into mesh data: triangles with mesh vertex ids.
    MObject meshData = MFnMeshData().create();
    MObject tess = shape.tesselate(MTesselationParams(MTesselationParams::kStandardFitFormat,
                                                      MTesselationParams::kTriangles),
                                   meshData, &st);
    ASSERT_TRUE(st);
    EXPECT_EQ(tess, meshData);
    MFnMesh mesh(meshData);
    EXPECT_GT(mesh.numPolygons(), 2);
    for (MItMeshPolygon it(meshData); !it.isDone(); it.next())
        EXPECT_EQ(it.polygonVertexCount(), 3u);
}

TEST_F(NurbsApi, CurveDataKnotsLengthClosestPoint)
{
    MPointArray cvs;
    for (int i = 0; i < 5; ++i)
        cvs.append(MPoint(i, 0, 0));
    MObject data = MFnNurbsCurveData().create();
    MFnNurbsCurve fn;
    MStatus st;
    fn.create(cvs, knots({0, 0, 0, 1, 2, 2, 2}), 3, MFnNurbsCurve::kOpen, false, false, data, &st);
    ASSERT_TRUE(st);
    EXPECT_EQ(fn.numCVs(), 5);
    EXPECT_EQ(fn.numKnots(), 7);
    EXPECT_EQ(fn.numSpans(), 2);
    EXPECT_EQ(fn.knot(3), 1.0);
    EXPECT_NEAR(fn.length(), 4.0, 1e-9);
    double t = -1;
    const MPoint q = fn.closestPoint(MPoint(10, 1, 0), &t, 0.001);
    EXPECT_EQ(t, 2.0);
    EXPECT_NEAR(q.x, 4.0, 1e-12);
    EXPECT_NEAR(fn.tangent(1.0) * MVector(1, 0, 0), 1.0, 1e-12);
    EXPECT_NEAR(fn.normal(1.0).length(), 1.0, 1e-12);
    EXPECT_NEAR(fn.findParamFromLength(4.0), 2.0, 1e-9);

    // Periodic degree-1 square with the knots -1 .. 3.
    MPointArray sq;
    for (auto p : {MPoint(0.5, 0.5), MPoint(-0.5, 0.5), MPoint(-0.5, -0.5), MPoint(0.5, -0.5), MPoint(0.5, 0.5)})
        sq.append(p);
    MObject sqData = MFnNurbsCurveData().create();
    fn.create(sq, knots({-1, 0, 1, 2, 3}), 1, MFnNurbsCurve::kPeriodic, false, false, sqData, &st);
    ASSERT_TRUE(st);
    EXPECT_EQ(fn.form(), MFnNurbsCurve::kPeriodic);
    EXPECT_NEAR(fn.length(), 4.0, 1e-12);
    double a, b;
    fn.getKnotDomain(a, b);
    EXPECT_EQ(a, -1.0);
    EXPECT_EQ(b, 3.0);
    // A periodic curve whose wrapped CV does not repeat the first is refused.
    sq[4] = MPoint(1, 1, 1);
    EXPECT_TRUE(fn.create(sq, knots({-1, 0, 1, 2, 3}), 1, MFnNurbsCurve::kPeriodic, false, false,
                          MFnNurbsCurveData().create(), &st)
                    .isNull());
    EXPECT_FALSE(st);
}

// The function set keeps its last evaluation for a query at the same parameters: every way the
// geometry can change in between must show in the next answer.
TEST_F(NurbsApi, RepeatedQueriesFollowChangesToTheGeometry)
{
    MObject data = bicubicData();
    MFnNurbsSurface fn(data);
    MPoint before;
    fn.getPointAtParam(0.5, 0.25, before);
    const MVector normalBefore = fn.normal(0.5, 0.25);

    // Through the same function set.
    MPointArray cvs;
    fn.getCVs(cvs);
    for (unsigned k = 0; k < cvs.length(); ++k)
        cvs[k].z += 2.0;
    ASSERT_TRUE(fn.setCVs(cvs));
    MPoint moved;
    fn.getPointAtParam(0.5, 0.25, moved);
    EXPECT_NEAR(moved.z - before.z, 2.0, 1e-12);

    // Through another function set on the same data.
    MFnNurbsSurface other(data);
    for (unsigned k = 0; k < cvs.length(); ++k)
        cvs[k] = MPoint(cvs[k].x, cvs[k].z, -cvs[k].y); // a quarter turn about x
    ASSERT_TRUE(other.setCVs(cvs));
    const MVector turned = fn.normal(0.5, 0.25);
    EXPECT_NEAR((turned - MVector(normalBefore.x, normalBefore.z, -normalBefore.y)).length(), 0.0, 1e-9);

    // Bound to other data between two queries at the same parameters.
    fn.setObject(bicubicData());
    MPoint fresh;
    fn.getPointAtParam(0.5, 0.25, fresh);
    EXPECT_NEAR((fresh - before).length(), 0.0, 1e-12);
}
