/*
 * Creates, reads and replaces a point array held in a data object. Both create overloads end by
 * putting a new PointArrayData into obj_; the accessors look it up on each call and report
 * kFailure if it is not there.
 */
#include <maya/MFnPointArrayData.h>

#include "dg/ArrayData.h"

using kx::dg::PointArrayData;

MFnPointArrayData::MFnPointArrayData(const MObject& object, MStatus* status)
{
    MStatus st = setObject(object);
    if (status)
        *status = st;
}

bool MFnPointArrayData::accepts(const MObject& object) const
{
    return kx::objectAs<PointArrayData>(object) != nullptr;
}

MObject MFnPointArrayData::create(MStatus* status)
{
    return create(MPointArray(), status);
}

MObject MFnPointArrayData::create(const MPointArray& values, MStatus* status)
{
    obj_ = MObject(std::make_shared<PointArrayData>(values));
    if (status)
        *status = MS::kSuccess;
    return obj_;
}

MPointArray MFnPointArrayData::array(MStatus* status) const
{
    auto* d = kx::objectAs<PointArrayData>(obj_);
    if (status)
        *status = d ? MS::kSuccess : MS::kFailure;
    return d ? d->array : MPointArray();
}


// Reads the count in place, without the copy that array returns. Zero also stands for missing
// data, which status tells apart.
unsigned int MFnPointArrayData::length(MStatus* status) const
{
    auto* d = kx::objectAs<PointArrayData>(obj_);
    if (status)
        *status = d ? MS::kSuccess : MS::kFailure;
    return d ? d->array.length() : 0u;
}

MStatus MFnPointArrayData::set(const MPointArray& values)
{
    auto* d = kx::objectAs<PointArrayData>(obj_);
    if (!d)
        return MS::kFailure;
    // Replaces the contents of the existing data object; obj_ goes on referring to the same one.
    d->array = values;
    return MS::kSuccess;
}

MStatus MFnPointArrayData::copyTo(MPointArray& values) const
{
    auto* d = kx::objectAs<PointArrayData>(obj_);
    if (!d)
        return MS::kFailure;
    values = d->array;
    return MS::kSuccess;
}
