#pragma once
// Knot vectors in the platform's convention: a curve of n CVs and degree d carries n + d - 1 knots,
// one fewer at each end than the textbook vector. The two missing end knots never take part in an
// evaluation inside the parameter domain [knot[d-1], knot[n-1]], so the classic algorithms run on the
// short vector with every index shifted by one.
#include <string>
#include <vector>

namespace kx {
namespace geom {

constexpr int kMaxDegree = 7;

// Values as the API gives them: open 1, closed 2, periodic 3.
enum class Form { kInvalid = 0, kOpen = 1, kClosed = 2, kPeriodic = 3 };

namespace knots {

// Checks counts, degree, order, multiplicity and finiteness. On failure fills `error`.
bool validate(const std::vector<double>& knots, int numCVs, int degree, std::string* error);

// Checks that a periodic direction repeats itself: knot intervals recur after numCVs - degree spans.
bool isPeriodic(const std::vector<double>& knots, int numCVs, int degree);

inline double domainMin(const std::vector<double>& k, int degree) { return k[degree - 1]; }
inline double domainMax(const std::vector<double>& k, int numCVs) { return k[numCVs - 1]; }

// Brings a parameter into the domain: clamped for open and closed directions, wrapped for periodic.
double toDomain(double t, double lo, double hi, bool periodic);

// Span s in [degree, numCVs - 1] with knot[s-1] <= t < knot[s] (the last span includes its end).
// The CVs that influence t are s - degree ... s.
int findSpan(const double* k, int numCVs, int degree, double t);

// Basis functions and their first `nd` derivatives at t in span s: ders[r][j] for CV s - degree + j.
// `ders` rows are kMaxDegree + 1 wide; rows above the degree come back zero.
void basisDerivatives(const double* k, int span, int degree, double t, int nd,
                      double ders[][kMaxDegree + 1]);

// Parameter where CV i has the most influence: the mean of knots i .. i + degree - 1.
double grevilleAbscissa(const std::vector<double>& k, int degree, int i);

// Basis functions and first derivatives only: the fast path of point and tangent evaluation.
// `Degree` is an int, or a std::integral_constant for a degree known when compiling (the loops
// then unroll: bicubic surfaces are the common case).
template <class Degree>
inline void basisAndFirstOf(const double* k, int s, Degree p, double t, double* N, double* dN)
{
    // The last stage of the triangular scheme also yields the derivative:
    // N'_j = p (N_{j-1,p-1} / (U_{j+p} - U_j) - N_{j,p-1} / (U_{j+p+1} - U_{j+1})).
    double left[kMaxDegree + 1], right[kMaxDegree + 1], quot[kMaxDegree + 1] = {};
    N[0] = 1.0;
    for (int j = 1; j <= p; ++j) {
        left[j] = t - k[s - j];
        right[j] = k[s + j - 1] - t;
        double saved = 0.0;
        for (int r = 0; r < j; ++r) {
            const double temp = N[r] / (right[r + 1] + left[j - r]);
            if (j == p)
                quot[r] = temp;
            N[r] = saved + right[r + 1] * temp;
            saved = left[j - r] * temp;
        }
        N[j] = saved;
    }
    if (p == 0) {
        dN[0] = 0.0;
        return;
    }
    dN[0] = -p * quot[0];
    for (int j = 1; j < p; ++j)
        dN[j] = p * (quot[j - 1] - quot[j]);
    dN[p] = p * quot[p - 1];
}

inline void basisAndFirst(const double* k, int span, int degree, double t, double* N, double* dN)
{
    basisAndFirstOf(k, span, degree, t, N, dN);
}

// Uniform knots clamped at both ends: degree x a, the inner knots, degree x b.
std::vector<double> uniformClamped(int numCVs, int degree, double a, double b);

// Uniform periodic knots with unit spacing whose domain is [0, numCVs - degree].
std::vector<double> uniformPeriodic(int numCVs, int degree);

} // namespace knots
} // namespace geom
} // namespace kx
