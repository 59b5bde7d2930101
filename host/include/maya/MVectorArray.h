#pragma once
#include <maya/kxArray.h>
#include <maya/MVector.h>
#include <iosfwd>

class OPENMAYA_EXPORT MVectorArray : public kxArray<MVector> {
public:
    MVectorArray() = default;
    MVectorArray(unsigned int length, const MVector& initial = MVector()) : kxArray(length, initial) {}
    MVectorArray(const MVector* values, unsigned int count) : kxArray(values, count) {}
    MVectorArray(const double values[][3], unsigned int count);
    MVectorArray(const float values[][3], unsigned int count);

    using kxArray::append;
    using kxArray::set;
    using kxArray::get;
    MStatus set(unsigned int index, double x, double y, double z);
    MStatus get(double dest[][3]) const;
    MStatus get(float dest[][3]) const;
};

OPENMAYA_EXPORT std::ostream& operator<<(std::ostream& os, const MVectorArray& a);
