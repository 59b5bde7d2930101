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

class InputCheck;

// The node input a reader binds, named so that a failed binding can say whose and which it is:
// the node's own check (which names the node), the input's attribute handle (the node's static
// one) and the element of an array input (-1 for a plain one). For a writer, the output it writes
// and `from`, the input whose surface it copies.
struct ReadInput {
    InputCheck* check = nullptr;
    const MObject* attribute = nullptr;
    long element = -1;
    const MObject* from = nullptr;
};

class QuarbObject {
public:
    QuarbObject() = default;
    QuarbObject(const MDataHandle& handle, int skipInput);

    // When status is a failure, prints the message with Maya's report of the status and
    // returns true; returns false (printing nothing) on success.
    bool checkStatus(MString message);
    // The same for binding the geometry on dataHandle. A reader told its node input says the
    // message through the node's check instead (once while the input stays unbound, naming the
    // node and the input, with what it `needs`), and a binding that succeeds clears it. A writer
    // told its output and source says a failed copy the same way (`needs` unused).
    bool checkBinding(MString message, const char* needs);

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
    // The node input read, when the owner named it.
    ReadInput input;
};
