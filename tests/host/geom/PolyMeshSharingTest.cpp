// Copies of a mesh hold their polygons, edges, smoothing, UV sets and normals in common until one
// of them changes a part: the change stays with the mesh that made it. A mesh made again from the
// counts and connects of the last one takes its edges, and comes out as a mesh made afresh.
#include "geom/PolyMesh.h"

#include <gtest/gtest.h>

#include <functional>

using namespace kx::geom;

namespace {

// Two quads side by side with a triangle on top; vertex 6 unused.
struct Arrays {
    int nv = 8, np = 3;
    std::vector<FVec3> points{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {0, 1, 0}, {1, 1, 0}, {2, 1, 0}, {9, 9, 9}, {0.5f, 2, 0}};
    std::vector<int> counts{4, 4, 3};
    std::vector<int> connects{0, 1, 4, 3, 1, 2, 5, 4, 3, 4, 7};
};

bool build(PolyMesh& m, const Arrays& a, std::string* error = nullptr)
{
    return m.create(a.nv, a.np, a.points, a.counts.data(), a.counts.size(), a.connects.data(), a.connects.size(),
                    error);
}

PolyMesh withUVsAndNormal()
{
    PolyMesh m;
    EXPECT_TRUE(build(m, Arrays()));
    EXPECT_TRUE(m.setUVs({0, 1, 1, 0, 0.5f}, {0, 0, 1, 1, 2}, "map1"));
    EXPECT_TRUE(m.assignUVs({4, 0, 3}, {0, 1, 2, 3, 3, 2, 4}, ""));
    EXPECT_TRUE(m.setFaceVertexNormal(1, 5, Vec3(0, 0, 1)));
    m.setEdgeSmooth(2, false);
    return m;
}

// Everything a reader can ask of a mesh, as one list of numbers.
std::vector<double> contents(const PolyMesh& m)
{
    std::vector<double> out{double(m.numVertices()), double(m.numPolygons()), double(m.numEdges())};
    for (const FVec3& p : m.points())
        out.insert(out.end(), {p.x, p.y, p.z});
    for (int f = 0; f < m.numPolygons(); ++f) {
        out.push_back(m.polygonVertexCount(f));
        for (int c = 0; c < m.polygonVertexCount(f); ++c)
            out.insert(out.end(), {double(m.polygonVertices(f)[c]), double(m.polygonEdge(f, c))});
    }
    for (int e = 0; e < m.numEdges(); ++e) {
        out.insert(out.end(), {double(m.edgeVertex(e, 0)), double(m.edgeVertex(e, 1)), double(m.isEdgeSmooth(e))});
        out.insert(out.end(), m.edgeFaces(e), m.edgeFaces(e) + m.edgeFaceCount(e));
    }
    for (int s = 0; s < m.numUVSets(); ++s) {
        const PolyMesh::UVSet& set = m.uvSetAt(s);
        out.insert(out.end(), set.name.begin(), set.name.end());
        out.insert(out.end(), set.u.begin(), set.u.end());
        out.insert(out.end(), set.v.begin(), set.v.end());
        out.insert(out.end(), set.ids.begin(), set.ids.end());
    }
    const std::string current = m.currentUVSetName();
    out.insert(out.end(), current.begin(), current.end());
    for (int fv = 0; fv < m.numFaceVertices(); ++fv)
        out.push_back(m.hasFaceVertexNormal(fv));
    for (const Vec3& n : m.vertexNormals())
        out.insert(out.end(), {n.x, n.y, n.z});
    return out;
}

const std::pair<const char*, std::function<void(PolyMesh&)>> kChanges[] = {
    {"a point", [](PolyMesh& m) { m.setPoint(4, FVec3(1, 1, 3)); }},
    {"the points", [](PolyMesh& m) {
         std::vector<FVec3> p = m.points();
         p[7].z = 5;
         ASSERT_TRUE(m.setPoints(p));
     }},
    {"edge smoothing", [](PolyMesh& m) { m.setEdgeSmooth(0, false); }},
    {"UV values", [](PolyMesh& m) { ASSERT_TRUE(m.setUVs({0, 1, 1, 0, 0.25f}, {0, 0, 1, 1, 3}, "")); }},
    {"UV ids", [](PolyMesh& m) { ASSERT_TRUE(m.assignUVs({4, 4, 0}, {0, 1, 2, 3, 1, 4, 2, 3}, "map1")); }},
    {"a UV set in place", [](PolyMesh& m) { m.uvSet("map1")->u[0] = 7; }},
    {"a face-vertex normal", [](PolyMesh& m) { ASSERT_TRUE(m.setFaceVertexNormal(0, 0, Vec3(1, 0, 0))); }},
    {"the polygons", [](PolyMesh& m) {
         Arrays a;
         a.counts = {4, 4};
         a.connects = {0, 1, 4, 3, 1, 2, 5, 4};
         a.np = 2;
         ASSERT_TRUE(build(m, a));
     }},
};

TEST(PolyMeshSharing, ChangesToEitherCopyStayWithIt)
{
    for (const auto& change : kChanges) {
        for (bool onCopy : {true, false}) {
            SCOPED_TRACE(std::string(change.first) + (onCopy ? " on the copy" : " on the source"));
            const PolyMesh source = withUVsAndNormal();
            const std::vector<double> before = contents(source);
            PolyMesh a = source, b = a;
            PolyMesh& changed = onCopy ? b : a;
            PolyMesh& kept = onCopy ? a : b;
            change.second(changed);
            EXPECT_EQ(contents(kept), before);
            EXPECT_NE(contents(changed), before);
            // A copy taken with new points shares the rest with its source, and the same holds.
            PolyMesh moved;
            std::vector<FVec3> points = source.points();
            points[0].x = -1;
            ASSERT_TRUE(kept.copyWithPoints(points, &moved));
            const std::vector<double> movedBefore = contents(moved);
            change.second(onCopy ? moved : kept);
            EXPECT_EQ(contents(onCopy ? kept : moved), onCopy ? before : movedBefore);
        }
    }
}

TEST(PolyMeshSharing, CopyWithPointsKeepsAllButThePoints)
{
    const PolyMesh source = withUVsAndNormal();
    std::vector<FVec3> points = source.points();
    for (FVec3& p : points)
        p.y += 2;
    PolyMesh moved, expected = source;
    ASSERT_TRUE(source.copyWithPoints(points, &moved));
    ASSERT_TRUE(expected.setPoints(points));
    EXPECT_EQ(contents(moved), contents(expected));
    std::string error;
    points.pop_back();
    EXPECT_FALSE(source.copyWithPoints(points, &moved, &error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(contents(moved), contents(expected)); // refused: left as it was
}

// A mesh made again from the last mesh's counts and connects matches a mesh made with nothing
// made before it, and starts with fresh smoothing, UVs and normals of its own.
TEST(PolyMeshSharing, MadeAgainFromTheSameArraysAsAFreshMesh)
{
    const PolyMesh first = withUVsAndNormal();
    Arrays again;
    again.points[7].z = 4;
    PolyMesh second;
    ASSERT_TRUE(build(second, again));
    PolyMesh fresh;
    {
        Arrays other; // another mesh in between: nothing of the first is at hand to take
        other.points.push_back({1, 1, 1});
        other.nv = 9;
        PolyMesh between;
        ASSERT_TRUE(build(between, other));
        ASSERT_TRUE(build(fresh, again));
    }
    EXPECT_TRUE(second.sharesTopologyWith(first));
    EXPECT_EQ(contents(second), contents(fresh));
    EXPECT_TRUE(first.isEdgeSmooth(0) && !first.isEdgeSmooth(2));
    EXPECT_EQ(first.uvSetAt(0).u.size(), 5u);
}

// Arrays that differ from the last mesh's in any way are checked and made in full.
TEST(PolyMeshSharing, MadeFromOtherArraysIsCheckedAndMadeAfresh)
{
    struct Case {
        const char* what;
        std::function<void(Arrays&)> edit;
        bool valid;
    };
    const Case cases[] = {
        {"a connect", [](Arrays& a) { a.connects[10] = 6; }, true},
        {"the counts, over the same connects", [](Arrays& a) { a.counts = {3, 4, 4}; }, true},
        {"fewer vertices than a connect names", [](Arrays& a) { a.nv = 7; a.points.pop_back(); }, false},
        {"more vertices", [](Arrays& a) { a.nv = 9; a.points.push_back({3, 3, 3}); }, true},
        {"a point not finite", [](Arrays& a) { a.points[2].x = NAN; }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PolyMesh last;
        ASSERT_TRUE(build(last, Arrays()));
        Arrays a;
        c.edit(a);
        PolyMesh made, fresh;
        std::string error;
        EXPECT_EQ(build(made, a, &error), c.valid) << error;
        EXPECT_EQ(error.empty(), c.valid);
        if (!c.valid)
            continue;
        EXPECT_FALSE(made.sharesTopologyWith(last));
        last = PolyMesh(); // nothing left to take
        made = PolyMesh();
        ASSERT_TRUE(build(fresh, a));
        ASSERT_TRUE(build(made, a));
        EXPECT_EQ(contents(made), contents(fresh));
    }
}

} // namespace
