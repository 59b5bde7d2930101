/*
 * Samples a NURBS surface on a grid of u and v parameters and joins the samples into triangles.
 * fitParams picks the parameters of each direction separately, and tessellate evaluates the
 * surface where they cross, so neighbouring cells share their vertices. Cells outside the trim and
 * triangles without area are dropped, while their points stay in the mesh, possibly unused.
 */
#include "geom/Tessellator.h"

#include <algorithm>
#include <cmath>

namespace kx {
namespace geom {

namespace {

// Parameters along one direction; `alongU` picks which one. Iso-curves at a few positions of the other
// direction measure how much each span bends.
std::vector<double> fitParams(const NurbsSurface& s, bool alongU, const TessellationOptions& opt)
{
    const std::vector<double>& k = alongU ? s.knotsU() : s.knotsV();
    const int n = alongU ? s.numCVsInU() : s.numCVsInV();
    const int degree = alongU ? s.degreeU() : s.degreeV();
    const double oLo = alongU ? s.vMin() : s.uMin(), oHi = alongU ? s.vMax() : s.uMax();
    auto at = [&](double t, double o) { return alongU ? s.point(t, o) : s.point(o, t); };

    std::vector<double> params;
    // The domain runs from k[degree - 1] to k[n - 1]; a repeated knot gives an empty span, which
    // is skipped.
    for (int span = degree; span < n; ++span) {
        const double a = k[span - 1], b = k[span];
        if (b <= a)
            continue;
        // Trimmed surfaces need a finer grid for the cut to follow the trim.
        int segments = s.isTrimmed() ? 4 : 1;
        if (degree > 1) {
            double ratio = 0.0;
            // Five iso-curves, both borders included, are measured and the worst sets the split,
            // since one list of parameters serves the whole grid.
            for (int i = 0; i <= 4; ++i) {
                const double o = oLo + (oHi - oLo) * i / 4.0;
                const Vec3 pa = at(a, o), pb = at(b, o);
                // Deviation of the curve from the chord at a few interior points.
                double h = 0.0;
                for (double f : {0.25, 0.5, 0.75}) {
                    const Vec3 m = at(a + (b - a) * f, o);
                    const Vec3 chord = pb - pa;
                    const double len2 = chord.length2();
                    const Vec3 foot = len2 > 0.0 ? pa + chord * ((m - pa).dot(chord) / len2) : pa;
                    h = std::max(h, (m - foot).length());
                }
                const double len = std::max((pb - pa).length(), 1e-12);
                ratio = std::max(ratio, h / len);
            }
            // Cutting a smooth arc into n pieces divides its height-to-chord ratio by about n, so
            // the quotient is the count: 0.25 against a limit of 0.1 gives 3. A straight span
            // gives 0 and is raised to the minimum.
            segments = static_cast<int>(std::ceil(ratio / opt.chordHeightRatio));
            segments = std::clamp(segments, s.isTrimmed() ? 4 : 1, opt.maxSegmentsPerSpan);
        }
        for (int i = 0; i < segments; ++i)
            params.push_back(a + (b - a) * i / segments);
    }
    // Spans add their start but not their end, so the last knot closes the list.
    params.push_back(k[n - 1]);
    return params;
}

} // namespace

bool tessellate(const NurbsSurface& s, const TessellationOptions& opt, PolyMesh* out, std::string* error)
{
    if (!s.isValid()) {
        if (error)
            *error = "no surface to tessellate";
        return false;
    }
    const std::vector<double> us = fitParams(s, true, opt), vs = fitParams(s, false, opt);
    const bool wrapU = s.formInU() == Form::kPeriodic, wrapV = s.formInV() == Form::kPeriodic;
    const int cu = static_cast<int>(us.size()), cv = static_cast<int>(vs.size());
    const int ou = wrapU ? cu - 1 : cu, ov = wrapV ? cv - 1 : cv; // distinct rows and columns

    std::vector<FVec3> points;
    points.reserve(size_t(ou) * ov);
    for (int i = 0; i < ou; ++i)
        for (int j = 0; j < ov; ++j)
            points.emplace_back(s.point(us[i], vs[j]));
    // In a periodic direction the last parameter falls on the first: with cu = 9, ou is 8 and row
    // 8 maps to row 0.
    auto id = [&](int i, int j) { return (i % ou) * ov + (j % ov); };

    std::vector<int> counts, connects;
    for (int i = 0; i + 1 < cu; ++i) {
        for (int j = 0; j + 1 < cv; ++j) {
            if (s.isTrimmed()) {
                // The centre of the cell decides for both of its triangles.
                const double mu = 0.5 * (us[i] + us[i + 1]), mv = 0.5 * (vs[j] + vs[j + 1]);
                if (!s.isPointInTrimmedRegion(mu, mv))
                    continue;
            }
            const int a = id(i, j), b = id(i + 1, j), c = id(i + 1, j + 1), d = id(i, j + 1);
            const int tri[2][3] = {{a, b, c}, {a, c, d}};
            for (const auto& t : tri) {
                // Collapsed edges (poles) leave triangles without area: skip them.
                const Vec3 p0 = points[t[0]].toVec3(), p1 = points[t[1]].toVec3(), p2 = points[t[2]].toVec3();
                // Measured on the stored single-precision points. Where row i is a pole, a and d
                // coincide, so (a, c, d) is dropped and (a, b, c) stays.
                if ((p1 - p0).cross(p2 - p0).length2() <= 0.0)
                    continue;
                counts.push_back(3);
                connects.insert(connects.end(), t, t + 3);
            }
        }
    }
    const int numVertices = static_cast<int>(points.size());
    return out->create(numVertices, static_cast<int>(counts.size()), std::move(points), counts.data(),
                       counts.size(), connects.data(), connects.size(), error);
}

} // namespace geom
} // namespace kx
