#pragma once
#include <maya/kxArray.h>
#include <maya/MFloatPoint.h>
#include <iosfwd>

class OPENMAYA_EXPORT MFloatPointArray : public kxArray<MFloatPoint> {
public:
    MFloatPointArray() = default;
    MFloatPointArray(unsigned int length, const MFloatPoint& initial = MFloatPoint()) : kxArray(length, initial) {}
    MFloatPointArray(const MFloatPoint* values, unsigned int count) : kxArray(values, count) {}
    MFloatPointArray(const float values[][4], unsigned int count);
    MFloatPointArray(const double values[][4], unsigned int count);

    using kxArray::append;
    using kxArray::set;
    using kxArray::get;
    MStatus append(float x, float y, float z = 0.0f, float w = 1.0f) { return append(MFloatPoint(x, y, z, w)); }
    MStatus set(unsigned int index, float x, float y, float z = 0.0f, float w = 1.0f);
    MStatus get(float dest[][4]) const;
    MStatus get(double dest[][4]) const;
};

OPENMAYA_EXPORT std::ostream& operator<<(std::ostream& os, const MFloatPointArray& a);
