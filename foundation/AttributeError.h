#pragma once

#include <maya/MStatus.h>
#include <maya/MString.h>

// Helpers for a node's initialize, which stops at the first attribute the host refuses and
// says which one through MStatus::perror, in the wording every effect node uses.

// True when `status` failed; the failure is then printed with `text` and the caller stops.
inline bool failed(const MStatus& status, const MString& text)
{
    if (status)
        return false;
    status.perror(text);
    return true;
}

// "ERROR creating <nodeClass> data attribute (<attribute>)".
inline MString attributeError(const char* nodeClass, const char* attribute)
{
    return MString("ERROR creating ") + nodeClass + " data attribute (" + attribute + ")";
}
