#pragma once
#include <maya/kxArray.h>
#include <iosfwd>

class OPENMAYA_EXPORT MFloatArray : public kxArray<float> {
public:
    MFloatArray() = default;
    MFloatArray(unsigned int length, float initial = 0.0f) : kxArray(length, initial) {}
    MFloatArray(const float* values, unsigned int count) : kxArray(values, count) {}
    MFloatArray(const double* values, unsigned int count)
    {
        if (!values) return;
        setLength(count);
        for (unsigned int i = 0; i < count; ++i) (*this)[i] = static_cast<float>(values[i]);
    }

    using kxArray::get;
    MStatus get(double* dest) const
    {
        if (!dest) return MS::kFailure;
        for (unsigned int i = 0; i < length(); ++i) dest[i] = static_cast<double>((*this)[i]);
        return MS::kSuccess;
    }
};

OPENMAYA_EXPORT std::ostream& operator<<(std::ostream& os, const MFloatArray& a);
