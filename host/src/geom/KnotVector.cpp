#include "geom/KnotVector.h"

#include <algorithm>
#include <cmath>

namespace kx {
namespace geom {
namespace knots {

bool validate(const std::vector<double>& k, int numCVs, int degree, std::string* error)
{
    auto fail = [&](const std::string& why) {
        if (error)
            *error = why;
        return false;
    };
    if (degree < 1 || degree > kMaxDegree)
        return fail("degree must be between 1 and " + std::to_string(kMaxDegree));
    if (numCVs < degree + 1)
        return fail("a degree " + std::to_string(degree) + " direction needs at least " +
                    std::to_string(degree + 1) + " CVs");
    if (static_cast<int>(k.size()) != numCVs + degree - 1)
        return fail("expected " + std::to_string(numCVs + degree - 1) + " knots for " +
                    std::to_string(numCVs) + " CVs of degree " + std::to_string(degree) + ", got " +
                    std::to_string(k.size()));
    int run = 1;
    for (size_t i = 0; i < k.size(); ++i) {
        // This has to come before the order test, because comparisons with NaN are false and would
        // let it pass as non-decreasing.
        if (!std::isfinite(k[i]))
            return fail("knot " + std::to_string(i) + " is not a finite number");
        if (i == 0)
            continue;
        if (k[i] < k[i - 1])
            return fail("knots must not decrease (knot " + std::to_string(i) + ")");
        run = k[i] == k[i - 1] ? run + 1 : 1;
        // A run as long as the degree is allowed and is what clamps an end, as in 0 0 0 1 1 1 for
        // a cubic with 4 CVs.
        if (run > degree)
            return fail("degenerate knots: multiplicity above the degree at knot " + std::to_string(i));
    }
    if (!(domainMin(k, degree) < domainMax(k, numCVs)))
        return fail("degenerate knots: the parameter domain is empty");
    return true;
}

// Periodic here means that knots one domain apart in index differ by the period; CVs are not
// looked at. For 6 CVs of degree 3 with knots -2 to 5, knots 3 places apart differ by 3.
bool isPeriodic(const std::vector<double>& k, int numCVs, int degree)
{
    const int spans = numCVs - degree;
    const double period = domainMax(k, numCVs) - domainMin(k, degree);
    const double tol = 1e-9 * std::max(1.0, std::fabs(period));
    for (size_t i = 0; i + spans < k.size(); ++i)
        if (std::fabs(k[i + spans] - k[i] - period) > tol)
            return false;
    return true;
}

double toDomain(double t, double lo, double hi, bool periodic)
{
    // Returning early keeps t == hi as it is, where wrapping would send it to lo.
    if (t >= lo && t <= hi)
        return t;
    if (!periodic)
        return t < lo ? lo : hi;
    const double period = hi - lo;
    double w = std::fmod(t - lo, period);
    // fmod keeps the sign of its first argument: on the domain 0 to 3, t = -1 gives -1 and becomes
    // 2, while t = 7 gives 1.
    if (w < 0.0)
        w += period;
    return lo + w;
}

int findSpan(const double* k, int numCVs, int degree, double t)
{
    // The end of the domain belongs to the last span, as no span starts there. With knots 0 0 0 1
    // 2 2 2, 5 CVs and degree 3, t = 0.5 gives span 3, and both t = 1 and t = 2 give span 4.
    if (t >= k[numCVs - 1])
        return numCVs - 1;
    // Largest j in [degree-1, numCVs-2] with k[j] <= t; the span is j + 1.
    const double* first = k + degree - 1;
    const double* last = k + numCVs - 1;
    const double* it = std::upper_bound(first, last, t);
    const long j = std::max<long>(it - k - 1, degree - 1);
    return static_cast<int>(j) + 1;
}

// Fills ders[d][j] with derivative d of the j-th function that is nonzero on span s, which belongs
// to CV s - p + j. The caller provides nd + 1 rows. Indices from s + 1 - p to s + p are read, so
// the outermost knots of the full vector are not needed.
void basisDerivatives(const double* k, int s, int p, double t, int nd, double ders[][kMaxDegree + 1])
{
    // Full-vector index i maps to k[i - 1].
    auto U = [k](int i) { return k[i - 1]; };
    double ndu[kMaxDegree + 1][kMaxDegree + 1];
    double left[kMaxDegree + 1], right[kMaxDegree + 1];
    ndu[0][0] = 1.0;
    for (int j = 1; j <= p; ++j) {
        left[j] = t - U(s + 1 - j);
        right[j] = U(s + j) - t;
        double saved = 0.0;
        for (int r = 0; r < j; ++r) {
            // The lower triangle of ndu keeps knot differences and the rest keeps function values
            // by degree. Each difference covers the whole span s, so it is nonzero as long as that
            // span has width.
            ndu[j][r] = right[r + 1] + left[j - r];
            const double temp = ndu[r][j - 1] / ndu[j][r];
            ndu[r][j] = saved + right[r + 1] * temp;
            saved = left[j - r] * temp;
        }
        ndu[j][j] = saved;
    }
    for (int j = 0; j <= p; ++j)
        ders[0][j] = ndu[j][p];
    // Derivatives above the degree are zero, and capping n keeps pk from going negative.
    const int n = std::min(nd, p);
    for (int kk = n + 1; kk <= nd; ++kk)
        for (int j = 0; j <= p; ++j)
            ders[kk][j] = 0.0;
    if (n == 0)
        return;

    // Two rows suffice, since the coefficients of each order come from the order before; s1 and s2
    // swap roles.
    double a[2][kMaxDegree + 1];
    for (int r = 0; r <= p; ++r) {
        int s1 = 0, s2 = 1;
        a[0][0] = 1.0;
        for (int kk = 1; kk <= n; ++kk) {
            double d = 0.0;
            const int rk = r - kk, pk = p - kk;
            if (r >= kk) {
                a[s2][0] = a[s1][0] / ndu[pk + 1][rk];
                d = a[s2][0] * ndu[rk][pk];
            }
            const int j1 = rk >= -1 ? 1 : -rk;
            const int j2 = (r - 1 <= pk) ? kk - 1 : p - r;
            for (int j = j1; j <= j2; ++j) {
                a[s2][j] = (a[s1][j] - a[s1][j - 1]) / ndu[pk + 1][rk + j];
                d += a[s2][j] * ndu[rk + j][pk];
            }
            if (r <= pk) {
                a[s2][kk] = -a[s1][kk - 1] / ndu[pk + 1][r];
                d += a[s2][kk] * ndu[r][pk];
            }
            ders[kk][r] = d;
            std::swap(s1, s2);
        }
    }
    // The factor is p(p - 1)... for each order: 3, 6, 6 for a cubic.
    double f = p;
    for (int kk = 1; kk <= n; ++kk) {
        for (int j = 0; j <= p; ++j)
            ders[kk][j] *= f;
        f *= p - kk;
    }
}

// Averages degree consecutive knots: 0 0 0 1 1 1 with degree 3 gives 0, 1/3, 2/3 and 1 for i from
// 0 to 3.
double grevilleAbscissa(const std::vector<double>& k, int degree, int i)
{
    double sum = 0.0;
    for (int j = 0; j < degree; ++j)
        sum += k[i + j];
    return sum / degree;
}

// With 5 CVs, degree 3 and the range 0 to 2 there are 2 spans, giving 0 0 0 1 2 2 2.
std::vector<double> uniformClamped(int numCVs, int degree, double a, double b)
{
    const int spans = numCVs - degree;
    std::vector<double> k;
    k.reserve(numCVs + degree - 1);
    k.insert(k.end(), degree, a);
    for (int i = 1; i < spans; ++i)
        k.push_back(a + (b - a) * i / spans);
    k.insert(k.end(), degree, b);
    return k;
}

std::vector<double> uniformPeriodic(int numCVs, int degree)
{
    std::vector<double> k(numCVs + degree - 1);
    // The index is cast to int first because the leading knots are negative and an unsigned
    // subtraction would wrap. Knot degree - 1 lands on 0.
    for (size_t i = 0; i < k.size(); ++i)
        k[i] = static_cast<double>(static_cast<int>(i) - (degree - 1));
    return k;
}

} // namespace knots
} // namespace geom
} // namespace kx
