// UVs given to a mesh shape through its current set's name, as a command builds a shape: the name
// is the shape's own, the values and ids land on the shape's mesh, and a shape fed from another
// mesh takes them without changing its source.
#include "dg/Graph.h"

#include <maya/MDagPath.h>
#include <maya/MFloatArray.h>
#include <maya/MFnDependencyNode.h>
#include <maya/MFnMesh.h>
#include <maya/MIntArray.h>
#include <maya/MPlug.h>
#include <maya/MPointArray.h>
#include "core/kxArrayAccess.h"

#include <gtest/gtest.h>

namespace {

class MeshShapeUV : public ::testing::Test {
protected:
    void SetUp() override { kx::dg::Graph::instance().newScene(); }
};

// A quad and a triangle; returns the new shape.
MObject quadAndTriangle()
{
    MPointArray points;
    const double p[5][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {2, 0, 0}};
    for (const auto& q : p)
        points.append(MPoint(q[0], q[1], q[2]));
    MIntArray counts, connects;
    for (int c : {4, 3})
        counts.append(c);
    for (int v : {0, 1, 2, 3, 1, 4, 2})
        connects.append(v);
    MFnMesh fn;
    MObject transform = fn.create(5, 2, points, counts, connects, MObject::kNullObj);
    MDagPath path;
    MDagPath::getAPathTo(transform, path);
    path.extendToShape();
    return path.node();
}

// Gives the shape UVs on its current set, named by the shape; returns the name.
MString giveUVs(const MObject& shape, float offset)
{
    MFnMesh fn(shape);
    MStatus st;
    const MString set = fn.currentUVSetName(&st);
    EXPECT_TRUE(st);
    MFloatArray u, v;
    for (float x : {0.0f, 1.0f, 1.0f, 0.0f, 2.0f}) {
        u.append(x + offset);
        v.append(offset);
    }
    MIntArray counts, ids;
    for (int c : {4, 3})
        counts.append(c);
    for (int i : {0, 1, 2, 3, 1, 4, 2})
        ids.append(i);
    EXPECT_TRUE(fn.setUVs(u, v, &set));
    EXPECT_TRUE(fn.assignUVs(counts, ids, &set));
    return set;
}

std::vector<float> uvsOf(const MObject& shape)
{
    MFnMesh fn(shape);
    MFloatArray u, v;
    EXPECT_TRUE(fn.getUVs(u, v));
    std::vector<float> out(kxVec(u));
    out.insert(out.end(), begin(v), end(v));
    float pu = -1, pv = -1;
    EXPECT_TRUE(fn.getPolygonUV(1, 1, pu, pv));
    out.insert(out.end(), {pu, pv});
    return out;
}

} // namespace

TEST_F(MeshShapeUV, ShapeOwnMeshTakesUVsByItsCurrentSetName)
{
    const MObject shape = quadAndTriangle();
    EXPECT_EQ(giveUVs(shape, 0.5f), MString("map1"));
    // Read back through the shape's evaluated output.
    EXPECT_EQ(uvsOf(shape), (std::vector<float>{0.5f, 1.5f, 1.5f, 0.5f, 2.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 2.5f, 0.5f}));
}

TEST_F(MeshShapeUV, ShapeFedFromAnotherMeshTakesUVsAndLeavesItsSource)
{
    const MObject source = quadAndTriangle();
    const MObject fed = quadAndTriangle();
    giveUVs(source, 0.0f);
    MFnDependencyNode sourceFn(source), fedFn(fed);
    ASSERT_TRUE(kx::dg::Graph::instance().connect(sourceFn.findPlug("outMesh"), fedFn.findPlug("inMesh")));
    EXPECT_EQ(giveUVs(fed, 0.25f), MString("map1"));
    EXPECT_EQ(uvsOf(fed), (std::vector<float>{0.25f, 1.25f, 1.25f, 0.25f, 2.25f, 0.25f, 0.25f, 0.25f, 0.25f, 0.25f,
                                               2.25f, 0.25f}));
    EXPECT_EQ(uvsOf(source), (std::vector<float>{0, 1, 1, 0, 2, 0, 0, 0, 0, 0, 2, 0}));
}

TEST_F(MeshShapeUV, SetNameOfWhatHoldsNoMesh)
{
    MStatus st;
    const MObject empty = kx::dg::Graph::instance().createNode("mesh", "bare");
    ASSERT_FALSE(empty.isNull());
    // A shape without a mesh of its own carries an empty one, with its default set.
    EXPECT_EQ(MFnMesh(empty).currentUVSetName(&st), MString("map1"));
    EXPECT_TRUE(st);
    const MObject transform = kx::dg::Graph::instance().createNode("transform", "t");
    EXPECT_EQ(MFnMesh(transform).currentUVSetName(&st), MString());
    EXPECT_FALSE(st);
}
