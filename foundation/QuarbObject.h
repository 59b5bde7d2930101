#pragma once
// What every wrapper around a piece of Maya geometry data holds: the handle or DAG path it reads
// from or writes to, the Maya object its function set is bound to, and the status of its last
// Maya call. The wrappers never stop on a failed call: they report it and go on, and the caller
// decides whether the result is usable.
#include <maya/MDagPath.h>
#include <maya/MDataHandle.h>
#include <maya/MObject.h>
#include <maya/MStatus.h>
#include <maya/MString.h>

class QuarbObject {
public:
    QuarbObject() = default;
    QuarbObject(const MDataHandle& handle, int skipInput);

    // When status is a failure, prints the message with Maya's report of the status and
    // returns true; returns false (printing nothing) on success.
    bool checkStatus(MString message);

    // The start every read operation shares: keeps where the geometry comes from and answers
    // whether to read it (never when skipInput is set). Reading from a path binds `object` to
    // the path's node.
    bool keepHandle(const MDataHandle& handle);
    bool keepPath(const MDagPath& path);

    short kind = 0; // 7 for surfaces; 0 unless the class sets one
    MStatus status;
    MObject object;
    MDataHandle dataHandle;
    MDagPath dagPath;
    // Non-zero: the read operations store the handle or path but read no geometry (outputs).
    int skipInput = 0;
};
