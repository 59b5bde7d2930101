// Curves: knot conventions, spans, lengths and closest points, including beyond the ends.
#include "geom/NurbsCurve.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace kx::geom;

namespace {

constexpr double kPi = 3.14159265358979323846;

// Cubic clamped curve of the parabola y = x^2 on x in [0, 2]... as a Bezier of one span.
NurbsCurve parabola()
{
    // x = 2t, y = 4t^2: Bezier CVs (0,0) (2/3,0) (4/3,4/3) (2,4).
    NurbsCurve c;
    EXPECT_TRUE(c.create({{0, 0, 0}, {2.0 / 3, 0, 0}, {4.0 / 3, 4.0 / 3, 0}, {2, 4, 0}}, {0, 0, 0, 1, 1, 1}, 3,
                         Form::kOpen));
    return c;
}

// Straight line along x from 0 to 4 with 6 CVs at the Greville points of non-uniform knots.
NurbsCurve line()
{
    const std::vector<double> k = {0, 0, 0, .25, .5, .75, 1, 1, 1};
    std::vector<Vec3> cvs;
    for (int i = 0; i < 7; ++i)
        cvs.push_back({4.0 * (k[i] + k[i + 1] + k[i + 2]) / 3.0, 0, 0});
    NurbsCurve c;
    EXPECT_TRUE(c.create(cvs, k, 3, Form::kOpen));
    return c;
}

} // namespace

TEST(NurbsCurve, KnotConventionAndSpans)
{
    const NurbsCurve c = line();
    EXPECT_EQ(c.numCVs(), 7);
    EXPECT_EQ(c.numKnots(), c.numCVs() + c.degree() - 1);
    EXPECT_EQ(c.numSpans(), 4);
    EXPECT_DOUBLE_EQ(c.domainMin(), 0.0);
    EXPECT_DOUBLE_EQ(c.domainMax(), 1.0);
    // Span lookup: knot[s-1] <= t < knot[s], the end belongs to the last span.
    EXPECT_EQ(knots::findSpan(c.knots().data(), 7, 3, 0.0), 3);
    EXPECT_EQ(knots::findSpan(c.knots().data(), 7, 3, 0.3), 4);
    EXPECT_EQ(knots::findSpan(c.knots().data(), 7, 3, 1.0), 6);
    EXPECT_EQ(knots::uniformClamped(4, 3, 0, 1), (std::vector<double>{0, 0, 0, 1, 1, 1}));
    EXPECT_EQ(knots::uniformClamped(6, 3, 0, 3), (std::vector<double>{0, 0, 0, 1, 2, 3, 3, 3}));
    // Too few points lowers the degree: two points make a degree-1 curve with knots 0, 1.
    const NurbsCurve two = NurbsCurve::uniform({{0, 0, 0}, {1, 0, 0}}, 3);
    EXPECT_EQ(two.degree(), 1);
    EXPECT_EQ(two.knots(), (std::vector<double>{0, 1}));
}

TEST(NurbsCurve, PointsDerivativesAndLength)
{
    const NurbsCurve c = parabola();
    for (double t : {0.0, 0.2, 0.5, 1.0}) {
        Vec3 p, d1, d2;
        c.derivatives(t, &p, &d1, &d2);
        EXPECT_NEAR(p.x, 2 * t, 1e-12);
        EXPECT_NEAR(p.y, 4 * t * t, 1e-12);
        EXPECT_NEAR(d1.x, 2, 1e-12);
        EXPECT_NEAR(d1.y, 8 * t, 1e-12);
        EXPECT_NEAR(d2.y, 8, 1e-12);
    }
    // Arc length of y = x^2 on [0, 2]: sqrt(17) + asinh(4) / 4.
    const double exact = std::sqrt(17.0) + std::asinh(4.0) / 4.0;
    EXPECT_NEAR(c.length(), exact, 1e-9);
    EXPECT_NEAR(line().length(), 4.0, 1e-12);
    // The parameter at a length lands where the length to it says.
    for (double f : {0.1, 0.5, 0.9}) {
        const double t = c.paramAtLength(f * exact);
        EXPECT_NEAR(c.lengthTo(t), f * exact, 1e-9);
    }
    EXPECT_DOUBLE_EQ(c.paramAtLength(-1.0), 0.0);
    EXPECT_DOUBLE_EQ(c.paramAtLength(100.0), 1.0);
    EXPECT_NEAR(line().paramAtLength(1.0), 0.25, 1e-9);
}

TEST(NurbsCurve, ClosestPointIncludingBeyondTheEnds)
{
    const NurbsCurve l = line();
    struct Case {
        Vec3 query;
        double t;
    };
    const Case cases[] = {{{1.0, 2.0, 0}, 0.25}, {{3.0, -1.0, 5}, 0.75}, {{9.0, 0.0, 0}, 1.0}, {{-5.0, 1.0, 0}, 0.0}};
    for (double tol : {0.1, 0.001}) {
        for (const Case& c : cases) {
            Vec3 q;
            const double t = l.closestParam(c.query, tol, &q);
            EXPECT_NEAR(t, c.t, 1e-6) << tol;
            EXPECT_NEAR(q.x, 4 * c.t, tol);
        }
    }
    // On the parabola, the foot of the normal through (0, 2): minimise x^2 + (x^2 - 2)^2 -> x^2 = 1.5.
    const NurbsCurve p = parabola();
    for (double tol : {0.1, 0.001}) {
        Vec3 q;
        p.closestParam({0, 2, 0}, tol, &q);
        EXPECT_NEAR((q - Vec3(0, 2, 0)).length(), std::sqrt(1.5 + 0.25), tol);
        EXPECT_NEAR(q.x, std::sqrt(1.5), std::sqrt(tol));
    }
}

TEST(NurbsCurve, PeriodicCircleWrapsAndMeasures)
{
    // Degree 3 periodic curve of 8 sections: 11 CVs (the last 3 repeat the first), knots -2 .. 10.
    std::vector<Vec3> cvs;
    for (int i = 0; i < 11; ++i) {
        const double a = 2 * kPi * (i % 8) / 8;
        cvs.push_back({std::cos(a), std::sin(a), 0});
    }
    NurbsCurve c;
    ASSERT_TRUE(c.create(cvs, knots::uniformPeriodic(11, 3), 3, Form::kPeriodic));
    EXPECT_EQ(c.numCVs(), 11);
    EXPECT_EQ(c.numSpans(), 8);
    EXPECT_DOUBLE_EQ(c.knot(0), -2.0);
    EXPECT_DOUBLE_EQ(c.domainMin(), 0.0);
    EXPECT_DOUBLE_EQ(c.domainMax(), 8.0);
    const Vec3 a = c.point(0.0), b = c.point(8.0), w = c.point(-0.5), x = c.point(7.5);
    EXPECT_NEAR((a - b).length(), 0.0, 1e-12);
    EXPECT_NEAR((w - x).length(), 0.0, 1e-12);
    // Closed and smooth: the length is a little under the control polygon's perimeter.
    EXPECT_GT(c.length(), 2 * kPi * 0.9);
    EXPECT_LT(c.length(), 16 * std::sin(kPi / 8));
    // Closest point across the seam.
    // Closest point just before the seam (the seam sits at the angle of c.point(0)).
    const double a0 = std::atan2(a.y, a.x) - 0.01;
    const double t = c.closestParam({2 * std::cos(a0), 2 * std::sin(a0), 0}, 0.001);
    EXPECT_TRUE(t < 0.1 || t > 7.9) << t;
    // Periodic form with unwrapped CVs is refused.
    cvs.back() = {5, 5, 5};
    std::string error;
    EXPECT_FALSE(c.create(cvs, knots::uniformPeriodic(11, 3), 3, Form::kPeriodic, &error));
    EXPECT_NE(error.find("repeat"), std::string::npos) << error;
}

TEST(NurbsCurve, BadInputGivesErrorsAndDefinedQueries)
{
    NurbsCurve c = line();
    std::string error;
    EXPECT_FALSE(c.create({{0, 0, 0}, {std::nan(""), 0, 0}}, {0, 1}, 1, Form::kOpen, &error));
    EXPECT_FALSE(c.create({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, {0, 0, 0}, 2, Form::kOpen, &error)); // no domain
    EXPECT_FALSE(c.create({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, {0, 0, 0, 1}, 2, Form::kOpen, &error)); // count
    // Multiplicity above the degree.
    EXPECT_FALSE(c.create({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}}, {0, 1, 1, 1, 2}, 2, Form::kOpen, &error));
    EXPECT_NE(error.find("degenerate"), std::string::npos) << error;
    EXPECT_EQ(c.numCVs(), 7); // unchanged
    const NurbsCurve empty;
    EXPECT_EQ(empty.point(0.5), Vec3());
    EXPECT_EQ(empty.length(), 0.0);
    EXPECT_EQ(empty.closestParam({1, 1, 1}, 0.1), 0.0);
    EXPECT_EQ(c.point(std::nan("")), Vec3());
}
