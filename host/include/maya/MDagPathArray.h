#pragma once
#include <maya/MDagPath.h>
#include <maya/kxArray.h>

class OPENMAYA_EXPORT MDagPathArray : public kxArray<MDagPath> {
public:
    MDagPathArray() = default;
    MDagPathArray(unsigned int length, const MDagPath& initial = MDagPath()) : kxArray(length, initial) {}
};
