/*
 * Gives typed access to a vector array stored in a data object. The two create calls make the
 * object and keep it as the current one, while the constructor takes over an existing object
 * through setObject. Readers and writers look the object up again on each call and fail when it
 * holds another type.
 */
#include <maya/MFnVectorArrayData.h>

#include "dg/ArrayData.h"

using kx::dg::VectorArrayData;

MFnVectorArrayData::MFnVectorArrayData(const MObject& object, MStatus* status)
{
    MStatus st = setObject(object);
    if (status)
        *status = st;
}

bool MFnVectorArrayData::accepts(const MObject& object) const
{
    return kx::objectAs<VectorArrayData>(object) != nullptr;
}

MObject MFnVectorArrayData::create(MStatus* status)
{
    return create(MVectorArray(), status);
}

MObject MFnVectorArrayData::create(const MVectorArray& values, MStatus* status)
{
    obj_ = MObject(std::make_shared<VectorArrayData>(values));
    if (status)
        *status = MS::kSuccess;
    return obj_;
}

// Returns an empty array for an object of the wrong type, so only the status tells that from an
// array with no entries.
MVectorArray MFnVectorArrayData::array(MStatus* status) const
{
    auto* d = kx::objectAs<VectorArrayData>(obj_);
    if (status)
        *status = d ? MS::kSuccess : MS::kFailure;
    return d ? d->array : MVectorArray();
}


unsigned int MFnVectorArrayData::length(MStatus* status) const
{
    auto* d = kx::objectAs<VectorArrayData>(obj_);
    if (status)
        *status = d ? MS::kSuccess : MS::kFailure;
    return d ? d->array.length() : 0u;
}

// Overwrites the contents of the current data object; the object itself stays the same, unlike
// with create.
MStatus MFnVectorArrayData::set(const MVectorArray& values)
{
    auto* d = kx::objectAs<VectorArrayData>(obj_);
    if (!d)
        return MS::kFailure;
    d->array = values;
    return MS::kSuccess;
}

MStatus MFnVectorArrayData::copyTo(MVectorArray& values) const
{
    auto* d = kx::objectAs<VectorArrayData>(obj_);
    if (!d)
        return MS::kFailure;
    values = d->array;
    return MS::kSuccess;
}
