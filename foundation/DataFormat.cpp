/*
 * Compares type ids for equality, so a derived type with its own id fails.
 */
#include "foundation/DataFormat.h"

#include <iostream>

bool isDataFormat(const MPxData& source, const MTypeId& expected)
{
    if (source.typeId() == expected)
        return true;
    std::cerr << "wrong data format!" << std::endl;
    return false;
}
