// The shapes of the creation commands.
#include "geom/Primitives.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace kx::geom;

TEST(Primitives, NurbsPlaneIsFlatUniformAndFacesItsAxis)
{
    struct Case {
        int degree, pu, pv;
        Vec3 axis;
    };
    // Each axis has unit length, because it is compared directly with the surface normal below.
    for (const Case& c : {Case{1, 1, 1, {0, 0, 1}}, Case{3, 4, 2, {0, 1, 0}}, Case{3, 1, 3, {1, 0, 0}}}) {
        // Width 2.0 with ratio 0.5 gives sides of 2 and 1, the factors on u and v in the distance
        // check.
        const NurbsSurface s = makeNurbsPlane(2.0, 0.5, c.degree, c.pu, c.pv, c.axis, {1, 2, 3});
        ASSERT_TRUE(s.isValid());
        // Each direction has spans + degree CVs: 4 by 2 cubic patches need 7 by 5.
        EXPECT_EQ(s.numCVsInU(), c.pu + c.degree);
        EXPECT_EQ(s.numCVsInV(), c.pv + c.degree);
        // Knots number CVs + degree - 1, with no extra knot at either end: 7 cubic CVs take 9.
        EXPECT_EQ(s.knotsU().size(), size_t(s.numCVsInU() + c.degree - 1));
        EXPECT_DOUBLE_EQ(s.uMin(), 0.0);
        EXPECT_DOUBLE_EQ(s.uMax(), 1.0);
        const Vec3 centre = s.point(0.5, 0.5);
        EXPECT_NEAR((centre - Vec3(1, 2, 3)).length(), 0.0, 1e-12);
        for (double u : {0.0, 0.3, 1.0})
            for (double v : {0.0, 0.8}) {
                EXPECT_NEAR((s.normal(u, v) - c.axis).length(), 0.0, 1e-12);
                // Uniform: distance from the centre grows linearly with the parameters.
                EXPECT_NEAR((s.point(u, v) - centre).length(), std::hypot(2.0 * (u - 0.5), 1.0 * (v - 0.5)), 1e-12);
            }
    }
}

TEST(Primitives, CircleDegreeOneAndThree)
{
    const NurbsCurve c1 = makeCircle({0, 0, 0}, {0, 0, 1}, 360, 0.5, 1, 8);
    EXPECT_EQ(c1.form(), Form::kPeriodic);
    EXPECT_EQ(c1.degree(), 1);
    // A closed curve also has spans + degree CVs, so 8 spans of degree 1 need 9.
    EXPECT_EQ(c1.numCVs(), 9);
    EXPECT_EQ(c1.numSpans(), 8);
    // A degree 1 curve passes through its CVs, so they must lie on the circle themselves; the
    // cubic below is measured by its points instead.
    for (const Vec3& p : c1.cvs())
        EXPECT_NEAR(p.length(), 0.5, 1e-12);
    EXPECT_NEAR((c1.point(0.0) - Vec3(0.5, 0, 0)).length(), 0.0, 1e-12);

    const NurbsCurve c3 = makeCircle({1, 0, 0}, {0, 1, 0}, 360, 2.0, 3, 8);
    EXPECT_EQ(c3.numCVs(), 11);
    // Knots run on below the domain start at 0 by degree - 1 steps.
    EXPECT_DOUBLE_EQ(c3.knot(0), -2.0);
    // Only whole parameters, where spans meet, are held to the radius this tightly.
    for (int k = 0; k <= 8; ++k) {
        const Vec3 p = c3.point(k) - Vec3(1, 0, 0);
        EXPECT_NEAR(p.length(), 2.0, 1e-12) << k;
        EXPECT_NEAR(p.y, 0.0, 1e-12);
    }
    const NurbsCurve arc = makeCircle({0, 0, 0}, {0, 0, 1}, 90, 1.0, 3, 2);
    EXPECT_EQ(arc.form(), Form::kOpen);
    EXPECT_NEAR((arc.point(arc.domainMax()) - Vec3(0, 1, 0)).length(), 0.0, 1e-12);
}

TEST(Primitives, PolyPlaneAndCube)
{
    PolyMesh plane;
    ASSERT_TRUE(makePolyPlane(2.0, 1.0, 4, 2, {0, 1, 0}, &plane));
    EXPECT_EQ(plane.numVertices(), 15);
    EXPECT_EQ(plane.numPolygons(), 8);
    // Three rows of 4 edges and five columns of 2 make 22, so neighbouring quads must share edges.
    EXPECT_EQ(plane.numEdges(), 4 * 3 + 5 * 2);
    for (int f = 0; f < plane.numPolygons(); ++f)
        EXPECT_NEAR((plane.polygonNormal(f) - Vec3(0, 1, 0)).length(), 0.0, 1e-6);
    // The last quad's far corner takes the last of 15 UVs, one for each grid vertex.
    EXPECT_EQ(plane.uvId(7, 2, ""), 14);

    PolyMesh cube;
    ASSERT_TRUE(makePolyCube(1, 2, 3, 1, 1, 1, &cube));
    EXPECT_EQ(cube.numVertices(), 8);
    EXPECT_EQ(cube.numPolygons(), 6);
    EXPECT_EQ(cube.numEdges(), 12);
    ASSERT_TRUE(makePolyCube(1, 1, 1, 2, 3, 4, &cube));
    EXPECT_EQ(cube.numPolygons(), 2 * (2 * 3 + 3 * 4 + 2 * 4));
    // Grid points of the box less those strictly inside: 60 - 6 = 54, with vertices shared along
    // the box's edges.
    EXPECT_EQ(cube.numVertices(), 3 * 4 * 5 - 1 * 2 * 3);
    for (int e = 0; e < cube.numEdges(); ++e)
        EXPECT_EQ(cube.edgeFaceCount(e), 2); // closed
    for (int f = 0; f < cube.numPolygons(); ++f) {
        const int* v = cube.polygonVertices(f);
        // Sums to the face's centre, which points outward from a cube centred on the origin.
        Vec3 c;
        for (int i = 0; i < 4; ++i)
            c += cube.points()[v[i]].toVec3() * 0.25;
        EXPECT_GT(cube.polygonNormal(f).dot(c), 0.0); // outward
    }
}
