#pragma once
#include <maya/MStatus.h>
#include <maya/MTypes.h>

// The context a plug value is read in. The host has one: the normal context, the current time.
class OPENMAYA_EXPORT MDGContext {
public:
    MDGContext() = default;
    bool isNormal(MStatus* status = nullptr) const;

    static MDGContext fsNormal;
};
