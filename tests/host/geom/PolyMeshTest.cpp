// Meshes: creation keeps order and refuses inconsistent arrays; edge numbering; triangulation; UVs.
#include "geom/PolyMesh.h"
#include "geom/Tessellator.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace kx::geom;

namespace {

struct Arrays {
    int nv, np;
    std::vector<FVec3> points;
    std::vector<int> counts, connects;
};

bool build(PolyMesh& m, const Arrays& a, std::string* error = nullptr)
{
    return m.create(a.nv, a.np, a.points, a.counts.data(), a.counts.size(), a.connects.data(), a.connects.size(),
                    error);
}

// Two quads side by side plus a triangle on top, and an unused vertex 6 in the middle of the list.
//   3---4---5
//   | 0 | 1 |     triangle 2: 3, 4, 7 (7 above)
//   0---1---2
Arrays twoQuadsAndTriangle()
{
    return {8, 3,
            {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {0, 1, 0}, {1, 1, 0}, {2, 1, 0}, {9, 9, 9}, {0.5f, 2, 0}},
            {4, 4, 3},
            {0, 1, 4, 3, 1, 2, 5, 4, 3, 4, 7}};
}

double triangleArea(const PolyMesh& m, const std::vector<int>& ids)
{
    double area = 0;
    for (size_t t = 0; t < ids.size(); t += 3) {
        const Vec3 a = m.points()[ids[t]].toVec3(), b = m.points()[ids[t + 1]].toVec3(),
                   c = m.points()[ids[t + 2]].toVec3();
        area += 0.5 * (b - a).cross(c - a).length();
    }
    return area;
}

} // namespace

TEST(PolyMesh, KeepsOrderAndUnusedVertices)
{
    PolyMesh m;
    ASSERT_TRUE(build(m, twoQuadsAndTriangle()));
    EXPECT_EQ(m.numVertices(), 8);
    EXPECT_EQ(m.numPolygons(), 3);
    EXPECT_EQ(m.points()[6], FVec3(9, 9, 9));
    EXPECT_EQ(m.polygonVertexCount(1), 4);
    EXPECT_EQ(std::vector<int>(m.polygonVertices(1), m.polygonVertices(1) + 4), (std::vector<int>{1, 2, 5, 4}));
    EXPECT_TRUE(m.vertexFaces(6).empty());
}

TEST(PolyMesh, EdgesNumberedByFirstAppearance)
{
    PolyMesh m;
    ASSERT_TRUE(build(m, twoQuadsAndTriangle()));
    const int expected[][2] = {{0, 1}, {1, 4}, {4, 3}, {3, 0}, {1, 2}, {2, 5}, {5, 4}, {4, 7}, {7, 3}};
    ASSERT_EQ(m.numEdges(), 9);
    for (int e = 0; e < 9; ++e) {
        EXPECT_EQ(m.edgeVertex(e, 0), expected[e][0]) << e;
        EXPECT_EQ(m.edgeVertex(e, 1), expected[e][1]) << e;
        EXPECT_TRUE(m.isEdgeSmooth(e));
    }
    // Shared edges list their polygons in order; polygon edges follow the corners.
    EXPECT_EQ(m.edgeFaceCount(1), 2);
    EXPECT_EQ(m.edgeFaces(1)[0], 0);
    EXPECT_EQ(m.edgeFaces(1)[1], 1);
    EXPECT_EQ(m.polygonEdge(1, 3), 1); // 4 -> 1 is edge 1 walked backwards
    EXPECT_EQ(m.polygonEdge(2, 0), 2);
    EXPECT_EQ(m.connectedFaces(0), (std::vector<int>{1, 2}));
    m.setEdgeSmooth(4, false);
    EXPECT_FALSE(m.isEdgeSmooth(4));
}

TEST(PolyMesh, RefusesInconsistentArraysAndKeepsItsState)
{
    struct Case {
        const char* name;
        Arrays arrays;
    };
    const Arrays good = twoQuadsAndTriangle();
    auto with = [&](auto change) {
        Arrays a = good;
        change(a);
        return a;
    };
    const Case bad[] = {
        {"vertex count", with([](Arrays& a) { a.nv = 7; })},
        {"polygon count", with([](Arrays& a) { a.np = 2; })},
        {"counts sum", with([](Arrays& a) { a.counts[2] = 4; })},
        {"index out of range", with([](Arrays& a) { a.connects[10] = 8; })},
        {"negative index", with([](Arrays& a) { a.connects[0] = -1; })},
        {"two-sided polygon", with([](Arrays& a) { a.counts = {4, 4, 2, 1}; a.np = 4; })},
        {"repeated corner", with([](Arrays& a) { a.connects[1] = 0; })},
        {"NaN point", with([](Arrays& a) { a.points[2].y = std::nanf(""); })},
        {"infinite point", with([](Arrays& a) { a.points[6].x = INFINITY; })},
    };
    PolyMesh m;
    ASSERT_TRUE(build(m, good));
    for (const Case& c : bad) {
        std::string error;
        EXPECT_FALSE(build(m, c.arrays, &error)) << c.name;
        EXPECT_FALSE(error.empty()) << c.name;
        EXPECT_EQ(m.numPolygons(), 3) << c.name;
        EXPECT_EQ(m.numEdges(), 9) << c.name;
    }
    // The empty mesh is a valid mesh.
    ASSERT_TRUE(build(m, {0, 0, {}, {}, {}}));
    EXPECT_EQ(m.numVertices(), 0);
    EXPECT_EQ(m.numEdges(), 0);
    EXPECT_TRUE(m.vertexNormals().empty());
}

TEST(PolyMesh, TriangulationUsesMeshVertexIdsAndCoversTheArea)
{
    // An L-shaped hexagon (concave at vertex 13) after some unused vertices.
    Arrays a{14, 2, {}, {3, 6}, {}};
    a.points.resize(8, FVec3(5, 5, 5));
    const FVec3 ell[6] = {{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {1, 1, 0}, {1, 2, 0}, {0, 2, 0}};
    a.points.insert(a.points.end(), ell, ell + 6);
    a.connects = {0, 1, 2, 8, 9, 10, 11, 12, 13};
    PolyMesh m;
    ASSERT_TRUE(build(m, a));
    std::vector<int> ids;
    EXPECT_EQ(m.triangulate(0, &ids), 1);
    EXPECT_EQ(ids, (std::vector<int>{0, 1, 2}));
    ids.clear();
    ASSERT_EQ(m.triangulate(1, &ids), 4);
    for (int id : ids)
        EXPECT_TRUE(id >= 8 && id <= 13) << id;
    EXPECT_NEAR(triangleArea(m, ids), 3.0, 1e-6);
    EXPECT_NEAR(m.polygonArea(1), 3.0, 1e-6);
    // Every triangle keeps the polygon's winding (+z).
    for (size_t t = 0; t < ids.size(); t += 3) {
        const Vec3 p0 = m.points()[ids[t]].toVec3(), p1 = m.points()[ids[t + 1]].toVec3(),
                   p2 = m.points()[ids[t + 2]].toVec3();
        EXPECT_GT((p1 - p0).cross(p2 - p0).z, 0.0);
    }
    // Convex polygons come out as a fan from their first corner.
    PolyMesh q;
    ASSERT_TRUE(build(q, twoQuadsAndTriangle()));
    ids.clear();
    q.triangulate(1, &ids);
    EXPECT_EQ(ids, (std::vector<int>{1, 2, 5, 1, 5, 4}));
}

TEST(PolyMesh, NormalsOfPolygonsAndDegenerateFaces)
{
    PolyMesh m;
    ASSERT_TRUE(build(m, twoQuadsAndTriangle()));
    EXPECT_EQ(m.polygonNormal(0), Vec3(0, 0, 1));
    // Reversed winding flips it.
    Arrays r{3, 1, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {3}, {0, 2, 1}};
    ASSERT_TRUE(build(m, r));
    EXPECT_EQ(m.polygonNormal(0), Vec3(0, 0, -1));
    // A face without area (two coincident corners and a third on the line) has a zero normal and area.
    Arrays z{3, 1, {{0, 0, 0}, {1, 0, 0}, {0, 0, 0}}, {3}, {0, 1, 2}};
    ASSERT_TRUE(build(m, z));
    EXPECT_EQ(m.polygonNormal(0), Vec3());
    EXPECT_EQ(m.polygonArea(0), 0.0);
    const std::vector<Vec3> n = m.vertexNormals();
    EXPECT_EQ(n[0], Vec3());
}

TEST(PolyMesh, UVSetsAndFaceVertexNormals)
{
    PolyMesh m;
    ASSERT_TRUE(build(m, twoQuadsAndTriangle()));
    EXPECT_EQ(m.currentUVSetName(), "map1");
    std::string error;
    EXPECT_FALSE(m.setUVs({0, 1}, {0}, "map1", &error));
    EXPECT_FALSE(m.setUVs({0}, {0}, "other", &error));
    ASSERT_TRUE(m.setUVs({0, 1, 1, 0, 0.5f}, {0, 0, 1, 1, 2}, "map1"));
    EXPECT_FALSE(m.assignUVs({4, 4}, {0, 1, 2, 3, 0, 1, 2, 3}, "map1", &error)); // one count per polygon
    EXPECT_FALSE(m.assignUVs({4, 3, 3}, {0, 1, 2, 3, 0, 1, 2, 3, 2, 4}, "map1", &error)); // count != corners
    EXPECT_FALSE(m.assignUVs({4, 4, 3}, {0, 1, 2, 3, 0, 1, 2, 3, 3, 2, 9}, "map1", &error)); // id
    ASSERT_TRUE(m.assignUVs({4, 0, 3}, {0, 1, 2, 3, 3, 2, 4}, "", &error)) << error;
    EXPECT_EQ(m.uvId(0, 2, ""), 2);
    EXPECT_EQ(m.uvId(1, 0, ""), -1); // polygon 1 has no UVs
    EXPECT_EQ(m.uvId(2, 2, "map1"), 4);

    EXPECT_FALSE(m.setFaceVertexNormal(0, 7, {0, 0, 1})); // vertex 7 is not on polygon 0
    ASSERT_TRUE(m.setFaceVertexNormal(0, 1, {1, 0, 0}));
    const std::vector<Vec3> n = m.vertexNormals();
    EXPECT_EQ(n[1], Vec3(1, 0, 0));
    EXPECT_EQ(n[2], Vec3(0, 0, 1));
}

TEST(Tessellator, StandardFitTrianglesFollowTheSurface)
{
    // Quarter cylinder as a periodic-free bicubic: one span in U of a cubic arc, degree 1 in V.
    NurbsSurface s;
    std::vector<Vec3> cvs;
    const double k = 0.5522847498;
    const Vec3 arc[4] = {{1, 0, 0}, {1, k, 0}, {k, 1, 0}, {0, 1, 0}};
    for (const Vec3& p : arc)
        for (double z : {0.0, 2.0})
            cvs.push_back({p.x, p.y, z});
    ASSERT_TRUE(s.create(cvs, 4, 2, {0, 0, 0, 1, 1, 1}, {0, 1}, 3, 1, Form::kOpen, Form::kOpen));
    PolyMesh m;
    ASSERT_TRUE(tessellate(s, TessellationOptions(), &m));
    EXPECT_GT(m.numPolygons(), 2);
    for (int f = 0; f < m.numPolygons(); ++f) {
        EXPECT_EQ(m.polygonVertexCount(f), 3);
        // Winding follows du x dv, which points away from the axis here.
        const int* v = m.polygonVertices(f);
        const Vec3 c = (m.points()[v[0]].toVec3() + m.points()[v[1]].toVec3() + m.points()[v[2]].toVec3()) / 3.0;
        EXPECT_GT(m.polygonNormal(f).dot(Vec3(c.x, c.y, 0)), 0.0);
    }
    for (const FVec3& p : m.points())
        EXPECT_NEAR(std::hypot(p.x, p.y), 1.0, 1e-3);

    auto area = [](const PolyMesh& mesh) {
        double sum = 0;
        for (int f = 0; f < mesh.numPolygons(); ++f)
            sum += mesh.polygonArea(f);
        return sum;
    };
    const double kPi = 3.14159265358979323846;
    EXPECT_NEAR(area(m), kPi, 0.05); // quarter cylinder of radius 1, height 2

    // Trimming away half the height keeps half the area.
    s.setTrimRegion(TrimRegion({{{0, 0}, {1, 0}, {1, 0.5}, {0, 0.5}}}));
    ASSERT_TRUE(tessellate(s, TessellationOptions(), &m));
    EXPECT_NEAR(area(m), kPi / 2, 0.05);
}
