#pragma once
// The kept part of a trimmed surface, as closed loops in parameter space. A parameter is inside when
// it lies inside an odd number of loops, so an outer boundary with holes needs no orientation rules.
#include "geom/Vec3.h"

#include <vector>

namespace kx {
namespace geom {

class TrimRegion {
public:
    using Loop = std::vector<UV>;

    TrimRegion() = default;
    explicit TrimRegion(std::vector<Loop> loops);

    bool isEmpty() const { return loops_.empty(); }
    const std::vector<Loop>& loops() const { return loops_; }
    bool contains(double u, double v) const;

    // Nearest point on any boundary edge to (u, v), measured in parameter space.
    UV nearestBoundaryPoint(double u, double v) const;

private:
    std::vector<Loop> loops_;
};

} // namespace geom
} // namespace kx
