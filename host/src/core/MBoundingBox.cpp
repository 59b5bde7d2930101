/*
 * Keeps an axis-aligned box as a minimum and a maximum corner. clear() makes it empty by inverting
 * it, with the minimum huge and the maximum hugely negative, so that the first point passed to
 * expand() sets both corners.
 */
#include <maya/MBoundingBox.h>

#include <algorithm>
#include <limits>

MBoundingBox::MBoundingBox(const MPoint& a, const MPoint& b)
    : min_(std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z)),
      max_(std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z))
{
}

void MBoundingBox::clear()
{
    const double big = std::numeric_limits<double>::max();
    min_ = MPoint(big, big, big);
    max_ = MPoint(-big, -big, -big);
}

void MBoundingBox::expand(const MPoint& p)
{
    min_.x = std::min(min_.x, p.x); min_.y = std::min(min_.y, p.y); min_.z = std::min(min_.z, p.z);
    max_.x = std::max(max_.x, p.x); max_.y = std::max(max_.y, p.y); max_.z = std::max(max_.z, p.z);
}

void MBoundingBox::expand(const MBoundingBox& box)
{
    // The corners of an empty box are extreme values that would stretch this one over the whole
    // range.
    if (box.isEmpty()) return;
    expand(box.min_);
    expand(box.max_);
}

void MBoundingBox::transformUsing(const MMatrix& m)
{
    if (isEmpty()) return;
    // Copied because clear() overwrites the corners before the loop reads them.
    const MPoint lo = min_, hi = max_;
    clear();
    // Bits 0, 1 and 2 pick the high x, y and z: corner 5 is (hi.x, lo.y, hi.z). All eight are
    // needed, as a rotation can make any of them an extreme.
    for (int corner = 0; corner < 8; ++corner) {
        MPoint p((corner & 1) ? hi.x : lo.x, (corner & 2) ? hi.y : lo.y, (corner & 4) ? hi.z : lo.z);
        expand((p * m).cartesianize());
    }
}

bool MBoundingBox::contains(const MPoint& p) const
{
    // The faces count as inside, and a cleared box contains no point.
    return p.x >= min_.x && p.x <= max_.x && p.y >= min_.y && p.y <= max_.y && p.z >= min_.z && p.z <= max_.z;
}

bool MBoundingBox::intersects(const MBoundingBox& b, double tol) const
{
    if (isEmpty() || b.isEmpty()) return false;
    // With tol 0 touching boxes intersect; with tol 0.1 a gap of 0.05 still does.
    return min_.x <= b.max_.x + tol && b.min_.x <= max_.x + tol && min_.y <= b.max_.y + tol &&
           b.min_.y <= max_.y + tol && min_.z <= b.max_.z + tol && b.min_.z <= max_.z + tol;
}

MPoint MBoundingBox::center() const
{
    if (isEmpty()) return MPoint::origin;
    return MPoint(0.5 * (min_.x + max_.x), 0.5 * (min_.y + max_.y), 0.5 * (min_.z + max_.z));
}
