#include "dg/Object.h"

MFn::Type MObject::apiType() const
{
    return p_ ? p_->apiType() : MFn::kInvalid;
}

bool MObject::hasFn(MFn::Type type) const
{
    return p_ && p_->hasFn(type);
}

const char* MObject::apiTypeStr() const
{
    return p_ ? "kObject" : "kInvalid";
}
