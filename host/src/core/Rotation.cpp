#include "Rotation.h"

#include <cmath>

namespace kx {

namespace {
double dot(const double a[3], const double b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

void cross(const double a[3], const double b[3], double out[3])
{
    out[0] = a[1] * b[2] - a[2] * b[1];
    out[1] = a[2] * b[0] - a[0] * b[2];
    out[2] = a[0] * b[1] - a[1] * b[0];
}

// Normalises v in place; returns false (v untouched) when it is too short to have a direction.
bool normalize(double v[3])
{
    const double len = std::sqrt(dot(v, v));
    if (!(len > 1e-300)) return false;
    v[0] /= len; v[1] /= len; v[2] /= len;
    return true;
}

// A unit vector perpendicular to the unit vector v.
void perpendicular(const double v[3], double out[3])
{
    // Cross with the coordinate axis least aligned with v.
    int axis = 0;
    if (std::fabs(v[1]) < std::fabs(v[axis])) axis = 1;
    if (std::fabs(v[2]) < std::fabs(v[axis])) axis = 2;
    double e[3] = {0.0, 0.0, 0.0};
    e[axis] = 1.0;
    cross(v, e, out);
    normalize(out);
}
} // namespace

void eulerAxes(int order, int& first, int& second, int& third)
{
    static const int kAxes[6][3] = {{0, 1, 2}, {1, 2, 0}, {2, 0, 1}, {0, 2, 1}, {1, 0, 2}, {2, 1, 0}};
    const int* a = kAxes[(order >= 0 && order < 6) ? order : 0];
    first = a[0]; second = a[1]; third = a[2];
}

Mat3 multiply(const Mat3& a, const Mat3& b)
{
    Mat3 r;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) r.m[i][j] = a.m[i][0] * b.m[0][j] + a.m[i][1] * b.m[1][j] + a.m[i][2] * b.m[2][j];
    return r;
}

Mat3 quaternionMatrix(double x, double y, double z, double w)
{
    const double n = x * x + y * y + z * z + w * w;
    const double s = n > 0.0 ? 2.0 / n : 0.0;
    const double xx = x * x * s, yy = y * y * s, zz = z * z * s;
    const double xy = x * y * s, xz = x * z * s, yz = y * z * s;
    const double wx = w * x * s, wy = w * y * s, wz = w * z * s;
    return {{{1.0 - (yy + zz), xy + wz, xz - wy}, {xy - wz, 1.0 - (xx + zz), yz + wx}, {xz + wy, yz - wx, 1.0 - (xx + yy)}}};
}

namespace {
// Rotation about one coordinate axis, for row vectors.
Mat3 axisRotation(int axis, double angle)
{
    const double c = std::cos(angle), s = std::sin(angle);
    const int a = (axis + 1) % 3, b = (axis + 2) % 3;
    Mat3 r = {{{0, 0, 0}, {0, 0, 0}, {0, 0, 0}}};
    r.m[axis][axis] = 1.0;
    r.m[a][a] = c;
    r.m[a][b] = s;
    r.m[b][a] = -s;
    r.m[b][b] = c;
    return r;
}
} // namespace

Mat3 eulerToMatrix(const double angles[3], int order)
{
    int i, j, k;
    eulerAxes(order, i, j, k);
    return multiply(multiply(axisRotation(i, angles[i]), axisRotation(j, angles[j])), axisRotation(k, angles[k]));
}

namespace {
// The axes of one order, first to third: fixed when the order is known where it is decomposed, so
// that only the three arc tangents are left to the run, or looked up as it runs.
template <int I, int J, int K>
struct FixedAxes {
    static constexpr int i = I, j = J, k = K;
};
struct LookedUpAxes {
    int i, j, k;
};

// Angles of r for the given axes, s the sign of the order's parity. The column-vector form
// C = r^T = Rk(c) Rj(b) Ri(a) is read.
template <typename Axes>
void anglesOf(const Mat3& r, const Axes& axes, double s, double angles[3])
{
    const int i = axes.i, j = axes.j, k = axes.k;
    auto C = [&r](int row, int col) { return r.m[col][row]; };
    const double cy = std::sqrt(C(i, i) * C(i, i) + C(j, i) * C(j, i));
    const double b = std::atan2(-s * C(k, i), cy);
    double a, c;
    if (cy > 1e-10) {
        a = std::atan2(s * C(k, j), C(k, k));
        c = std::atan2(s * C(j, i), C(i, i));
    } else {
        // Gimbal lock: the first and third axes coincide; give the whole turn to the first.
        a = std::atan2(-s * C(j, k), C(j, j));
        c = 0.0;
    }
    angles[i] = a;
    angles[j] = b;
    angles[k] = c;
}

// Any order. Which NaN an operation passes on depends on the order of its operands in the machine
// code: a matrix with entries that are not finite keeps this one form.
[[gnu::noinline]] void anglesOfAnyOrder(const Mat3& r, int order, double angles[3])
{
    LookedUpAxes axes;
    eulerAxes(order, axes.i, axes.j, axes.k);
    anglesOf(r, axes, (order <= 2) ? 1.0 : -1.0, angles);  // cyclic orders are even permutations
}

bool finite(const Mat3& r)
{
    for (const auto& row : r.m)
        for (double v : row)
            if (!std::isfinite(v)) return false;
    return true;
}
} // namespace

void matrixToEuler(const Mat3& r, int order, double angles[3])
{
    // The axes fixed for each order: decomposing a rod's pose every frame is mostly the three
    // arc tangents then.
    if (finite(r)) {
        switch (order) {
        case 0: return anglesOf(r, FixedAxes<0, 1, 2>(), 1.0, angles);
        case 1: return anglesOf(r, FixedAxes<1, 2, 0>(), 1.0, angles);
        case 2: return anglesOf(r, FixedAxes<2, 0, 1>(), 1.0, angles);
        case 3: return anglesOf(r, FixedAxes<0, 2, 1>(), -1.0, angles);
        case 4: return anglesOf(r, FixedAxes<1, 0, 2>(), -1.0, angles);
        case 5: return anglesOf(r, FixedAxes<2, 1, 0>(), -1.0, angles);
        default: break;
        }
    }
    anglesOfAnyOrder(r, order, angles);
}

void decomposeAffine(const double m[3][3], double scale[3], double shear[3], Mat3& rotation)
{
    double r0[3] = {m[0][0], m[0][1], m[0][2]};
    double r1[3] = {m[1][0], m[1][1], m[1][2]};
    const double r2[3] = {m[2][0], m[2][1], m[2][2]};

    // Row 0 is sx * R0.
    scale[0] = std::sqrt(dot(r0, r0));
    if (!normalize(r0)) { r0[0] = 1.0; r0[1] = 0.0; r0[2] = 0.0; }

    // Row 1 is sy * (xy * R0 + R1).
    const double d10 = dot(r1, r0);
    for (int c = 0; c < 3; ++c) r1[c] -= d10 * r0[c];
    scale[1] = std::sqrt(dot(r1, r1));
    if (!normalize(r1)) perpendicular(r0, r1);
    shear[0] = scale[1] != 0.0 ? d10 / scale[1] : 0.0;

    // Row 2 is sz * (xz * R0 + yz * R1 + R2) with R2 = R0 x R1; a mirror shows as a negative sz.
    double rr2[3];
    cross(r0, r1, rr2);
    const double d20 = dot(r2, r0), d21 = dot(r2, r1);
    scale[2] = dot(r2, rr2);
    shear[1] = scale[2] != 0.0 ? d20 / scale[2] : 0.0;
    shear[2] = scale[2] != 0.0 ? d21 / scale[2] : 0.0;

    for (int c = 0; c < 3; ++c) {
        rotation.m[0][c] = r0[c];
        rotation.m[1][c] = r1[c];
        rotation.m[2][c] = rr2[c];
    }
}

Mat3 rotationPart(const double m[3][3])
{
    double scale[3], shear[3];
    Mat3 r;
    decomposeAffine(m, scale, shear, r);
    return r;
}

} // namespace kx
