/*
 * Finds the first triangle that a segment crosses. build turns an indexed mesh into triangles with
 * stored edges and normals and a flat array of boxes; firstHit walks that array with a fixed
 * stack, shrinking its range at each closer hit. Both depend on the node layout, in which an inner
 * node's first child directly follows it and only the second child's index is stored. build
 * reorders the triangles to match the leaves, so Hit::triangle counts in tree order, not in the
 * caller's order.
 */
#include "dynamics/TriangleBvh.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace kx {
namespace dynamics {

namespace {

constexpr int kLeafSize = 4;

// Intersects the parameter ranges in which the segment lies between each pair of box faces. From x
// = 0 with a step of 10, a box from 2 to 4 leaves 0.2 to 0.4. Passing the best hit so far as tMax
// also rejects boxes that lie beyond it.
bool segmentHitsBox(const double lo[3], const double hi[3], const MVector& a, const double inv[3], double tMax)
{
    double t0 = 0.0, t1 = tMax;
    for (int k = 0; k < 3; ++k) {
        double n = (lo[k] - a[k]) * inv[k];
        double f = (hi[k] - a[k]) * inv[k];
        if (n > f)
            std::swap(n, f);
        // NaN (0 * inf on a face) must not cull: compare so that NaN keeps the range.
        if (n > t0)
            t0 = n;
        if (f < t1)
            t1 = f;
        if (t0 > t1)
            return false;
    }
    return true;
}

} // namespace

void TriangleBvh::build(std::vector<MVector> points, const std::vector<int>& triangleVertices)
{
    points_ = std::move(points);
    tris_.clear();
    nodes_.clear();
    const int np = static_cast<int>(points_.size());
    std::vector<Box> boxes;
    std::vector<MVector> centres;
    for (size_t i = 0; i + 2 < triangleVertices.size(); i += 3) {
        const int ia = triangleVertices[i], ib = triangleVertices[i + 1], ic = triangleVertices[i + 2];
        // Skipped triangles add nothing to any of the arrays, so tris_, boxes and centres stay
        // parallel.
        if (ia < 0 || ib < 0 || ic < 0 || ia >= np || ib >= np || ic >= np)
            continue;
        const MVector &a = points_[ia], &b = points_[ib], &c = points_[ic];
        Tri t{a, b - a, c - a, MVector()};
        t.n = t.e1 ^ t.e2;
        const double len = t.n.length();
        // The negated comparison also catches a NaN length, which len <= 0.0 would let through.
        if (!(len > 0.0) || !std::isfinite(len))
            continue;
        t.n /= len;
        tris_.push_back(t);
        Box box;
        for (int k = 0; k < 3; ++k) {
            box.lo[k] = std::min({a[k], b[k], c[k]});
            box.hi[k] = std::max({a[k], b[k], c[k]});
        }
        boxes.push_back(box);
        centres.push_back((a + b + c) / 3.0);
    }
    if (tris_.empty())
        return;
    std::vector<int> order(tris_.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = static_cast<int>(i);
    // This is only an estimate: 10 triangles with distinct centres reserve 6 nodes but split 5/5
    // and then 2/3 twice, giving 7.
    nodes_.reserve(2 * tris_.size() / kLeafSize + 1);
    buildNode(order, boxes, centres, 0, static_cast<int>(order.size()));
    // Leaves refer to triangles in tree order.
    std::vector<Tri> sorted(tris_.size());
    for (size_t i = 0; i < order.size(); ++i)
        sorted[i] = tris_[order[i]];
    tris_.swap(sorted);
}

// Builds the subtree for order[begin, end) and returns its index. The node is pushed before its
// children, which puts the first child at index + 1. It is reached through nodes_[index] each
// time, because the recursion can reallocate the array and would leave a reference dangling.
int TriangleBvh::buildNode(std::vector<int>& order, std::vector<Box>& boxes, std::vector<MVector>& centres,
                           int begin, int end)
{
    const int index = static_cast<int>(nodes_.size());
    nodes_.push_back(Node{});
    // The box starts inside out, so the first triangle sets every bound.
    Box box{{std::numeric_limits<double>::max(), std::numeric_limits<double>::max(), std::numeric_limits<double>::max()},
            {-std::numeric_limits<double>::max(), -std::numeric_limits<double>::max(),
             -std::numeric_limits<double>::max()}};
    double clo[3] = {box.lo[0], box.lo[1], box.lo[2]}, chi[3] = {box.hi[0], box.hi[1], box.hi[2]};
    for (int i = begin; i < end; ++i) {
        const Box& b = boxes[order[i]];
        const MVector& c = centres[order[i]];
        for (int k = 0; k < 3; ++k) {
            box.lo[k] = std::min(box.lo[k], b.lo[k]);
            box.hi[k] = std::max(box.hi[k], b.hi[k]);
            clo[k] = std::min(clo[k], c[k]);
            chi[k] = std::max(chi[k], c[k]);
        }
    }
    nodes_[index].box = box;
    int axis = 0;
    for (int k = 1; k < 3; ++k)
        if (chi[k] - clo[k] > chi[axis] - clo[axis])
            axis = k;
    // When all centres coincide no axis can separate them, so such a leaf may hold more than
    // kLeafSize triangles.
    if (end - begin <= kLeafSize || !(chi[axis] > clo[axis])) {
        nodes_[index].first = begin;
        nodes_[index].count = end - begin;
        return index;
    }
    // Splitting by count keeps both halves non-empty and the depth near the base-2 logarithm of
    // the triangle count, which is what keeps firstHit's 64-entry stack sufficient.
    const int mid = begin + (end - begin) / 2;
    std::nth_element(order.begin() + begin, order.begin() + mid, order.begin() + end,
                     [&](int l, int r) { return centres[l][axis] < centres[r][axis]; });
    buildNode(order, boxes, centres, begin, mid);
    const int second = buildNode(order, boxes, centres, mid, end);
    nodes_[index].first = second;
    nodes_[index].count = 0;
    return index;
}

bool TriangleBvh::firstHit(const MVector& a, const MVector& b, Hit& hit) const
{
    if (nodes_.empty())
        return false;
    const MVector d = b - a;
    // A zero component gives an infinite inverse, which the box test handles: outside the slab the
    // range becomes empty, inside it stays unlimited.
    const double inv[3] = {1.0 / d.x, 1.0 / d.y, 1.0 / d.z};
    // d is not normalised, so t runs from 0 at a to 1 at b, and starting at 1 rejects hits past
    // the end.
    double best = 1.0;
    int bestTri = -1;
    int stack[64];
    int top = 0;
    stack[top++] = 0;
    while (top > 0) {
        const Node& node = nodes_[stack[--top]];
        if (!segmentHitsBox(node.box.lo, node.box.hi, a, inv, best))
            continue;
        if (node.count > 0) {
            for (int i = node.first; i < node.first + node.count; ++i) {
                // Moller-Trumbore, two-sided.
                const Tri& t = tris_[i];
                const MVector p = d ^ t.e2;
                const double det = t.e1 * p;
                // A determinant of practically zero means that the segment runs parallel to the
                // triangle, so there is no single crossing to divide out.
                if (std::fabs(det) < 1e-300)
                    continue;
                const double invDet = 1.0 / det;
                const MVector s = a - t.a;
                const double u = (s * p) * invDet;
                if (u < 0.0 || u > 1.0)
                    continue;
                const MVector q = s ^ t.e1;
                const double v = (d * q) * invDet;
                if (v < 0.0 || u + v > 1.0)
                    continue;
                const double tt = (t.e2 * q) * invDet;
                if (tt >= 0.0 && tt <= best) {
                    best = tt;
                    bestTri = i;
                }
            }
        } else if (top + 2 <= 64) {
            stack[top++] = node.first;
            // The first child's index comes from the node's position in the array. It is pushed
            // last and so visited next.
            stack[top++] = static_cast<int>(&node - nodes_.data()) + 1;
        }
    }
    if (bestTri < 0)
        return false;
    const Tri& t = tris_[bestTri];
    hit.t = best;
    hit.point = a + d * best;
    // The normal is turned against the direction of travel: moving along (0, 1, 0) into a normal
    // of (0, 1, 0) reports (0, -1, 0).
    hit.normal = (t.n * d) > 0.0 ? -t.n : t.n;
    hit.triangle = bestTri;
    return true;
}

} // namespace dynamics
} // namespace kx
