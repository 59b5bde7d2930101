#pragma once
#include <maya/MTypes.h>

// The coordinate space a transform query or edit works in.
class OPENMAYA_EXPORT MSpace {
public:
    enum Space {
        kInvalid = 0,
        kTransform = 1,      // the node's local (parent) space
        kPreTransform = 2,   // before the node's own transform: object space
        kPostTransform = 3,  // after the node's own transform
        kWorld = 4,
        kLast = 5,
        kObject = kPreTransform,
    };
};
