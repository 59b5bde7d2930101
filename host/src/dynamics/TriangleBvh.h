#pragma once
// A bounding-volume hierarchy over triangles, for the first hit of a moving point's path.
// Built once per collision geometry (the tree splits at the median of the longest axis of its
// triangles' centres); queries allocate nothing.
#include <maya/MVector.h>

#include <cstdint>
#include <vector>

namespace kx {
namespace dynamics {

class TriangleBvh {
public:
    struct Hit {
        double t = 0.0;  // fraction of the segment where it meets the triangle
        MVector point;
        MVector normal;  // unit normal of the triangle, facing the segment's start
        int triangle = -1;
    };

    // Triangles as vertex indices, three per triangle. Degenerate triangles are dropped.
    void build(std::vector<MVector> points, const std::vector<int>& triangleVertices);
    bool empty() const { return tris_.empty(); }
    size_t triangleCount() const { return tris_.size(); }

    // First triangle the segment from a to b crosses; false when it crosses none.
    bool firstHit(const MVector& a, const MVector& b, Hit& hit) const;

private:
    struct Box {
        double lo[3], hi[3];
    };
    struct Node {
        Box box;
        int32_t first; // leaf: first triangle; inner: index of the second child
        int32_t count; // leaf: triangle count; inner: 0 (the first child follows the node)
    };
    struct Tri {
        MVector a, e1, e2, n;
    };
    int buildNode(std::vector<int>& order, std::vector<Box>& boxes, std::vector<MVector>& centres, int begin,
                  int end);

    std::vector<MVector> points_;
    std::vector<Tri> tris_;
    std::vector<Node> nodes_;
};

} // namespace dynamics
} // namespace kx
