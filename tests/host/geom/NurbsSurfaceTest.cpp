// Surface evaluation against closed forms: a table of surfaces, each checked for points, unit
// normals along du x dv, tangents and closest points at the tolerances callers use.
#include "geom/NurbsSurface.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

using namespace kx::geom;

namespace {

constexpr double kPi = 3.14159265358979323846;

void expectNear(const Vec3& a, const Vec3& b, double tol, const char* what)
{
    EXPECT_NEAR(a.x, b.x, tol) << what;
    EXPECT_NEAR(a.y, b.y, tol) << what;
    EXPECT_NEAR(a.z, b.z, tol) << what;
}

// Bilinear patch over the corners (0,0,0) (2,0,0) (0,3,0) (2,3,1): P = (2u, 3v, uv).
NurbsSurface bilinear()
{
    NurbsSurface s;
    std::vector<Vec3> cvs = {{0, 0, 0}, {0, 3, 0}, {2, 0, 0}, {2, 3, 1}};
    EXPECT_TRUE(s.create(cvs, 2, 2, {0, 1}, {0, 1}, 1, 1, Form::kOpen, Form::kOpen));
    return s;
}

// Bicubic Bezier patch of the plane-graph z = f(x, y) with x, y linear in u, v (CVs evenly spaced) and
// z CVs making z = (x - 1.5)^2 / 3 along x; a single span with clamped knots 0,0,0,1,1,1.
NurbsSurface bicubicUniform()
{
    // Cubic Bezier of x^2/3 on [0,3] in x = 3u: z(u) = 3u^2 -> Bezier CVs 0, 0, 1, 3.
    const double zc[4] = {0, 0, 1, 3};
    std::vector<Vec3> cvs;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            cvs.push_back({double(i), double(j), zc[i]});
    NurbsSurface s;
    EXPECT_TRUE(s.create(cvs, 4, 4, {0, 0, 0, 1, 1, 1}, {0, 0, 0, 1, 1, 1}, 3, 3, Form::kOpen, Form::kOpen));
    return s;
}

// A plane written as a bicubic with non-uniform knots in U: CVs at the Greville abscissae reproduce
// x = u exactly, whatever the knot spacing.
NurbsSurface bicubicNonUniform()
{
    const std::vector<double> ku = {0, 0, 0, 0.5, 2, 3, 3, 3};
    const int nu = 6, nv = 4;
    std::vector<Vec3> cvs;
    for (int i = 0; i < nu; ++i) {
        const double gx = (ku[i] + ku[i + 1] + ku[i + 2]) / 3.0; // Greville abscissa
        for (int j = 0; j < nv; ++j)
            cvs.push_back({gx, j / 3.0 * 2.0, 0.5 * gx});
    }
    NurbsSurface s;
    EXPECT_TRUE(s.create(cvs, nu, nv, ku, {0, 0, 0, 1, 1, 1}, 3, 3, Form::kOpen, Form::kOpen));
    return s;
}

// Periodic in U: a degree-1 cylinder of radius 1 made of 8 facets, wrapped CV at the end, knots from -0.
// Degree 3 periodic with 8 distinct columns: 11 columns, knots -2 .. 10, domain [0, 8].
NurbsSurface periodicCylinder()
{
    const int distinct = 8, degree = 3, nu = distinct + degree, nv = 2;
    std::vector<Vec3> cvs;
    for (int i = 0; i < nu; ++i) {
        const double a = 2.0 * kPi * (i % distinct) / distinct;
        for (int j = 0; j < nv; ++j)
            cvs.push_back({std::cos(a), std::sin(a), double(j)});
    }
    NurbsSurface s;
    EXPECT_TRUE(s.create(cvs, nu, nv, knots::uniformPeriodic(nu, degree), {0, 1}, degree, 1, Form::kPeriodic,
                         Form::kOpen));
    return s;
}

} // namespace

TEST(NurbsSurface, BilinearPatchMatchesClosedForm)
{
    const NurbsSurface s = bilinear();
    for (double u : {0.0, 0.25, 0.7, 1.0})
        for (double v : {0.0, 0.5, 1.0}) {
            Vec3 p, du, dv;
            s.evaluate(u, v, &p, &du, &dv);
            expectNear(p, {2 * u, 3 * v, u * v}, 1e-12, "point");
            expectNear(du, {2, 0, v}, 1e-12, "du");
            expectNear(dv, {0, 3, u}, 1e-12, "dv");
            const Vec3 n = Vec3(2, 0, v).cross(Vec3(0, 3, u)).normalized();
            expectNear(s.normal(u, v), n, 1e-12, "normal");
        }
}

TEST(NurbsSurface, BicubicReproducesPolynomial)
{
    const NurbsSurface s = bicubicUniform();
    for (double u : {0.0, 0.3, 0.5, 0.9, 1.0})
        for (double v : {0.0, 0.4, 1.0}) {
            Vec3 p, du, dv;
            s.evaluate(u, v, &p, &du, &dv);
            expectNear(p, {3 * u, 3 * v, 3 * u * u}, 1e-12, "point");
            expectNear(du, {3, 0, 6 * u}, 1e-12, "du");
            expectNear(dv, {0, 3, 0}, 1e-12, "dv");
            const Vec3 n = s.normal(u, v);
            EXPECT_NEAR(n.length(), 1.0, 1e-12);
            expectNear(n, Vec3(3, 0, 6 * u).cross(Vec3(0, 3, 0)).normalized(), 1e-12, "normal");
        }
}

TEST(NurbsSurface, NonUniformKnotsKeepTheirOwnDomain)
{
    const NurbsSurface s = bicubicNonUniform();
    EXPECT_DOUBLE_EQ(s.uMin(), 0.0);
    EXPECT_DOUBLE_EQ(s.uMax(), 3.0);
    for (double u : {0.0, 0.25, 0.5, 1.2, 2.0, 2.9, 3.0})
        for (double v : {0.0, 0.6, 1.0}) {
            Vec3 p, du, dv;
            s.evaluate(u, v, &p, &du, &dv);
            expectNear(p, {u, 2 * v, 0.5 * u}, 1e-12, "point");
            expectNear(du, {1, 0, 0.5}, 1e-12, "du");
            expectNear(dv, {0, 2, 0}, 1e-12, "dv");
        }
}

TEST(NurbsSurface, PeriodicInUWrapsAndClosesSmoothly)
{
    const NurbsSurface s = periodicCylinder();
    EXPECT_EQ(s.formInU(), Form::kPeriodic);
    EXPECT_DOUBLE_EQ(s.knotsU().front(), -2.0);
    EXPECT_DOUBLE_EQ(s.uMin(), 0.0);
    EXPECT_DOUBLE_EQ(s.uMax(), 8.0);
    expectNear(s.point(0.0, 0.5), s.point(8.0, 0.5), 1e-12, "seam");
    expectNear(s.point(-1.0, 0.5), s.point(7.0, 0.5), 1e-12, "wrap below");
    expectNear(s.point(9.5, 0.5), s.point(1.5, 0.5), 1e-12, "wrap above");
    // Tangent continuous across the seam.
    Vec3 a, b;
    s.evaluate(1e-9, 0.5, nullptr, &a, nullptr);
    s.evaluate(8.0 - 1e-9, 0.5, nullptr, &b, nullptr);
    expectNear(a, b, 1e-6, "seam tangent");
    // The normal points away from the axis (du runs counter-clockwise, dv along +z).
    for (double u : {0.0, 1.3, 4.0, 7.7}) {
        const Vec3 p = s.point(u, 0.5), n = s.normal(u, 0.5);
        EXPECT_GT(n.dot(Vec3(p.x, p.y, 0).normalized()), 0.99);
    }
}

TEST(NurbsSurface, ClosestPointHonoursTolerance)
{
    struct Case {
        const char* name;
        std::function<NurbsSurface()> make;
        Vec3 query;
    };
    const Case cases[] = {
        {"bilinear", bilinear, {0.7, 1.1, 2.0}},
        {"bicubic", bicubicUniform, {1.0, 1.5, 2.0}},
        {"non-uniform", bicubicNonUniform, {1.7, 0.4, -1.0}},
        {"periodic", periodicCylinder, {3.0, -2.0, 0.3}},
    };
    for (const Case& c : cases) {
        const NurbsSurface s = c.make();
        for (double tol : {0.1, 0.001}) {
            double u = 0, v = 0;
            const Vec3 q = s.closestPoint(c.query, &u, &v, false, tol);
            expectNear(q, s.point(u, v), 1e-12, c.name);
            // A true closest point has its offset normal to the surface (or is on a border).
            Vec3 du, dv;
            s.evaluate(u, v, nullptr, &du, &dv);
            const Vec3 r = c.query - q;
            const double dist = r.length();
            // Compare with a brute-force search on a fine grid.
            double best = 1e300;
            for (int i = 0; i <= 400; ++i)
                for (int j = 0; j <= 100; ++j) {
                    const double bu = s.uMin() + (s.uMax() - s.uMin()) * i / 400.0;
                    const double bv = s.vMin() + (s.vMax() - s.vMin()) * j / 100.0;
                    best = std::min(best, (s.point(bu, bv) - c.query).length());
                }
            EXPECT_LE(dist, best + tol) << c.name << " tol " << tol;
            EXPECT_GE(dist, best - 1e-3) << c.name;
        }
    }
}

TEST(NurbsSurface, ClosestPointOfCylinderIsRadial)
{
    const NurbsSurface s = periodicCylinder();
    double u = 0, v = 0;
    const Vec3 q = s.closestPoint({5.0, 5.0, 0.25}, &u, &v, false, 0.001);
    EXPECT_NEAR(v, 0.25, 1e-6);
    EXPECT_NEAR(std::atan2(q.y, q.x), kPi / 4.0, 1e-6);
    // Beyond the open V border the answer stays on the border.
    s.closestPoint({1.0, 0.0, 3.0}, &u, &v, false, 0.001);
    EXPECT_DOUBLE_EQ(v, 1.0);
}

TEST(NurbsSurface, TrimsRestrictInsideTestAndClosestPoint)
{
    NurbsSurface s = bicubicNonUniform();
    // Keep u in [0.5, 2.5] x v in [0.2, 0.8] with a square hole u in [1, 2], v in [0.4, 0.6].
    s.setTrimRegion(TrimRegion({{{0.5, 0.2}, {2.5, 0.2}, {2.5, 0.8}, {0.5, 0.8}},
                                {{1, 0.4}, {1, 0.6}, {2, 0.6}, {2, 0.4}}}));
    EXPECT_TRUE(s.isTrimmed());
    EXPECT_TRUE(s.isPointInTrimmedRegion(0.7, 0.5));
    EXPECT_FALSE(s.isPointInTrimmedRegion(1.5, 0.5)); // hole
    EXPECT_FALSE(s.isPointInTrimmedRegion(0.1, 0.5)); // outside
    EXPECT_FALSE(bicubicNonUniform().isTrimmed());

    // A point above the hole: the free answer is inside the hole, the trimmed one on its edge.
    const Vec3 above = s.point(1.5, 0.47) + s.normal(1.5, 0.47) * 0.3;
    double u = 0, v = 0;
    s.closestPoint(above, &u, &v, true, 0.001);
    EXPECT_NEAR(u, 1.5, 1e-4);
    EXPECT_NEAR(v, 0.47, 1e-4);
    s.closestPoint(above, &u, &v, false, 0.001);
    EXPECT_NEAR(u, 1.5, 1e-4);
    EXPECT_NEAR(v, 0.4, 1e-6);
    // Far outside: nearest kept point is the outer corner.
    s.closestPoint(s.point(0.0, 0.0), &u, &v, false, 0.001);
    EXPECT_NEAR(u, 0.5, 1e-6);
    EXPECT_NEAR(v, 0.2, 1e-6);
}

TEST(NurbsSurface, RefusesBadInputAndStaysUsable)
{
    const double nan = std::nan("");
    const double inf = INFINITY;
    NurbsSurface s = bilinear();
    const std::vector<Vec3> four = {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}, {1, 1, 0}};
    struct Case {
        const char* name;
        std::vector<Vec3> cvs;
        std::vector<double> ku;
        int du;
        Form fu;
    };
    const Case bad[] = {
        {"NaN CV", {{0, 0, 0}, {0, 1, 0}, {nan, 0, 0}, {1, 1, 0}}, {0, 1}, 1, Form::kOpen},
        {"infinite CV", {{0, 0, 0}, {0, inf, 0}, {1, 0, 0}, {1, 1, 0}}, {0, 1}, 1, Form::kOpen},
        {"too few CVs", {{0, 0, 0}, {0, 1, 0}}, {0, 1}, 1, Form::kOpen},
        {"wrong knot count", four, {0, 0.5, 1}, 1, Form::kOpen},
        {"decreasing knots", four, {1, 0}, 1, Form::kOpen},
        {"empty domain", four, {1, 1}, 1, Form::kOpen},
        {"NaN knot", four, {0, nan}, 1, Form::kOpen},
        {"degree zero", four, {}, 0, Form::kOpen},
        {"bad form", four, {0, 1}, 1, Form(7)},
        {"periodic unwrapped", four, {0, 1}, 1, Form::kPeriodic},
    };
    for (const Case& c : bad) {
        std::string error;
        EXPECT_FALSE(s.create(c.cvs, 2, 2, c.ku, {0, 1}, c.du, 1, c.fu, Form::kOpen, &error)) << c.name;
        EXPECT_FALSE(error.empty()) << c.name;
    }
    // The surface keeps its previous state.
    expectNear(s.point(0.5, 0.5), {1, 1.5, 0.25}, 1e-12, "unchanged");
    // Queries on an empty surface are defined.
    NurbsSurface empty;
    expectNear(empty.point(0.5, 0.5), {}, 0, "empty point");
    expectNear(empty.normal(0.5, 0.5), {}, 0, "empty normal");
    double u = 1, v = 1;
    empty.closestPoint({1, 2, 3}, &u, &v, false, 0.1);
    EXPECT_EQ(u, 0.0);
    // NaN parameters and points give defined answers.
    expectNear(s.point(nan, 0.5), {}, 0, "NaN parameter");
    s.closestPoint({nan, 0, 0}, &u, &v, false, 0.1);
    EXPECT_TRUE(std::isfinite(u) && std::isfinite(v));
}

TEST(NurbsSurface, NormalAtCollapsedEdgeIsDefined)
{
    // A cone-like patch: the whole v = 0 row sits at one point.
    std::vector<Vec3> cvs = {{0, 0, 1}, {0, 0, 0}, {0, 0, 1}, {1, 0, 0}, {0, 0, 1}, {1, 1, 0}, {0, 0, 1}, {0, 1, 0}};
    NurbsSurface s;
    ASSERT_TRUE(s.create(cvs, 4, 2, {0, 0, 1, 2, 2}, {0, 1}, 2, 1, Form::kOpen, Form::kOpen));
    const Vec3 n = s.normal(1.0, 0.0);
    EXPECT_NEAR(n.length(), 1.0, 1e-9);
    // It agrees with the normal just beside the apex.
    EXPECT_GT(n.dot(s.normal(1.0, 0.01)), 0.99);
}

// Beyond an open edge the nearest point lies on the edge: the search slides along it to the end
// instead of stopping where a joint step in both parameters runs out of the domain.
TEST(NurbsSurface, ClosestPointSlidesAlongAnOpenEdge)
{
    const int n = 10;
    std::vector<Vec3> cvs;
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            cvs.push_back({double(i), double(j), 0.5 * std::sin(i * 0.7) * std::cos(j * 0.9)});
    const std::vector<double> k = knots::uniformClamped(n, 3, 0.0, 1.0);
    NurbsSurface s;
    ASSERT_TRUE(s.create(cvs, n, n, k, k, 3, 3, Form::kOpen, Form::kOpen));
    for (double a : {94.0 / 97.0, 95.0 / 97.0, 96.0 / 97.0}) {
        const Vec3 p(9.0 * a, 9.0 * (1.0 - a), 0.3 + a);
        double best = std::numeric_limits<double>::infinity();
        for (int step = 0; step <= 100000; ++step)
            best = std::min(best, (s.point(1.0, step / 100000.0) - p).length());
        double u = 0.0, v = 0.0;
        const double found = (s.closestPoint(p, &u, &v, false, 1e-6) - p).length();
        EXPECT_EQ(u, 1.0);
        EXPECT_LE(found, best + 1e-9) << "a = " << a;
    }
}
