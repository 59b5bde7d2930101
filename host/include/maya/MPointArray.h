#pragma once
#include <maya/kxArray.h>
#include <maya/MPoint.h>
#include <iosfwd>

class OPENMAYA_EXPORT MPointArray : public kxArray<MPoint> {
public:
    MPointArray() = default;
    MPointArray(unsigned int length, const MPoint& initial = MPoint()) : kxArray(length, initial) {}
    MPointArray(const MPoint* values, unsigned int count) : kxArray(values, count) {}
    MPointArray(const double values[][4], unsigned int count);
    MPointArray(const float values[][4], unsigned int count);

    using kxArray::append;
    using kxArray::set;
    using kxArray::get;
    MStatus append(double x, double y, double z = 0.0, double w = 1.0) { return append(MPoint(x, y, z, w)); }
    MStatus set(unsigned int index, double x, double y, double z = 0.0, double w = 1.0);
    MStatus get(double dest[][4]) const;
    MStatus get(float dest[][4]) const;
};

OPENMAYA_EXPORT std::ostream& operator<<(std::ostream& os, const MPointArray& a);
