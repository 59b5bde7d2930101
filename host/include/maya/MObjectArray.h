#pragma once
#include <maya/MObject.h>
#include <maya/MStatus.h>

#include <vector>

class OPENMAYA_EXPORT MObjectArray {
public:
    MObjectArray() = default;
    MObjectArray(unsigned int length, const MObject& initial) : v_(length, initial) {}
    unsigned int length() const { return static_cast<unsigned int>(v_.size()); }
    MObject& operator[](unsigned int i) { return v_[i]; }
    const MObject& operator[](unsigned int i) const { return v_[i]; }
    MStatus append(const MObject& o) { v_.push_back(o); return MS::kSuccess; }
    MStatus insert(const MObject& o, unsigned int index)
    {
        if (index > v_.size())
            return MS::kFailure;
        v_.insert(v_.begin() + index, o);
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
    std::vector<MObject> v_;
};
