#pragma once
#include <maya/kxArray.h>
#include <iosfwd>

class OPENMAYA_EXPORT MUintArray : public kxArray<unsigned int> {
public:
    MUintArray() = default;
    MUintArray(unsigned int length, unsigned int initial = 0) : kxArray(length, initial) {}
    MUintArray(const unsigned int* values, unsigned int count) : kxArray(values, count) {}
};

OPENMAYA_EXPORT std::ostream& operator<<(std::ostream& os, const MUintArray& a);
