/*
 * Cuts a polygon into triangles by flattening it to 2D and clipping one corner at a time from a
 * ring of corner indices. Each pass removes one corner and emits one triangle, so n - 3 passes and
 * the last three corners give n - 2 triangles, appended to `tris`.
 */
#include "geom/Triangulator.h"

#include <cmath>

namespace kx {
namespace geom {

namespace {

struct P2 {
    double x, y;
};

// Twice the signed area of abc: positive when the corners turn counter-clockwise, zero when they
// are collinear.
double cross(const P2& a, const P2& b, const P2& c) { return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x); }

// Needs abc counter-clockwise. A point on an edge counts as outside and so does not block an ear.
bool strictlyInside(const P2& p, const P2& a, const P2& b, const P2& c)
{
    const double d1 = cross(a, b, p), d2 = cross(b, c, p), d3 = cross(c, a, p);
    return d1 > 0.0 && d2 > 0.0 && d3 > 0.0;
}

bool same(const P2& a, const P2& b) { return a.x == b.x && a.y == b.y; }

} // namespace

int triangulatePolygon(const Vec3* pts, int n, std::vector<int>* tris)
{
    if (n < 3)
        return 0;
    if (n == 3) {
        tris->insert(tris->end(), {0, 1, 2});
        return 1;
    }
    // Project on the plane that drops the normal's dominant axis, oriented so the polygon turns
    // counter-clockwise.
    const Vec3 nrm = newellNormal(pts, n);
    const double ax = std::fabs(nrm.x), ay = std::fabs(nrm.y), az = std::fabs(nrm.z);
    std::vector<P2> q(n);
    for (int i = 0; i < n; ++i) {
        const Vec3& p = pts[i];
        if (az >= ax && az >= ay)
            q[i] = {p.x, nrm.z >= 0.0 ? p.y : -p.y};
        else if (ax >= ay)
            q[i] = {p.y, nrm.x >= 0.0 ? p.z : -p.z};
        else
            q[i] = {p.z, nrm.y >= 0.0 ? p.x : -p.x};
    }

    std::vector<int> ring(n);
    for (int i = 0; i < n; ++i)
        ring[i] = i;
    // Starting at 1 gives the fan around corner 0: a convex pentagon yields (0, 1, 2), (0, 2, 3)
    // and (0, 3, 4).
    int k = 1;
    while (ring.size() > 3) {
        const int m = static_cast<int>(ring.size());
        int ear = -1;
        for (int tries = 0; tries < m; ++tries) {
            const int c = (k + tries) % m;
            const int i0 = ring[(c + m - 1) % m], i1 = ring[c], i2 = ring[(c + 1) % m];
            if (cross(q[i0], q[i1], q[i2]) <= 0.0)
                continue;
            bool blocked = false;
            for (int r = 0; r < m && !blocked; ++r) {
                const int o = ring[r];
                if (o == i0 || o == i1 || o == i2)
                    continue;
                if (same(q[o], q[i0]) || same(q[o], q[i1]) || same(q[o], q[i2]))
                    continue;
                blocked = strictlyInside(q[o], q[i0], q[i1], q[i2]);
            }
            if (!blocked) {
                ear = c;
                break;
            }
        }
        if (ear < 0)
            ear = k % m; // nothing convex is left: the polygon is degenerate, keep the count
        const int i0 = ring[(ear + m - 1) % m], i1 = ring[ear], i2 = ring[(ear + 1) % m];
        tris->insert(tris->end(), {i0, i1, i2});
        ring.erase(ring.begin() + ear);
        // The next search starts at the corner after the clipped one, but not at position 0, so
        // that the fan keeps its centre.
        k = ear >= static_cast<int>(ring.size()) ? 0 : ear;
        if (k == 0 && ring.size() > 1)
            k = 1;
    }
    tris->insert(tris->end(), {ring[0], ring[1], ring[2]});
    return n - 2;
}

} // namespace geom
} // namespace kx
