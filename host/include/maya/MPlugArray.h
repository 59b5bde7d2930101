#pragma once
#include <maya/MPlug.h>
#include <maya/kxArray.h>

class OPENMAYA_EXPORT MPlugArray : public kxArray<MPlug> {
public:
    MPlugArray() = default;
    MPlugArray(unsigned int length, const MPlug& initial) : kxArray(length, initial) {}
};
