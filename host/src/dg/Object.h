#pragma once
// Host-side base of everything an MObject stands for.
#include <maya/MFn.h>
#include <maya/MObject.h>

#include <memory>

namespace kx {

class Object : public std::enable_shared_from_this<Object> {
public:
    // Lets the hot paths tell nodes, attributes and data apart without a dynamic_cast.
    enum class Kind { Node, Attribute, Data, Other };

    explicit Object(Kind kind = Kind::Other) : objectKind(kind) {}
    virtual ~Object() = default;
    const Kind objectKind;
    virtual MFn::Type apiType() const = 0;
    // True when the object is of the given kind or one of its base kinds.
    virtual bool hasFn(MFn::Type type) const { return type == MFn::kBase || type == apiType(); }

    MObject asMObject()
    {
        return objectKind == Kind::Node ? MObject(weak_from_this(), this) : MObject(shared_from_this());
    }
    MObject asMObjectConst() const { return const_cast<Object*>(this)->asMObject(); }
};

// Downcast of an MObject's object; null when it is null or of another class.
template <class T>
T* objectAs(const MObject& o)
{
    return dynamic_cast<T*>(o.get());
}

template <class T>
std::shared_ptr<T> sharedAs(const MObject& o)
{
    return std::dynamic_pointer_cast<T>(o.object());
}

} // namespace kx
