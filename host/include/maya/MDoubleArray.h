#pragma once
#include <maya/kxArray.h>
#include <iosfwd>

class OPENMAYA_EXPORT MDoubleArray : public kxArray<double> {
public:
    MDoubleArray() = default;
    MDoubleArray(unsigned int length, double initial = 0.0) : kxArray(length, initial) {}
    MDoubleArray(const double* values, unsigned int count) : kxArray(values, count) {}
    MDoubleArray(const float* values, unsigned int count)
    {
        if (!values) return;
        setLength(count);
        for (unsigned int i = 0; i < count; ++i) (*this)[i] = static_cast<double>(values[i]);
    }

    using kxArray::get;
    MStatus get(float* dest) const
    {
        if (!dest) return MS::kFailure;
        for (unsigned int i = 0; i < length(); ++i) dest[i] = static_cast<float>((*this)[i]);
        return MS::kSuccess;
    }
};

OPENMAYA_EXPORT std::ostream& operator<<(std::ostream& os, const MDoubleArray& a);
