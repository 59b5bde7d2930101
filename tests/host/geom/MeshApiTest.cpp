// The mesh function set and iterators over data objects and shapes.
#include "dag/Hierarchy.h"
#include "dg/Graph.h"

#include <maya/MDagPath.h>
#include <maya/MFnDependencyNode.h>
#include <maya/MFnMesh.h>
#include <maya/MFnMeshData.h>
#include <maya/MItMeshEdge.h>
#include <maya/MItMeshPolygon.h>
#include <maya/MItMeshVertex.h>
#include <maya/MPlug.h>
#include "core/kxArrayAccess.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Checks the mesh function set and the edge, polygon and vertex iterators on one small mesh whose
// numbers can be worked out by hand. Quad supplies the arrays, and each test passes them to
// MFnMesh::create after the fixture has opened a new scene. The earlier tests build into a free
// mesh data object and read it back through function sets and iterators attached to that object.
// The last one builds a shape under two transforms and compares object space with world space,
// through a DAG path and through the worldMesh plug.
constexpr double kPi = 3.14159265358979323846;

// A unit quad (0..1 in x and y) and a triangle beside it, plus one unused vertex.
struct Quad {
    MPointArray points;
    MIntArray counts, connects;
    Quad()
    {
        const double p[6][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {2, 0, 0}, {7, 7, 7}};
        for (const auto& q : p)
            points.append(MPoint(q[0], q[1], q[2]));
        for (int c : {4, 3})
            counts.append(c);
        // The triangle 1, 4, 2 shares the side between vertices 1 and 2 with the quad and runs
        // along it the other way.
        for (int v : {0, 1, 2, 3, 1, 4, 2})
            connects.append(v);
    }
};

class MeshApi : public ::testing::Test {
protected:
    void SetUp() override { kx::dg::Graph::instance().newScene(); }
};

} // namespace

TEST_F(MeshApi, CreateIntoDataKeepsOrderAndCounts)
{
    const Quad q;
    MFnMeshData dataFn;
    MObject data = dataFn.create();
    MFnMesh fn;
    MStatus st;
    // Given a data object as parent, create fills that object and returns it instead of making
    // nodes.
    MObject made = fn.create(6, 2, q.points, q.counts, q.connects, data, &st);
    ASSERT_TRUE(st);
    EXPECT_EQ(made, data);
    EXPECT_EQ(fn.numVertices(), 6);
    EXPECT_EQ(fn.numPolygons(), 2);
    // 4 + 3 sides, less the one both faces share.
    EXPECT_EQ(fn.numEdges(), 6);
    MPointArray back;
    ASSERT_TRUE(fn.getPoints(back, MSpace::kObject));
    // The vertex no face uses keeps its place and its index.
    EXPECT_EQ(back[5], MPoint(7, 7, 7));
    MIntArray verts;
    fn.getPolygonVertices(1, verts);
    EXPECT_EQ(std::vector<int>(kxVec(verts)), (std::vector<int>{1, 4, 2}));
    EXPECT_EQ(fn.currentUVSetName(), MString("map1"));

    // Edge order and ends, through the iterator; connected faces in polygon order.
    MItMeshEdge edges(data);
    // Edges are numbered as they are first met walking the faces: the quad gives 0 to 3, the
    // triangle adds 1-4 and 4-2, and its last side is edge 1 again.
    const int expected[][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {1, 4}, {4, 2}};
    int e = 0;
    for (; !edges.isDone(); edges.next(), ++e) {
        EXPECT_EQ(edges.index(0), expected[e][0]);
        EXPECT_EQ(edges.index(1), expected[e][1]);
        MIntArray faces;
        edges.getConnectedFaces(faces);
        // Only edge 1 lies between both faces.
        EXPECT_EQ(faces.length(), e == 1 ? 2u : 1u);
        EXPECT_TRUE(edges.isSmooth());
    }
    // The loop would also pass if the iterator stopped early, so the number of edges seen is
    // checked too.
    EXPECT_EQ(e, 6);
}

TEST_F(MeshApi, InconsistentArraysFailAndLeaveAnEmptyMesh)
{
    const Quad q;
    MFnMeshData dataFn;
    MObject data = dataFn.create();
    MFnMesh fn;
    // Filled with a good mesh first, so that the failed create below has something to clear.
    ASSERT_TRUE(fn.create(6, 2, q.points, q.counts, q.connects, data).isNull() == false);
    MIntArray badConnects = q.connects;
    // Valid vertex indices run from 0 to 5.
    badConnects[6] = 9;
    MStatus st;
    EXPECT_TRUE(fn.create(6, 2, q.points, q.counts, badConnects, data, &st).isNull());
    EXPECT_FALSE(st);
    // Read through a new function set: the data holds no mesh now, not the earlier one.
    MFnMesh after(data);
    EXPECT_EQ(after.numVertices(), 0);
    EXPECT_EQ(after.numPolygons(), 0);
    // Float points and an empty mesh are fine.
    MFloatPointArray none;
    // Zero vertices and faces still succeed and return an object, unlike the inconsistent arrays
    // above.
    EXPECT_FALSE(fn.create(0, 0, none, MIntArray(), MIntArray(), data).isNull());
}

TEST_F(MeshApi, TrianglesNormalsAndUVsThroughThePolygonIterator)
{
    const Quad q;
    MObject data = MFnMeshData().create();
    MFnMesh fn;
    fn.create(6, 2, q.points, q.counts, q.connects, data);
    MFloatArray u, v;
    // Five UVs for the five vertices in use, so a UV id equals its vertex index.
    for (float x : {0.f, 1.f, 1.f, 0.f, 2.f}) u.append(x);
    for (float y : {0.f, 0.f, 1.f, 1.f, 0.f}) v.append(y);
    ASSERT_TRUE(fn.setUVs(u, v));
    MIntArray uvCounts, uvIds;
    for (int c : {4, 3}) uvCounts.append(c);
    for (int i : {0, 1, 2, 3, 1, 4, 2}) uvIds.append(i);
    // Comes after setUVs, since the ids index into that list; the counts match the number of
    // corners of each face.
    ASSERT_TRUE(fn.assignUVs(uvCounts, uvIds));

    MItMeshPolygon it(data);
    int prev;
    ASSERT_TRUE(it.setIndex(0, prev));
    int n = 0;
    it.numTriangles(n);
    EXPECT_EQ(n, 2);
    MPointArray pts;
    MIntArray ids;
    it.getTriangles(pts, ids);
    // The quad is split as a fan from its first corner.
    EXPECT_EQ(std::vector<int>(kxVec(ids)), (std::vector<int>{0, 1, 2, 0, 2, 3}));
    MVector normal;
    it.getNormal(normal);
    // The corners run counter-clockwise in the xy plane, so the normal points along +z.
    EXPECT_NEAR((normal - MVector(0, 0, 1)).length(), 0.0, 1e-12);
    double area = 0;
    it.getArea(area);
    EXPECT_NEAR(area, 1.0, 1e-9);
    float2 uv;
    // The index is a corner of this face; corner 2 is vertex 2, whose UV is (1, 1).
    ASSERT_TRUE(it.getUV(2, uv));
    EXPECT_EQ(uv[0], 1.f);
    EXPECT_EQ(uv[1], 1.f);
    MIntArray faces;
    it.getConnectedFaces(faces);
    EXPECT_EQ(std::vector<int>(kxVec(faces)), (std::vector<int>{1}));

    MItMeshVertex vit(data);
    // Vertex 4 belongs to the triangle alone, so it has a UV on face 1 and none on face 0.
    ASSERT_TRUE(vit.setIndex(4, prev));
    ASSERT_TRUE(vit.getUV(1, uv));
    EXPECT_EQ(uv[0], 2.f);
    EXPECT_FALSE(vit.getUV(0, uv)); // vertex 4 is not on polygon 0
}

TEST_F(MeshApi, WorldSpaceGoesThroughParentedRotatedScaledTransforms)
{
    const Quad q;
    MFnMesh fn;
    MObject top = kx::dg::Graph::instance().createNode("transform", "top");
    // With a null parent, create makes a transform with the shape below it and returns the
    // transform, so the path further down has to be extended to the shape.
    MObject transform = fn.create(6, 2, q.points, q.counts, q.connects, MObject::kNullObj);
    ASSERT_TRUE(transform.hasFn(MFn::kTransform));
    ASSERT_TRUE(kx::dag::Hierarchy::instance().reparent(transform, top));
    // Plug values for angles are in radians here.
    MFnDependencyNode(top).findPlug("rotateZ").setValue(kPi / 2);
    MFnDependencyNode(top).findPlug("scaleX").setValue(3.0);
    MFnDependencyNode(transform).findPlug("translateX").setValue(1.0);

    MDagPath path;
    MDagPath::getAPathTo(transform, path);
    ASSERT_TRUE(path.extendToShape());
    MFnMesh shapeFn(path);
    MPointArray obj, world;
    ASSERT_TRUE(shapeFn.getPoints(obj, MSpace::kObject));
    ASSERT_TRUE(shapeFn.getPoints(world, MSpace::kWorld));
    ASSERT_EQ(obj.length(), 6u);
    // Object (1,0,0) -> +1 in x = (2,0,0) -> scale x3 = (6,0,0) -> rotate 90 about z = (0,6,0).
    EXPECT_EQ(obj[1], MPoint(1, 0, 0));
    EXPECT_NEAR(world[1].x, 0.0, 1e-9);
    EXPECT_NEAR(world[1].y, 6.0, 1e-9);
    MVector n;
    shapeFn.getPolygonNormal(0, n, MSpace::kWorld);
    // Neither a turn about z nor a scale along x tilts a normal that lies along z.
    EXPECT_NEAR((n - MVector(0, 0, 1)).length(), 0.0, 1e-9);

    // The worldMesh plug carries the same transform; its data answers kWorld without a path.
    MPlug wm = MFnDependencyNode(path.node()).findPlug("worldMesh").elementByLogicalIndex(0);
    MObject wdata;
    ASSERT_TRUE(wm.getValue(wdata));
    ASSERT_FALSE(wdata.isNull());
    MFnMesh dataFn(wdata);
    MPointArray fromData;
    ASSERT_TRUE(dataFn.getPoints(fromData, MSpace::kWorld));
    ASSERT_EQ(fromData.length(), 6u);
    EXPECT_NEAR(fromData[1].y, 6.0, 1e-9);
    dataFn.getPoints(fromData, MSpace::kObject);
    EXPECT_EQ(fromData[1], MPoint(1, 0, 0));

    // Moving the parent dirties the child's world mesh.
    MFnDependencyNode(top).findPlug("translateZ").setValue(5.0);
    ASSERT_TRUE(wm.getValue(wdata));
    ASSERT_TRUE(MFnMesh(wdata).getPoints(fromData, MSpace::kWorld));
    ASSERT_EQ(fromData.length(), 6u);
    // The point has z = 0 below the parent, and the rotation and scale leave z alone, so world z
    // is just the new 5.
    EXPECT_NEAR(fromData[1].z, 5.0, 1e-9);

    // Edits through a path reach the shape.
    ASSERT_TRUE(shapeFn.setPoint(5, MPoint(0, 0, 1), MSpace::kWorld));
    MPoint p;
    shapeFn.getPoint(5, p, MSpace::kWorld);
    // Setting goes through the inverse of the path's transform and reading through the transform
    // itself, so the point has to survive the round trip; the wider tolerance leaves room for
    // rounding.
    EXPECT_NEAR((p - MPoint(0, 0, 1)).length(), 0.0, 1e-6);
}
