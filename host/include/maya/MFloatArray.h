#pragma once
#include <maya/kxArray.h>
#include <iosfwd>

class OPENMAYA_EXPORT MFloatArray : public kxArray<float> {
public:
    MFloatArray() = default;
    MFloatArray(unsigned int length, float initial = 0.0f) : kxArray(length, initial) {}
    MFloatArray(const float* values, unsigned int count) : kxArray(values, count) {}
};

OPENMAYA_EXPORT std::ostream& operator<<(std::ostream& os, const MFloatArray& a);
