#pragma once
#include <maya/MPlug.h>

#include <vector>

class OPENMAYA_EXPORT MPlugArray {
public:
    MPlugArray() = default;
    MPlugArray(unsigned int length, const MPlug& initial) : v_(length, initial) {}
    unsigned int length() const { return static_cast<unsigned int>(v_.size()); }
    MPlug& operator[](unsigned int i) { return v_[i]; }
    const MPlug& operator[](unsigned int i) const { return v_[i]; }
    MStatus append(const MPlug& plug) { v_.push_back(plug); return MS::kSuccess; }
    MStatus insert(const MPlug& plug, unsigned int index)
    {
        if (index > v_.size())
            return MS::kFailure;
        v_.insert(v_.begin() + index, plug);
        return MS::kSuccess;
    }
    MStatus remove(unsigned int index)
    {
        if (index >= v_.size())
            return MS::kFailure;
        v_.erase(v_.begin() + index);
        return MS::kSuccess;
    }
    MStatus setLength(unsigned int length) { v_.resize(length); return MS::kSuccess; }
    MStatus clear() { v_.clear(); return MS::kSuccess; }
    void setSizeIncrement(unsigned int) {}

private:
    std::vector<MPlug> v_;
};
