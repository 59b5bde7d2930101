/*
 * Creates, reads and replaces a string array held in a data object. Both create overloads end by
 * putting a new StringArrayData into obj_; the accessors look it up on each call and report
 * kFailure if it is not there.
 */
#include <maya/MFnStringArrayData.h>

#include "dg/ArrayData.h"

using kx::dg::StringArrayData;

MFnStringArrayData::MFnStringArrayData(const MObject& object, MStatus* status)
{
    MStatus st = setObject(object);
    if (status)
        *status = st;
}

bool MFnStringArrayData::accepts(const MObject& object) const
{
    return kx::objectAs<StringArrayData>(object) != nullptr;
}

MObject MFnStringArrayData::create(MStatus* status)
{
    return create(MStringArray(), status);
}

MObject MFnStringArrayData::create(const MStringArray& values, MStatus* status)
{
    obj_ = MObject(std::make_shared<StringArrayData>(values));
    if (status)
        *status = MS::kSuccess;
    return obj_;
}

MStringArray MFnStringArrayData::array(MStatus* status) const
{
    auto* d = kx::objectAs<StringArrayData>(obj_);
    if (status)
        *status = d ? MS::kSuccess : MS::kFailure;
    // Missing data gives an empty array, the same result as stored data with no strings; status
    // tells which it was.
    return d ? d->array : MStringArray();
}


unsigned int MFnStringArrayData::length(MStatus* status) const
{
    auto* d = kx::objectAs<StringArrayData>(obj_);
    if (status)
        *status = d ? MS::kSuccess : MS::kFailure;
    return d ? d->array.length() : 0u;
}

MStatus MFnStringArrayData::set(const MStringArray& values)
{
    auto* d = kx::objectAs<StringArrayData>(obj_);
    if (!d)
        return MS::kFailure;
    d->array = values;
    return MS::kSuccess;
}

// Writes to values only once the data is found, so a failed call keeps the caller's strings.
MStatus MFnStringArrayData::copyTo(MStringArray& values) const
{
    auto* d = kx::objectAs<StringArrayData>(obj_);
    if (!d)
        return MS::kFailure;
    values = d->array;
    return MS::kSuccess;
}
