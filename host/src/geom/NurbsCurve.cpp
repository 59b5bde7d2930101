#include "geom/NurbsCurve.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace kx {
namespace geom {

namespace {

// 8-point Gauss-Legendre on [-1, 1]; the length integrand is smooth inside a span.
const double kGaussX[8] = {-0.9602898564975363, -0.7966664774136267, -0.5255324099163290,
                           -0.1834346424956498, 0.1834346424956498,  0.5255324099163290,
                           0.7966664774136267,  0.9602898564975363};
const double kGaussW[8] = {0.1012285362903763, 0.2223810344533745, 0.3137066458778873,
                           0.3626837833783620, 0.3626837833783620, 0.3137066458778873,
                           0.2223810344533745, 0.1012285362903763};
constexpr int kPiecesPerSpan = 4;

double scaleOf(const std::vector<Vec3>& pts)
{
    double s = 1.0;
    for (const Vec3& p : pts)
        s = std::max({s, std::fabs(p.x), std::fabs(p.y), std::fabs(p.z)});
    return s;
}

bool wrappedCVsRepeat(const std::vector<Vec3>& cvs, int count, int degree)
{
    const double tol = 1e-6 * scaleOf(cvs);
    for (int i = 0; i < degree; ++i)
        if ((cvs[i] - cvs[count - degree + i]).length() > tol)
            return false;
    return true;
}

} // namespace

bool NurbsCurve::create(std::vector<Vec3> cvs, std::vector<double> knots, int degree, Form form,
                        std::string* error)
{
    const int n = static_cast<int>(cvs.size());
    if (form != Form::kOpen && form != Form::kClosed && form != Form::kPeriodic) {
        if (error)
            *error = "unknown curve form";
        return false;
    }
    if (!knots::validate(knots, n, degree, error))
        return false;
    for (int i = 0; i < n; ++i) {
        if (!cvs[i].isFinite()) {
            if (error)
                *error = "CV " + std::to_string(i) + " is not a finite point";
            return false;
        }
    }
    if (form == Form::kPeriodic) {
        if (!knots::isPeriodic(knots, n, degree) || n < 2 * degree) {
            if (error)
                *error = "periodic form needs periodic knots";
            return false;
        }
        if (!wrappedCVsRepeat(cvs, n, degree)) {
            if (error)
                *error = "periodic form needs the last " + std::to_string(degree) +
                         " CVs to repeat the first ones";
            return false;
        }
    }
    cvs_ = std::move(cvs);
    knots_ = std::move(knots);
    degree_ = degree;
    form_ = form;
    return true;
}

bool NurbsCurve::setCVs(const std::vector<Vec3>& cvs, std::string* error)
{
    if (cvs.size() != cvs_.size()) {
        if (error)
            *error = "CV count does not match the curve";
        return false;
    }
    for (const Vec3& p : cvs) {
        if (!p.isFinite()) {
            if (error)
                *error = "CVs must be finite points";
            return false;
        }
    }
    if (form_ == Form::kPeriodic && !wrappedCVsRepeat(cvs, numCVs(), degree_)) {
        if (error)
            *error = "the wrapped CVs of a periodic curve must repeat the first ones";
        return false;
    }
    cvs_ = cvs;
    return true;
}

double NurbsCurve::toDomain(double t) const
{
    return knots::toDomain(t, domainMin(), domainMax(), form_ == Form::kPeriodic);
}

void NurbsCurve::derivatives(double t, Vec3* p, Vec3* d1, Vec3* d2) const
{
    if (!isValid() || std::isnan(t)) {
        if (p) *p = Vec3();
        if (d1) *d1 = Vec3();
        if (d2) *d2 = Vec3();
        return;
    }
    t = toDomain(t);
    const int s = knots::findSpan(knots_.data(), numCVs(), degree_, t);
    double ders[3][kMaxDegree + 1];
    const int nd = d2 ? 2 : (d1 ? 1 : 0);
    knots::basisDerivatives(knots_.data(), s, degree_, t, nd, ders);
    Vec3 r[3];
    for (int j = 0; j <= degree_; ++j) {
        const Vec3& cv = cvs_[s - degree_ + j];
        for (int k = 0; k <= nd; ++k)
            r[k] += cv * ders[k][j];
    }
    if (p) *p = r[0];
    if (d1) *d1 = r[1];
    if (d2) *d2 = r[2];
}

Vec3 NurbsCurve::point(double t) const
{
    Vec3 p;
    derivatives(t, &p, nullptr, nullptr);
    return p;
}

double NurbsCurve::spanLength(int span, double t0, double t1) const
{
    double sum = 0.0;
    const double h = (t1 - t0) / kPiecesPerSpan;
    for (int piece = 0; piece < kPiecesPerSpan; ++piece) {
        const double a = t0 + piece * h, mid = a + 0.5 * h;
        for (int g = 0; g < 8; ++g) {
            const double t = mid + 0.5 * h * kGaussX[g];
            double ders[2][kMaxDegree + 1];
            knots::basisDerivatives(knots_.data(), span, degree_, t, 1, ders);
            Vec3 d;
            for (int j = 0; j <= degree_; ++j)
                d += cvs_[span - degree_ + j] * ders[1][j];
            sum += kGaussW[g] * d.length();
        }
    }
    return sum * 0.5 * h;
}

double NurbsCurve::lengthTo(double t) const
{
    if (!isValid() || std::isnan(t))
        return 0.0;
    t = std::clamp(t, domainMin(), domainMax());
    double total = 0.0;
    for (int s = degree_; s < numCVs(); ++s) {
        const double a = knots_[s - 1], b = knots_[s];
        if (b <= a)
            continue;
        if (t <= a)
            break;
        total += spanLength(s, a, std::min(b, t));
    }
    return total;
}

double NurbsCurve::length() const
{
    return isValid() ? lengthTo(domainMax()) : 0.0;
}

double NurbsCurve::paramAtLength(double len) const
{
    if (!isValid() || !(len > 0.0))
        return isValid() ? domainMin() : 0.0;
    double done = 0.0;
    for (int s = degree_; s < numCVs(); ++s) {
        const double a = knots_[s - 1], b = knots_[s];
        if (b <= a)
            continue;
        const double here = spanLength(s, a, b);
        if (done + here < len) {
            done += here;
            continue;
        }
        // Inside this span: Newton on the arc length, safeguarded by bisection.
        const double want = len - done;
        double lo = a, hi = b, t = a + (b - a) * (here > 0.0 ? want / here : 0.0);
        for (int it = 0; it < 60; ++it) {
            const double f = spanLength(s, a, t) - want;
            if (std::fabs(f) < 1e-12 * std::max(1.0, here))
                break;
            (f > 0.0 ? hi : lo) = t;
            Vec3 d;
            derivatives(t, nullptr, &d, nullptr);
            const double speed = d.length();
            double next = speed > 0.0 ? t - f / speed : 0.5 * (lo + hi);
            if (!(next > lo && next < hi))
                next = 0.5 * (lo + hi);
            t = next;
        }
        return t;
    }
    return domainMax();
}

double NurbsCurve::closestParam(const Vec3& p, double tolerance, Vec3* closest) const
{
    if (!isValid() || !p.isFinite()) {
        if (closest)
            *closest = Vec3();
        return isValid() ? domainMin() : 0.0;
    }
    const bool periodic = form_ == Form::kPeriodic;
    const double lo = domainMin(), hi = domainMax();

    // Seed: the nearest of a few samples per span (more for higher degree).
    const int perSpan = 4 + 2 * degree_;
    double best = lo, bestD = std::numeric_limits<double>::infinity();
    for (int s = degree_; s < numCVs(); ++s) {
        const double a = knots_[s - 1], b = knots_[s];
        if (b <= a)
            continue;
        for (int i = 0; i <= perSpan; ++i) {
            const double t = a + (b - a) * i / perSpan;
            const double d = (point(t) - p).length2();
            if (d < bestD) {
                bestD = d;
                best = t;
            }
        }
    }

    // Newton on f(t) = C'(t).(C(t) - p), kept inside the domain.
    const double stop = std::max(tolerance, 0.0) * 1e-3;
    double t = best;
    for (int it = 0; it < 32; ++it) {
        Vec3 c, d1, d2;
        derivatives(t, &c, &d1, &d2);
        const Vec3 r = c - p;
        const double f = d1.dot(r);
        const double df = d2.dot(r) + d1.length2();
        if (!(df > 0.0))
            break;
        double next = t - f / df;
        next = periodic ? knots::toDomain(next, lo, hi, true) : std::clamp(next, lo, hi);
        const double step = std::fabs(next - t) * d1.length();
        const double dNext = (point(next) - p).length2();
        if (dNext > bestD)
            break;
        t = next;
        bestD = dNext;
        if (step <= stop)
            break;
    }
    if (closest)
        *closest = point(t);
    return t;
}

NurbsCurve NurbsCurve::uniform(const std::vector<Vec3>& cvs, int degree)
{
    NurbsCurve c;
    const int n = static_cast<int>(cvs.size());
    degree = std::min(degree, n - 1);
    if (degree >= 1)
        c.create(cvs, knots::uniformClamped(n, degree, 0.0, static_cast<double>(n - degree)), degree,
                 Form::kOpen);
    return c;
}

} // namespace geom
} // namespace kx
