#include "dg/Object.h"

MObject::MObject(std::shared_ptr<kx::Object> object)
{
    // A handle that owned its node would keep a plug-in node that holds a handle to itself
    // alive for ever.
    if (object && object->objectKind == kx::Object::Kind::Node) {
        node_ = object.get();
        w_ = object;
    } else {
        p_ = std::move(object);
    }
}

MFn::Type MObject::apiType() const
{
    kx::Object* o = get();
    return o ? o->apiType() : MFn::kInvalid;
}

bool MObject::hasFn(MFn::Type type) const
{
    kx::Object* o = get();
    return o && o->hasFn(type);
}

const char* MObject::apiTypeStr() const
{
    return get() ? "kObject" : "kInvalid";
}
