#include "foundation/QuarbObject.h"

QuarbObject::QuarbObject(const MDataHandle& handle, int skipInputFlag) : dataHandle(handle), skipInput(skipInputFlag) {}

bool QuarbObject::checkStatus(MString message)
{
    if (status)
        return false;
    status.perror(message);
    return true;
}

bool QuarbObject::keepHandle(const MDataHandle& handle)
{
    dataHandle = handle;
    return !skipInput;
}

bool QuarbObject::keepPath(const MDagPath& path)
{
    dagPath = path;
    if (skipInput)
        return false;
    object = dagPath.node();
    return true;
}
