#include "foundation/QuarbObject.h"

QuarbObject::QuarbObject(const MDataHandle& handle, int skipInputFlag) : dataHandle(handle), skipInput(skipInputFlag) {}

bool QuarbObject::checkStatus(MString message)
{
    if (status)
        return false;
    status.perror(message);
    return true;
}
