#pragma once

#include "foundation/ScenelessData.h"

#include <maya/MFloatPointArray.h>
#include <maya/MFloatVectorArray.h>
#include <maya/MMatrix.h>
#include <maya/MString.h>
#include <maya/MTypeId.h>
#include <maya/MVector.h>

#include <cstdint>
#include <iosfwd>

// Per-joint-type settings that only reach the rigid-body solver's joint descriptor. Each
// 32-bit value is carried bit for bit: whether it holds an integer or a float is the
// descriptor's business.
struct ZqJointSettings
{
    // Joint type 6 takes the first flag; the rest is carried only.
    bool group1Flags[2] = {};
    std::int32_t group1Values[4] = {};
    // Joint type 1.
    bool group2Flags[4] = {};
    std::int32_t group2Values[9] = {};
    // Joint type 0.
    bool group3Flags[5] = {};
    std::int32_t group3Values[15] = {};
    // Joint type 3.
    std::int16_t group4Modes[6] = {};
    std::int32_t group4Values[20] = {};
    // Joint type 4.
    bool group5Flags[3] = {};
    std::int32_t group5Values[5] = {};
    // Joint type 6, with group 1's first flag and settingExtra.
    std::int32_t group6Values[8] = {};
};

// One joint between two bodies of the rigid-body solver, read at the solver's reset. No node
// of the system produces it; the type exists so that the solver's input can be connected.
// Nothing goes into scene files.
class ZqConstraintData : public ScenelessData<ZqConstraintData>
{
public:
    static const MTypeId id;
    // The registered name; name() answers the class name instead.
    static const char* const typeName;

    ZqConstraintData() = default;
    // Value copies of the fields; the host's bookkeeping of the data object is not copied.
    ZqConstraintData(const ZqConstraintData& other);
    ZqConstraintData& operator=(const ZqConstraintData& other);

    // Every field by value.
    void copyFrom(const ZqConstraintData& other);

    static void* creator();

    MString name() const override;

    bool active = false;               // the solver uses only active records
    bool enabledByDefault = true;
    MString constraintName;
    std::int16_t jointType = 0;        // 0 to 6; the solver takes any other value as 0
    MMatrix frameA;                    // the joint's frame in the first body's space
    MVector anchor;
    std::int32_t bodyIdA = 0;
    MMatrix frameB;
    std::int16_t breakModeA = 0;       // 1 wake the body on breaking, 2 wake it when made
    std::int32_t bodyIdB = 0;
    MMatrix frameC;
    std::int16_t breakModeB = 0;
    float breakThreshold = 0.0f;       // in units of the solver's SolverScale
    std::uint8_t jointFlags[2] = {0, 0};
    MVector axisA;                     // read for joint type 0
    MVector axisB;
    MFloatVectorArray anchorList;
    MFloatPointArray pointList;
    ZqJointSettings settings;
    MVector axisC;                     // read for joint type 6
    MVector axisD;
    std::int32_t settingExtra = 0;     // joint type 6
};
