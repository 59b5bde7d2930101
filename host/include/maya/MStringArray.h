#pragma once
#include <maya/MString.h>
#include <maya/kxArray.h>
#include <iosfwd>

class OPENMAYA_EXPORT MStringArray : public kxArray<MString> {
public:
    MStringArray() = default;
    MStringArray(unsigned int length, const MString& initial) : kxArray(length, initial) {}
    MStringArray(const MString* values, unsigned int count) : kxArray(values, count) {}

    // Index of the first element equal to value, -1 when absent.
    int indexOf(const MString& value) const;
};

OPENMAYA_EXPORT std::ostream& operator<<(std::ostream& os, const MStringArray& a);
