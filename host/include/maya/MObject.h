#pragma once
#include <maya/MTypes.h>

// Handle to anything the host owns: a node, an attribute, a data object, a plug-in.
// A default-constructed MObject is the null object.
class OPENMAYA_EXPORT MObject {
public:
    MObject() = default;
    bool isNull() const { return impl_ == nullptr; }
    bool operator==(const MObject& other) const { return impl_ == other.impl_; }
    bool operator!=(const MObject& other) const { return impl_ != other.impl_; }

    static MObject kNullObj;

    // Host-side construction; the plug-in never calls it.
    explicit MObject(void* impl) : impl_(impl) {}
    void* impl() const { return impl_; }

private:
    void* impl_ = nullptr;
};
