#pragma once
#include <maya/kxArray.h>
#include <iosfwd>

class OPENMAYA_EXPORT MIntArray : public kxArray<int> {
public:
    MIntArray() = default;
    MIntArray(unsigned int length, int initial = 0) : kxArray(length, initial) {}
    MIntArray(const int* values, unsigned int count) : kxArray(values, count) {}
};

OPENMAYA_EXPORT std::ostream& operator<<(std::ostream& os, const MIntArray& a);
