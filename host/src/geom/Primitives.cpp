/*
 * Computes control points or polygon lists for planes, circles, arcs and boxes and hands them to
 * the `create` of a surface, curve or mesh. Planes and circles are laid out around the origin in
 * the xy plane and turned by rotateFromZ; the NURBS shapes are then moved to their pivot or
 * center. Counts out of range are clamped rather than rejected, which also keeps the divisions by
 * them away from zero.
 */
#include "geom/Primitives.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>

namespace kx {
namespace geom {

namespace {
constexpr double kPi = 3.14159265358979323846;
}

// Turns about k, the unit vector square to both z and the axis, by the angle whose cosine is c and
// sine is s. For axis (1, 0, 0), k is (0, 1, 0), c is 0 and s is 1, so +z goes to +x and +x to -z.
Vec3 rotateFromZ(const Vec3& v, const Vec3& axis)
{
    const Vec3 a = axis.normalized();
    if (a.length2() == 0.0)
        return v;
    const Vec3 z(0, 0, 1);
    const double c = z.dot(a);
    // Close to +z or -z the cross product shrinks towards zero and k loses its direction, so both
    // cases are answered without it.
    if (c > 1.0 - 1e-15)
        return v;
    if (c < -1.0 + 1e-15)
        return {v.x, -v.y, -v.z}; // half turn about x
    // Rodrigues around k = z x a.
    const Vec3 k = z.cross(a).normalized();
    const double s = std::sqrt(std::max(0.0, 1.0 - c * c));
    return v * c + k.cross(v) * s + k * (k.dot(v) * (1.0 - c));
}

NurbsSurface makeNurbsPlane(double width, double lengthRatio, int degree, int patchesU, int patchesV,
                            const Vec3& axis, const Vec3& pivot)
{
    degree = std::clamp(degree, 1, kMaxDegree);
    patchesU = std::clamp(patchesU, 1, kMaxPlanePatches);
    patchesV = std::clamp(patchesV, 1, kMaxPlanePatches);
    const double length = width * lengthRatio;
    // Each direction needs `degree` more CVs than spans: one cubic patch takes 4, at parameters 0,
    // 1/3, 2/3 and 1, which for a width of 3 lie at x = -1.5, -0.5, 0.5 and 1.5.
    const int nu = patchesU + degree, nv = patchesV + degree;
    const std::vector<double> ku = knots::uniformClamped(nu, degree, 0.0, 1.0);
    const std::vector<double> kv = knots::uniformClamped(nv, degree, 0.0, 1.0);
    // CVs at the Greville abscissae give a flat surface with a uniform parameterisation.
    auto greville = [degree](const std::vector<double>& k, int i) { return knots::grevilleAbscissa(k, degree, i); };
    std::vector<Vec3> cvs;
    cvs.reserve(size_t(nu) * nv);
    for (int i = 0; i < nu; ++i)
        for (int j = 0; j < nv; ++j) {
            const Vec3 local((greville(ku, i) - 0.5) * width, (greville(kv, j) - 0.5) * length, 0.0);
            cvs.push_back(rotateFromZ(local, axis) + pivot);
        }
    NurbsSurface s;
    s.create(std::move(cvs), nu, nv, ku, kv, degree, degree, Form::kOpen, Form::kOpen);
    return s;
}

NurbsCurve makeCircle(const Vec3& center, const Vec3& normal, double sweepDegrees, double radius, int degree,
                      int sections)
{
    // Degree 2 drops to 1, and degrees above 3 drop to 3.
    degree = degree >= 3 ? 3 : 1;
    const double sweep = std::clamp(sweepDegrees, -360.0, 360.0) * kPi / 180.0;
    const bool full = std::fabs(std::fabs(sweepDegrees) - 360.0) < 1e-9;
    sections = std::clamp(sections, full && degree == 3 ? 4 : 1, kMaxCircleSections);
    auto on = [&](double angle, double r) {
        return rotateFromZ(Vec3(r * std::cos(angle), r * std::sin(angle), 0.0), normal) + center;
    };
    std::vector<Vec3> cvs;
    NurbsCurve c;
    const double step = sweep / sections;
    // At a knot a uniform cubic is (P0 + 4 P1 + P2) / 6, which lies r * (4 + 2 cos(step)) / 6 from
    // the center. Solving for r gives 1.5 * radius with 4 sections, where cos(step) is 0.
    if (full) {
        // Periodic: `sections` distinct CVs then `degree` repeats.
        const double r = degree == 1 ? radius : radius * 6.0 / (4.0 + 2.0 * std::cos(step));
        // A cubic's domain starts at its second CV, so shift by one section to start at angle 0.
        for (int i = 0; i < sections + degree; ++i)
            cvs.push_back(on(step * (i % sections) - (degree == 3 ? step : 0.0), r));
        // Taking `i % sections` makes the repeats equal the first CVs exactly. A cubic +360 degree
        // sweep in 4 sections has CVs at -90, 0, 90, 180, -90, 0 and 90 degrees.
        c.create(cvs, knots::uniformPeriodic(sections + degree, degree), degree, Form::kPeriodic);
        return c;
    }
    if (degree == 1) {
        for (int i = 0; i <= sections; ++i)
            cvs.push_back(on(step * i, radius));
    } else {
        // Open cubic arc: CVs at the angles of their Greville abscissae.
        const int n = sections + 3;
        // The knots run over 0..sections, so an abscissa times `step` is an angle. A half circle
        // in 2 sections has abscissae 0, 1/3, 1, 5/3 and 2, putting its CVs at 0, 30, 90, 150 and
        // 180 degrees.
        const std::vector<double> k = knots::uniformClamped(n, 3, 0.0, double(sections));
        for (int i = 0; i < n; ++i)
            cvs.push_back(on(step * knots::grevilleAbscissa(k, 3, i), radius));
        c.create(cvs, k, 3, Form::kOpen);
        return c;
    }
    c.create(cvs, knots::uniformClamped(sections + 1, 1, 0.0, double(sections)), 1, Form::kOpen);
    return c;
}

bool makePolyPlane(double width, double height, int sx, int sy, const Vec3& axis, PolyMesh* out)
{
    sx = std::clamp(sx, 1, kMaxPlaneSubdivisions);
    sy = std::clamp(sy, 1, kMaxPlaneSubdivisions);
    // Built in the xy plane facing +z with rows running towards +y, then turned to face `axis`.
    std::vector<FVec3> points;
    std::vector<float> us, vs;
    for (int j = 0; j <= sy; ++j)
        for (int i = 0; i <= sx; ++i) {
            const Vec3 local(-0.5 * width + width * i / sx, -0.5 * height + height * j / sy, 0.0);
            points.emplace_back(rotateFromZ(local, axis));
            us.push_back(float(i) / sx);
            vs.push_back(float(j) / sy);
        }
    std::vector<int> counts, connects;
    // Points are stored row by row, sx + 1 to a row. With sx = 2, cell (1, 0) takes vertices 1, 2,
    // 5, 4, counter-clockwise seen from +z before the turn.
    auto id = [sx](int i, int j) { return j * (sx + 1) + i; };
    for (int j = 0; j < sy; ++j)
        for (int i = 0; i < sx; ++i) {
            counts.push_back(4);
            connects.insert(connects.end(), {id(i, j), id(i + 1, j), id(i + 1, j + 1), id(i, j + 1)});
        }
    // Read before the call, since the argument that moves `points` out may be evaluated first.
    const int nv = static_cast<int>(points.size());
    if (!out->create(nv, static_cast<int>(counts.size()), std::move(points), counts.data(), counts.size(),
                     connects.data(), connects.size()))
        return false;
    // There is one UV per vertex, in the same order, so `connects` doubles as the list of UV ids.
    out->setUVs(std::move(us), std::move(vs), "");
    return out->assignUVs(counts, connects, "");
}

bool makePolyCube(double w, double h, double d, int sx, int sy, int sz, PolyMesh* out)
{
    sx = std::clamp(sx, 1, kMaxCubeSubdivisions);
    sy = std::clamp(sy, 1, kMaxCubeSubdivisions);
    sz = std::clamp(sz, 1, kMaxCubeSubdivisions);
    // Lattice coordinates (i, j, k) on the surface of the box are shared between faces.
    std::map<std::tuple<int, int, int>, int> index;
    std::vector<FVec3> points;
    auto vertex = [&](int i, int j, int k) {
        auto [it, fresh] = index.emplace(std::make_tuple(i, j, k), int(points.size()));
        if (fresh)
            points.emplace_back(float(w * (double(i) / sx - 0.5)), float(h * (double(j) / sy - 0.5)),
                                float(d * (double(k) / sz - 0.5)));
        return it->second;
    };
    std::vector<int> counts, connects;
    // Each side: an origin lattice point, two in-plane steps (a, b) with a x b pointing outward.
    struct Side {
        int o[3], a[3], b[3], na, nb;
    };
    const Side sides[] = {
        {{0, 0, sz}, {1, 0, 0}, {0, 1, 0}, sx, sy},  // front  +z
        {{0, sy, sz}, {1, 0, 0}, {0, 0, -1}, sx, sz}, // top    +y
        {{0, sy, 0}, {1, 0, 0}, {0, -1, 0}, sx, sy},  // back   -z
        {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, sx, sz},    // bottom -y
        {{sx, 0, sz}, {0, 0, -1}, {0, 1, 0}, sz, sy}, // right  +x
        {{0, 0, 0}, {0, 0, 1}, {0, 1, 0}, sz, sy},    // left   -x
    };
    for (const Side& s : sides)
        for (int q = 0; q < s.nb; ++q)
            for (int p = 0; p < s.na; ++p) {
                // Sides that meet at an edge reach the same lattice points and so reuse vertices.
                // In a 1 x 1 x 1 box the front makes vertices 0 to 3; the top takes 3 and 2 from
                // it and adds 4 and 5.
                auto at = [&](int pp, int qq) {
                    return vertex(s.o[0] + s.a[0] * pp + s.b[0] * qq, s.o[1] + s.a[1] * pp + s.b[1] * qq,
                                  s.o[2] + s.a[2] * pp + s.b[2] * qq);
                };
                counts.push_back(4);
                connects.insert(connects.end(), {at(p, q), at(p + 1, q), at(p + 1, q + 1), at(p, q + 1)});
            }
    const int nv = static_cast<int>(points.size());
    return out->create(nv, static_cast<int>(counts.size()), std::move(points), counts.data(), counts.size(),
                       connects.data(), connects.size());
}

} // namespace geom
} // namespace kx
