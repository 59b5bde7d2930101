#pragma once
// Splits one polygon into triangles by ear clipping in the polygon's own plane, keeping its winding.
// Convex polygons come out as a fan around their first vertex; concave ones stay inside their outline.
// Degenerate polygons (collinear or repeated points) still give n - 2 triangles so that callers can
// rely on the count.
#include "geom/Vec3.h"

#include <vector>

namespace kx {
namespace geom {

// Newell normal of a closed polygon: twice the area vector, zero when the polygon has no area.
// `point(i)` gives corner i; the corners are read where they are kept, without gathering them.
template <class PointAt>
Vec3 newellNormalOf(int n, PointAt point)
{
    Vec3 nrm;
    for (int i = 0, j = n - 1; i < n; j = i++) {
        const Vec3 a = point(j);
        const Vec3 b = point(i);
        nrm.x += (a.y - b.y) * (a.z + b.z);
        nrm.y += (a.z - b.z) * (a.x + b.x);
        nrm.z += (a.x - b.x) * (a.y + b.y);
    }
    return nrm;
}
inline Vec3 newellNormal(const Vec3* pts, int n)
{
    return newellNormalOf(n, [pts](int i) { return pts[i]; });
}

// Appends the triangles as triples of local corner indices (0 .. n-1) to `tris`; returns how many.
int triangulatePolygon(const Vec3* pts, int n, std::vector<int>* tris);

} // namespace geom
} // namespace kx
