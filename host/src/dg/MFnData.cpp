/*
 * Base function set for data objects, which attaches whatever dataOf recognises and refuses the
 * rest.
 */
#include <maya/MFnData.h>

#include "dg/Data.h"

MFnData::MFnData(const MObject& object, MStatus* status)
{
    MStatus st = setObject(object);
    if (status)
        *status = st;
}

bool MFnData::accepts(const MObject& object) const
{
    return kx::dg::dataOf(object) != nullptr;
}
