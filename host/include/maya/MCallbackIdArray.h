#pragma once
#include <maya/MMessage.h>

#include <vector>

class OPENMAYA_EXPORT MCallbackIdArray {
public:
    MCallbackIdArray() = default;
    unsigned int length() const { return static_cast<unsigned int>(v_.size()); }
    MCallbackId& operator[](unsigned int i) { return v_[i]; }
    MCallbackId operator[](unsigned int i) const { return v_[i]; }
    MStatus append(MCallbackId id) { v_.push_back(id); return MS::kSuccess; }
    MStatus clear() { v_.clear(); return MS::kSuccess; }
    MStatus remove(unsigned int i)
    {
        if (i >= v_.size())
            return MS::kFailure;
        v_.erase(v_.begin() + i);
        return MS::kSuccess;
    }

private:
    std::vector<MCallbackId> v_;
};
