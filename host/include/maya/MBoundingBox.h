#pragma once
#include <maya/MMatrix.h>
#include <maya/MPoint.h>
#include <maya/MTypes.h>

// Axis-aligned box. A default box is empty: it contains nothing until the first point is added.
class OPENMAYA_EXPORT MBoundingBox {
public:
    MBoundingBox() { clear(); }
    // The corners may come in any order: the box spans both.
    MBoundingBox(const MPoint& corner1, const MPoint& corner2);

    void clear();
    bool isEmpty() const { return min_.x > max_.x; }
    void expand(const MPoint& point);
    void expand(const MBoundingBox& box);
    void transformUsing(const MMatrix& matrix);

    bool contains(const MPoint& point) const;
    bool intersects(const MBoundingBox& box, double tolerance = 0.0) const;

    double width() const { return isEmpty() ? 0.0 : max_.x - min_.x; }
    double height() const { return isEmpty() ? 0.0 : max_.y - min_.y; }
    double depth() const { return isEmpty() ? 0.0 : max_.z - min_.z; }
    MPoint center() const;
    MPoint min() const { return min_; }
    MPoint max() const { return max_; }

private:
    MPoint min_, max_;
};
