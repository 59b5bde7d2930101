/*
 * Implements copying, creation and naming for the joint record. The copy constructor and the
 * assignment both go through copyFrom, so a field added to the class must be added there too or
 * copies will silently lose it.
 */
#include "foundation/ZqConstraintData.h"

#include <new>

const MTypeId ZqConstraintData::id(0x10738E);
const char* const ZqConstraintData::typeName = "ConstraintData";

void ZqConstraintData::copyFrom(const ZqConstraintData& other)
{
    if (&other == this)
        return;
    active = other.active;
    enabledByDefault = other.enabledByDefault;
    constraintName = other.constraintName;
    jointType = other.jointType;
    frameA = other.frameA;
    anchor = other.anchor;
    bodyIdA = other.bodyIdA;
    frameB = other.frameB;
    breakModeA = other.breakModeA;
    bodyIdB = other.bodyIdB;
    frameC = other.frameC;
    breakModeB = other.breakModeB;
    breakThreshold = other.breakThreshold;
    // A built-in array cannot be assigned whole, so its elements are copied singly; the arrays
    // inside settings are copied by that struct's own assignment.
    jointFlags[0] = other.jointFlags[0];
    jointFlags[1] = other.jointFlags[1];
    axisA = other.axisA;
    axisB = other.axisB;
    anchorList = other.anchorList;
    pointList = other.pointList;
    settings = other.settings;
    axisC = other.axisC;
    axisD = other.axisD;
    settingExtra = other.settingExtra;
}

ZqConstraintData::ZqConstraintData(const ZqConstraintData& other) : ZqConstraintData()
{
    copyFrom(other);
}

ZqConstraintData& ZqConstraintData::operator=(const ZqConstraintData& other)
{
    copyFrom(other);
    return *this;
}

void* ZqConstraintData::creator()
{
    // If the object's memory cannot be allocated, this returns null instead of throwing.
    return new (std::nothrow) ZqConstraintData();
}

MString ZqConstraintData::name() const
{
    return "ZqConstraintData";
}
