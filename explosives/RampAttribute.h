#pragma once
// A ramp as the nodes build it themselves: a compound array attribute <Name> of key elements,
// each with <Name>_Position, <Name>_FloatValue and <Name>_interp ("None", "Linear", "Spline",
// "Smooth"), plus <Name>InputBias. Compute reads the elements in array order into three
// parallel arrays for a RampCurve.
#include <maya/MArrayDataHandle.h>
#include <maya/MFloatArray.h>
#include <maya/MIntArray.h>
#include <maya/MObject.h>
#include <maya/MStatus.h>

class InputCheck;

struct RampAttribute {
    MObject ramp;
    MObject position;
    MObject value;
    MObject interp;
    MObject inputBias;

    struct Names {
        const char* name;
        const char* shortName;
        const char* positionShort;
        const char* valueShort;
        const char* interpShort;
        const char* biasShort;
    };

    // Creates the five attributes (children first, then the compound, then the bias); adds
    // none of them. On a failure prints "<owner> data attribute (<long name>)" through
    // MStatus::perror, with interpOwner for the interpolation child, and returns the status.
    MStatus create(const Names& names, const char* owner, const char* interpOwner);

    // The keys of every element, in array order; each key's position and value go through the
    // node's input check, element by element.
    void read(MArrayDataHandle elements, MFloatArray& positions, MFloatArray& values, MIntArray& interpolations,
              InputCheck& inputs) const;
};
