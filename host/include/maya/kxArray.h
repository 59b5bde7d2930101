#pragma once
#include <maya/MStatus.h>
#include <maya/MTypes.h>
#include <algorithm>
#include <vector>

// Storage shared by the M*Array value arrays: a contiguous vector with Maya's calling shape.
// Element access is unchecked, as in Maya; the calls that take an index fail quietly (a failing
// status, the array unchanged) when the index is out of range. The size increment is kept for
// callers that ask for it, but growth is geometric whatever it says.
template <typename T>
class kxArray {
public:
    kxArray() = default;
    kxArray(unsigned int length, const T& initial) : v_(length, initial) {}
    explicit kxArray(unsigned int length) : v_(length) {}
    kxArray(const T* values, unsigned int count) : v_(values, values + (values ? count : 0u)) {}

    unsigned int length() const { return static_cast<unsigned int>(v_.size()); }
    T& operator[](unsigned int i) { return v_[i]; }
    const T& operator[](unsigned int i) const { return v_[i]; }

    MStatus append(const T& value) { v_.push_back(value); return MS::kSuccess; }
    MStatus insert(const T& value, unsigned int index)
    {
        if (index > v_.size()) return MS::kFailure;
        v_.insert(v_.begin() + index, value);
        return MS::kSuccess;
    }
    MStatus remove(unsigned int index)
    {
        if (index >= v_.size()) return MS::kFailure;
        v_.erase(v_.begin() + index);
        return MS::kSuccess;
    }
    MStatus set(const T& value, unsigned int index)
    {
        if (index >= v_.size()) return MS::kFailure;
        v_[index] = value;
        return MS::kSuccess;
    }
    MStatus setLength(unsigned int length) { v_.resize(length); return MS::kSuccess; }
    MStatus clear() { v_.clear(); return MS::kSuccess; }
    MStatus copy(const kxArray& source) { v_ = source.v_; return MS::kSuccess; }
    // Copies every element out to an array with room for length() of them.
    MStatus get(T* dest) const
    {
        if (!dest) return MS::kFailure;
        std::copy(v_.begin(), v_.end(), dest);
        return MS::kSuccess;
    }

    MStatus setSizeIncrement(unsigned int increment) { increment_ = increment ? increment : 1u; return MS::kSuccess; }
    unsigned int sizeIncrement() const { return increment_; }

    // Host-side access to the storage.
    const std::vector<T>& vec() const { return v_; }
    std::vector<T>& vec() { return v_; }
    T* data() { return v_.data(); }
    const T* data() const { return v_.data(); }

    bool operator==(const kxArray& o) const { return v_ == o.v_; }
    bool operator!=(const kxArray& o) const { return v_ != o.v_; }

protected:
    std::vector<T> v_;
    unsigned int increment_ = 1;
};
