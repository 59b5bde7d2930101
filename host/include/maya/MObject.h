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

// Handle to anything the host owns: a node, an attribute, a data object, a plug-in.
// A default-constructed MObject is the null object. Copies share the object.
class OPENMAYA_EXPORT MObject {
public:
    MObject() = default;

    bool isNull() const { return !p_; }
    MFn::Type apiType() const;
    bool hasFn(MFn::Type type) const;
    const char* apiTypeStr() const;

    bool operator==(const MObject& other) const { return p_ == other.p_; }
    bool operator!=(const MObject& other) const { return p_ != other.p_; }

    static MObject kNullObj;

    // Host side.
    explicit MObject(std::shared_ptr<kx::Object> object) : p_(std::move(object)) {}
    const std::shared_ptr<kx::Object>& object() const { return p_; }
    kx::Object* get() const { return p_.get(); }

private:
    std::shared_ptr<kx::Object> p_;
};
