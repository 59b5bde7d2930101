#include <maya/MDGContext.h>

MDGContext MDGContext::fsNormal;

bool MDGContext::isNormal(MStatus* status) const
{
    if (status)
        *status = MS::kSuccess;
    return true;
}
