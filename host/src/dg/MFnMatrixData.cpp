/*
 * Creates, reads and replaces a single matrix held in a MatrixData object, which obj_ refers to
 * between calls.
 */
#include <maya/MFnMatrixData.h>

#include "dg/Data.h"

using namespace kx::dg;

MFnMatrixData::MFnMatrixData(const MObject& object, MStatus* status)
{
    MStatus st = setObject(object);
    if (status)
        *status = st;
}

bool MFnMatrixData::accepts(const MObject& object) const
{
    return kx::objectAs<MatrixData>(object) != nullptr;
}

MObject MFnMatrixData::create(MStatus* status)
{
    return create(MMatrix(), status);
}

MObject MFnMatrixData::create(const MMatrix& value, MStatus* status)
{
    obj_ = MObject(std::make_shared<MatrixData>(value));
    if (status)
        *status = MS::kSuccess;
    return obj_;
}

const MMatrix& MFnMatrixData::matrix(MStatus* status) const
{
    // The method returns a reference, so the fallback has to outlive the call; a local matrix
    // would leave the caller with a dangling reference. On success the reference points into the
    // data itself and shows later changes made by set.
    static const MMatrix identity;
    auto* d = kx::objectAs<MatrixData>(obj_);
    if (status)
        *status = d ? MS::kSuccess : MS::kFailure;
    return d ? d->value : identity;
}

MStatus MFnMatrixData::set(const MMatrix& value)
{
    auto* d = kx::objectAs<MatrixData>(obj_);
    if (!d)
        return MS::kFailure;
    d->value = value;
    return MS::kSuccess;
}
