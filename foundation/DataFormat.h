#pragma once

#include <maya/MPxData.h>
#include <maya/MTypeId.h>

// True when `source` is of the data type `expected`. Otherwise prints "wrong data format!" on
// standard error, as every data type of the plug-in does when asked to copy another type, and
// the caller leaves its object unchanged.
bool isDataFormat(const MPxData& source, const MTypeId& expected);
