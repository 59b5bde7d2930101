#pragma once
#include <maya/kxArray.h>
#include <maya/MFloatVector.h>
#include <iosfwd>

class OPENMAYA_EXPORT MFloatVectorArray : public kxArray<MFloatVector> {
public:
    MFloatVectorArray() = default;
    MFloatVectorArray(unsigned int length, const MFloatVector& initial = MFloatVector()) : kxArray(length, initial) {}
    MFloatVectorArray(const MFloatVector* values, unsigned int count) : kxArray(values, count) {}
    MFloatVectorArray(const float values[][3], unsigned int count);
    MFloatVectorArray(const double values[][3], unsigned int count);

    using kxArray::append;
    using kxArray::set;
    using kxArray::get;
    MStatus set(unsigned int index, float x, float y, float z);
    MStatus get(float dest[][3]) const;
    MStatus get(double dest[][3]) const;
};

OPENMAYA_EXPORT std::ostream& operator<<(std::ostream& os, const MFloatVectorArray& a);
