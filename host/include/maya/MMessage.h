#pragma once
#include <maya/MStatus.h>
#include <maya/MTypes.h>

class MCallbackIdArray;

typedef unsigned long long MCallbackId;

// Base of the message classes: removes callbacks by id.
class OPENMAYA_EXPORT MMessage {
public:
    static MStatus removeCallback(MCallbackId id);
    static MStatus removeCallbacks(MCallbackIdArray& ids);
};
