#pragma once
// Points as a damage frame holds them in the record file: x, y and z as three floats each, w
// taken as 1. Playback reads a frame's points straight into this list; the mesh builder widens
// them to the API's four-float points once, when it takes the frame.
#include <maya/MFloatPoint.h>
#include <maya/MFloatPointArray.h>

#include <cstddef>
#include <vector>

class PackedPoints {
public:
    unsigned length() const { return static_cast<unsigned>(xyz_.size() / 3); }
    MFloatPoint operator[](unsigned i) const { return MFloatPoint(xyz_[3 * i], xyz_[3 * i + 1], xyz_[3 * i + 2], 1.0f); }
    void set(unsigned i, const MFloatPoint& p)
    {
        xyz_[3 * i] = p.x;
        xyz_[3 * i + 1] = p.y;
        xyz_[3 * i + 2] = p.z;
    }
    // New points are the origin; the storage is kept when the list shrinks.
    void setLength(unsigned n) { xyz_.resize(3 * static_cast<std::size_t>(n)); }
    void clear() { xyz_.clear(); }
    std::size_t bytes() const { return xyz_.size() * sizeof(float); }
    float* data() { return xyz_.data(); }
    const float* data() const { return xyz_.data(); }

    // Takes x, y and z of every point.
    void assign(const MFloatPointArray& points);
    // Sets out to these points with w = 1, every bit of x, y and z as it is (NaN payloads, -0 and
    // denormals included), keeping out's storage when it is large enough.
    void copyTo(MFloatPointArray& out) const;
    // Equal coordinate by coordinate as floats compare: a NaN differs from everything, -0 equals 0.
    bool sameAs(const PackedPoints& other) const;
    // A copy as the API's points, for callers that want one.
    operator MFloatPointArray() const;

private:
    std::vector<float> xyz_;
};
