/*
 * Holds the object a function set works on and lets accepts decide which objects may be attached.
 */
#include <maya/MFnBase.h>

bool MFnBase::hasObj(MFn::Type type) const
{
    return obj_.hasFn(type);
}

bool MFnBase::hasObj(const MObject& object) const
{
    return accepts(object);
}

MObject MFnBase::object(MStatus* status) const
{
    if (status)
        *status = obj_.isNull() ? MS::kFailure : MS::kSuccess;
    return obj_;
}

bool MFnBase::accepts(const MObject& object) const
{
    return !object.isNull();
}

MStatus MFnBase::setObject(const MObject& object)
{
    if (!accepts(object)) {
        // A refused object also detaches the previous one, so later calls cannot act on it by
        // mistake.
        obj_ = MObject();
        return MS::kInvalidParameter;
    }
    obj_ = object;
    return MS::kSuccess;
}
