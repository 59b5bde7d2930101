#pragma once
#include <maya/MObject.h>
#include <maya/kxArray.h>

class OPENMAYA_EXPORT MObjectArray : public kxArray<MObject> {
public:
    MObjectArray() = default;
    MObjectArray(unsigned int length, const MObject& initial) : kxArray(length, initial) {}
};
