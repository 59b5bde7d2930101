#pragma once
#include <maya/MFn.h>
#include <maya/MTypes.h>

#include <memory>

class MStatus;

namespace kx {
// Everything an MObject can stand for (node, attribute, data, plug-in, component)
// derives from this host-side base. The plug-in never sees it.
class Object;
}

// Handle to anything the host has: a node, an attribute, a data object, a plug-in.
// A default-constructed MObject is the null object. Copies of an attribute, data or plug-in
// handle share the object. A node handle does not own its node (the graph does): once the node
// is destroyed the handle reads as null.
class OPENMAYA_EXPORT MObject {
public:
    MObject() = default;

    bool isNull() const { return !get(); }
    MFn::Type apiType() const;
    bool hasFn(MFn::Type type) const;
    const char* apiTypeStr() const;

    bool operator==(const MObject& other) const
    {
        return p_ == other.p_ && node_ == other.node_ && !w_.owner_before(other.w_) &&
               !other.w_.owner_before(w_);
    }
    bool operator!=(const MObject& other) const { return !(*this == other); }

    static MObject kNullObj;

    // Host side. A node passed here is referred to, anything else is shared.
    explicit MObject(std::shared_ptr<kx::Object> object);
    MObject(std::weak_ptr<kx::Object> node, kx::Object* raw) : w_(std::move(node)), node_(raw) {}
    // Shares the object (a node only while it exists).
    std::shared_ptr<kx::Object> object() const { return p_ ? p_ : w_.lock(); }
    kx::Object* get() const { return p_ ? p_.get() : (node_ && !w_.expired() ? node_ : nullptr); }

private:
    std::shared_ptr<kx::Object> p_;
    std::weak_ptr<kx::Object> w_; // of a node
    kx::Object* node_ = nullptr;  // valid while w_ has not expired
};
