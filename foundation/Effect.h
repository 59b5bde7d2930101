#pragma once
// Common base of the per-node simulation engines. The owning node creates its engine, hands it
// the geometry models it reads (the node keeps them and deletes them itself), calls reset at the
// start frame and update with the current time on later frames, and deletes the engine with
// itself. The members are general working storage that the engines use directly.
#include "foundation/RangeSort.h"

#include <maya/MObject.h>
#include <maya/MPoint.h>
#include <maya/MPointArray.h>
#include <maya/MStatus.h>
#include <maya/MTime.h>
#include <maya/MTransformationMatrix.h>
#include <maya/MVector.h>
#include <maya/MVectorArray.h>

#include <cstdint>

class ZqModel;

// One record of the engine's owned list; the engine deletes the whole list when it goes.
struct EffectRecord {
    std::uint64_t value = 0;
    EffectRecord* next = nullptr;
};

class Effect {
public:
    Effect();
    virtual ~Effect();
    Effect(const Effect&) = delete;
    Effect& operator=(const Effect&) = delete;

    virtual double reservedValueA() { return 0.0; }
    virtual double reservedValueB() { return 0.0; }
    // Start frame: rebuild the engine's state from its inputs.
    virtual MStatus reset() { return MS::kSuccess; }
    virtual MStatus reservedA() { return MS::kSuccess; }
    virtual MStatus reservedB() { return MS::kSuccess; }
    // Later frames: advance to the given time.
    virtual MStatus update(MTime) { return MS::kSuccess; }
    virtual MStatus reservedC() { return MS::kSuccess; }

    // Puts a record at the head of the owned list.
    void addRecord(EffectRecord* record);

    MStatus status;
    MTime time;
    short kind = 0;
    // Borrowed from the owning node; null where the node has no such model.
    ZqModel* pathCurve = nullptr;
    ZqModel* outCurve = nullptr;
    ZqModel* sourceSurface = nullptr;
    ZqModel* targetSurfaces[4] = {nullptr, nullptr, nullptr, nullptr}; // deform, pressure, secondary, cracks
    MObject node;
    MPointArray pointsA, pointsB, pointsC;
    MVectorArray vectorsA, vectorsB, vectorsC, vectorsD, vectorsE;
    MVector zeroVector;
    MPoint origin;
    MTransformationMatrix transform, transform2, previousTransform;
    bool spareFlag = false;
    std::uint64_t spareCount = 0;
    EffectRecord* records = nullptr;
    EffectRecord* recordCursor = nullptr;
};
