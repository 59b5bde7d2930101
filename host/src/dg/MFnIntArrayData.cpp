/*
 * Creates, reads and replaces an integer array held in a data object. Both create overloads end by
 * putting a new IntArrayData into obj_, and the accessors look it up again on each call, reporting
 * kFailure when obj_ holds no such data.
 */
#include <maya/MFnIntArrayData.h>

#include "dg/ArrayData.h"

using kx::dg::IntArrayData;

MFnIntArrayData::MFnIntArrayData(const MObject& object, MStatus* status)
{
    MStatus st = setObject(object);
    if (status)
        *status = st;
}

bool MFnIntArrayData::accepts(const MObject& object) const
{
    return kx::objectAs<IntArrayData>(object) != nullptr;
}

MObject MFnIntArrayData::create(MStatus* status)
{
    return create(MIntArray(), status);
}

MObject MFnIntArrayData::create(const MIntArray& values, MStatus* status)
{
    obj_ = MObject(std::make_shared<IntArrayData>(values));
    if (status)
        *status = MS::kSuccess;
    return obj_;
}

MIntArray MFnIntArrayData::array(MStatus* status) const
{
    // An empty result can mean an empty array or no data at all, so callers that care must look at
    // status.
    auto* d = kx::objectAs<IntArrayData>(obj_);
    if (status)
        *status = d ? MS::kSuccess : MS::kFailure;
    return d ? d->array : MIntArray();
}


unsigned int MFnIntArrayData::length(MStatus* status) const
{
    auto* d = kx::objectAs<IntArrayData>(obj_);
    if (status)
        *status = d ? MS::kSuccess : MS::kFailure;
    return d ? d->array.length() : 0u;
}

MStatus MFnIntArrayData::set(const MIntArray& values)
{
    auto* d = kx::objectAs<IntArrayData>(obj_);
    if (!d)
        return MS::kFailure;
    d->array = values;
    return MS::kSuccess;
}

// Leaves the caller's array untouched when there is no data to copy.
MStatus MFnIntArrayData::copyTo(MIntArray& values) const
{
    auto* d = kx::objectAs<IntArrayData>(obj_);
    if (!d)
        return MS::kFailure;
    values = d->array;
    return MS::kSuccess;
}
