#pragma once
// The small setting records the slab engine keeps per map, per topography layer and for the
// rigid bodies of its released pieces. The Slab node fills them from its attributes.
#include "foundation/RampCurve.h"

#include <maya/MFloatArray.h>
#include <maya/MIntArray.h>
#include <maya/MString.h>

// One per-piece map (rigid, sticky, cracks, release).
struct MapSource {
    short option = 0; // the map's enum: 0 none, 1 all, 2 map, 3 file, 4 animated map
    MString file;     // image file name
    MString node;     // node connected to the map's colour, empty when none
};

// One topography layer: upper caps, lower caps, fracture walls or border walls.
struct TopoLayer {
    short blendMode = 0;
    short blendControl = 0;
    short beforeOption = 0;
    MString beforeFile;
    MString beforeMap;
    double beforeScale = 1.0;
    double beforeOffset = 0.0;
    double beforeGamma = 1.0;
    double beforeThreshold = 0.0;
    short afterOption = 0;
    MString afterFile;
    MString afterMap;
    double afterScale = 1.0;
    double afterOffset = 0.0;
    double afterGamma = 1.0;
    double afterThreshold = 0.0;
    bool rampSampleFlag = false;
    MFloatArray rampPositions;
    MFloatArray rampValues;
    MIntArray rampInterpolations;
    float rampInputBias = 0.0f;
    RampCurve ramp;
    float rampScale = 1.0f;
    short borderFlags = 0;
};

// What the rigid-body solver gives a released piece.
struct RigidBodySettings {
    int id = 0; // the Slab node's instance number
    int solverDelay = 0;
    float density = 1.0f;
    float bounciness = 0.0f;
    float dynamicFriction = 0.0f;
    float staticFriction = 0.0f;
    float linearDamping = 0.0f;
    float angularDamping = 0.0f;
    short standinOption = 0;
};
