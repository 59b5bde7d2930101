#pragma once
#include <maya/kxArray.h>
#include <iosfwd>

class OPENMAYA_EXPORT MDoubleArray : public kxArray<double> {
public:
    MDoubleArray() = default;
    MDoubleArray(unsigned int length, double initial = 0.0) : kxArray(length, initial) {}
    MDoubleArray(const double* values, unsigned int count) : kxArray(values, count) {}
};

OPENMAYA_EXPORT std::ostream& operator<<(std::ostream& os, const MDoubleArray& a);
