/*
 * Creates, reads and replaces one string held in a StringData object, which obj_ refers to between
 * calls.
 */
#include <maya/MFnStringData.h>

#include "dg/Data.h"

using namespace kx::dg;

MFnStringData::MFnStringData(const MObject& object, MStatus* status)
{
    MStatus st = setObject(object);
    if (status)
        *status = st;
}

bool MFnStringData::accepts(const MObject& object) const
{
    return kx::objectAs<StringData>(object) != nullptr;
}

MObject MFnStringData::create(MStatus* status)
{
    // The default is an empty string, so the new object still counts as valid string data.
    return create(MString(), status);
}

MObject MFnStringData::create(const MString& value, MStatus* status)
{
    obj_ = MObject(std::make_shared<StringData>(value));
    if (status)
        *status = MS::kSuccess;
    return obj_;
}

MString MFnStringData::string(MStatus* status) const
{
    auto* d = kx::objectAs<StringData>(obj_);
    if (status)
        *status = d ? MS::kSuccess : MS::kFailure;
    // Missing data also reads as an empty string; status tells it from a stored empty one.
    return d ? d->value : MString();
}

MStatus MFnStringData::set(const MString& value)
{
    auto* d = kx::objectAs<StringData>(obj_);
    if (!d)
        return MS::kFailure;
    d->value = value;
    return MS::kSuccess;
}
