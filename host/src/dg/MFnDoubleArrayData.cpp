/*
 * Wraps a single MDoubleArray stored in a DoubleArrayData object. Values go in through create or
 * set and come out through array or copyTo, while obj_ selects the object that is used.
 */
#include <maya/MFnDoubleArrayData.h>

#include "dg/ArrayData.h"

using kx::dg::DoubleArrayData;

MFnDoubleArrayData::MFnDoubleArrayData(const MObject& object, MStatus* status)
{
    MStatus st = setObject(object);
    if (status)
        *status = st;
}

bool MFnDoubleArrayData::accepts(const MObject& object) const
{
    return kx::objectAs<DoubleArrayData>(object) != nullptr;
}

// Starts from an empty array, so a later set can fill the same object.
MObject MFnDoubleArrayData::create(MStatus* status)
{
    return create(MDoubleArray(), status);
}

MObject MFnDoubleArrayData::create(const MDoubleArray& values, MStatus* status)
{
    obj_ = MObject(std::make_shared<DoubleArrayData>(values));
    if (status)
        *status = MS::kSuccess;
    return obj_;
}

MDoubleArray MFnDoubleArrayData::array(MStatus* status) const
{
    auto* d = kx::objectAs<DoubleArrayData>(obj_);
    if (status)
        *status = d ? MS::kSuccess : MS::kFailure;
    return d ? d->array : MDoubleArray();
}


// Reads the length in place, which is cheaper than calling array just to count the values.
unsigned int MFnDoubleArrayData::length(MStatus* status) const
{
    auto* d = kx::objectAs<DoubleArrayData>(obj_);
    if (status)
        *status = d ? MS::kSuccess : MS::kFailure;
    return d ? d->array.length() : 0u;
}

// Replaces the whole contents but keeps the object, whereas create attaches a new one.
MStatus MFnDoubleArrayData::set(const MDoubleArray& values)
{
    auto* d = kx::objectAs<DoubleArrayData>(obj_);
    if (!d)
        return MS::kFailure;
    d->array = values;
    return MS::kSuccess;
}

// On failure the caller's array keeps its old contents, so check the status before using it.
MStatus MFnDoubleArrayData::copyTo(MDoubleArray& values) const
{
    auto* d = kx::objectAs<DoubleArrayData>(obj_);
    if (!d)
        return MS::kFailure;
    values = d->array;
    return MS::kSuccess;
}
