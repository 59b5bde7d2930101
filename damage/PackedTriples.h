#pragma once
// Points and vectors as a damage frame holds them in the record file: x, y and z of each, floats
// for points (w taken as 1) and doubles for vectors. Playback reads a frame's sections straight
// into these lists; the mesh builder takes them into the API's arrays once, when it takes the frame.
#include <maya/MFloatPoint.h>
#include <maya/MFloatPointArray.h>
#include <maya/MVector.h>
#include <maya/MVectorArray.h>

#include <cstddef>
#include <vector>

template <typename Scalar, typename Value, typename Array>
class PackedTriples {
public:
    unsigned length() const { return static_cast<unsigned>(xyz_.size() / 3); }
    Value operator[](unsigned i) const { return Value(xyz_[3 * i], xyz_[3 * i + 1], xyz_[3 * i + 2]); }
    void set(unsigned i, const Value& v)
    {
        xyz_[3 * i] = v.x;
        xyz_[3 * i + 1] = v.y;
        xyz_[3 * i + 2] = v.z;
    }
    // New entries are zero; the storage is kept when the list shrinks.
    void setLength(unsigned n) { xyz_.resize(3 * static_cast<std::size_t>(n)); }
    void clear() { xyz_.clear(); }
    std::size_t bytes() const { return xyz_.size() * sizeof(Scalar); }
    Scalar* data() { return xyz_.data(); }
    const Scalar* data() const { return xyz_.data(); }

    // Takes x, y and z of every entry.
    void assign(const Array& values)
    {
        setLength(values.length());
        for (unsigned i = 0; i < values.length(); ++i)
            set(i, values[i]);
    }
    // Sets out to these entries (points with w = 1), every bit of x, y and z as it is (NaN
    // payloads, -0 and denormals included), keeping out's storage when it is large enough.
    void copyTo(Array& out) const
    {
        out.setLength(length());
        for (unsigned i = 0; i < length(); ++i)
            out[i] = (*this)[i];
    }
    // Equal coordinate by coordinate as numbers compare: a NaN differs from everything, -0 equals 0.
    bool sameAs(const PackedTriples& other) const
    {
        if (xyz_.size() != other.xyz_.size())
            return false;
        for (std::size_t i = 0; i < xyz_.size(); ++i)
            if (!(xyz_[i] == other.xyz_[i]))
                return false;
        return true;
    }
    // A copy as the API's array, for callers that want one.
    operator Array() const
    {
        Array out;
        copyTo(out);
        return out;
    }

private:
    std::vector<Scalar> xyz_;
};

using PackedPoints = PackedTriples<float, MFloatPoint, MFloatPointArray>;
using PackedVectors = PackedTriples<double, MVector, MVectorArray>;

// Points are widened with one 16-byte store each where the processor has 16-byte vectors.
template <> void PackedPoints::copyTo(MFloatPointArray& out) const;
