/*
 * Answers inside and nearest-edge queries for trim loops by testing every edge in turn. Both
 * queries treat a loop as closed: j trails i, so the first edge joins the last vertex to the
 * first.
 */
#include "geom/TrimRegion.h"

#include <algorithm>
#include <limits>

namespace kx {
namespace geom {

TrimRegion::TrimRegion(std::vector<Loop> loops)
{
    // Fewer than three points enclose no area. If no loop survives, contains() accepts every
    // point.
    for (Loop& l : loops)
        if (l.size() >= 3)
            loops_.push_back(std::move(l));
}

bool TrimRegion::contains(double u, double v) const
{
    if (loops_.empty())
        return true;
    bool inside = false;
    for (const Loop& loop : loops_) {
        const size_t n = loop.size();
        for (size_t i = 0, j = n - 1; i < n; j = i++) {
            const UV& a = loop[i];
            const UV& b = loop[j];
            // The half-open test on v counts a vertex shared by two edges once and skips
            // horizontal edges, so the divisor is never zero.
            if ((a.v > v) != (b.v > v) && u < (b.u - a.u) * (v - a.v) / (b.v - a.v) + a.u)
                inside = !inside;
        }
    }
    return inside;
}

UV TrimRegion::nearestBoundaryPoint(double u, double v) const
{
    UV best{u, v};
    double bestD = std::numeric_limits<double>::infinity();
    for (const Loop& loop : loops_) {
        const size_t n = loop.size();
        for (size_t i = 0, j = n - 1; i < n; j = i++) {
            const UV& a = loop[j];
            const UV& b = loop[i];
            const double eu = b.u - a.u, ev = b.v - a.v;
            const double len2 = eu * eu + ev * ev;
            // A repeated vertex gives len2 = 0 and is measured as a point.
            double s = len2 > 0.0 ? ((u - a.u) * eu + (v - a.v) * ev) / len2 : 0.0;
            s = std::clamp(s, 0.0, 1.0);
            const UV q{a.u + s * eu, a.v + s * ev};
            const double d = (q.u - u) * (q.u - u) + (q.v - v) * (q.v - v);
            if (d < bestD) {
                bestD = d;
                best = q;
            }
        }
    }
    return best;
}

} // namespace geom
} // namespace kx
