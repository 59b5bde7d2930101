#pragma once
#include <maya/MString.h>
#include <vector>

class OPENMAYA_EXPORT MStringArray {
public:
    MStringArray() = default;
    MStringArray(unsigned int length, const MString& initial) : v_(length, initial) {}
    MStringArray(const MString* values, unsigned int count) : v_(values, values + count) {}

    unsigned int length() const { return static_cast<unsigned int>(v_.size()); }
    MString& operator[](unsigned int i) { return v_[i]; }
    const MString& operator[](unsigned int i) const { return v_[i]; }
    MStatus append(const MString& value) { v_.push_back(value); return MS::kSuccess; }
    MStatus insert(const MString& value, unsigned int index);
    MStatus remove(unsigned int index);
    MStatus setLength(unsigned int length) { v_.resize(length); return MS::kSuccess; }
    MStatus clear() { v_.clear(); return MS::kSuccess; }
    void setSizeIncrement(unsigned int) {}
    unsigned int sizeIncrement() const { return 1; }
    MStatus get(MString* out) const;
    int indexOf(const MString& value) const;

    const std::vector<MString>& vec() const { return v_; }
    std::vector<MString>& vec() { return v_; }

private:
    std::vector<MString> v_;
};

OPENMAYA_EXPORT std::ostream& operator<<(std::ostream& os, const MStringArray& a);
