#pragma once
// What the geometry function sets have in common apart from the geometry itself: how they bind
// to an object or a path (the mesh iterators too), how a query reports its outcome, and how a
// member opens the bound geometry.
#include <maya/MDagPath.h>
#include <maya/MFn.h>
#include <maya/MStatus.h>

namespace kx {
namespace geom {

// A query's outcome, for callers that asked for it.
inline void setStatus(MStatus* status, bool ok, MStatus::MStatusCode failure = MS::kInvalidParameter)
{
    if (status)
        *status = ok ? MS::kSuccess : failure;
}

// A function set's constructor binds through setObject; the caller may ask how that went.
template <class Fn, class Target>
void bindOnConstruction(Fn& fn, const Target& target, MStatus* status)
{
    MStatus st = fn.setObject(target);
    if (status)
        *status = st;
}

// A path given to a geometry function set may end at the transform above the shape.
inline MDagPath shapeOf(const MDagPath& path, MFn::Type shapeType)
{
    MDagPath p = path;
    if (!p.node().hasFn(shapeType))
        p.extendToShape();
    return p;
}

} // namespace geom
} // namespace kx

// Opens a read-only member of a function set (members obj_, path_, hasPath_): `b` binds the
// geometry, `g` names it; unbound or invalid geometry answers kInvalidParameter.
#define KX_READ_GEOMETRY(BindingType, b, g)                                                           \
    BindingType b(obj_, hasPath_ ? &path_ : nullptr, false);                                          \
    if (!b || !b.data()->get().isValid())                                                             \
        return MS::kInvalidParameter;                                                                 \
    const auto& g = b.data()->get();

// The same for a member that returns a value and reports through `status`; unbound or invalid
// geometry answers a default value.
#define KX_GEOMETRY_VALUE(BindingType, g, expr)                                                       \
    BindingType b(obj_, hasPath_ ? &path_ : nullptr, false);                                          \
    const bool ok = b && b.data()->get().isValid();                                                   \
    kx::geom::setStatus(status, ok);                                                                  \
    if (!ok)                                                                                          \
        return {};                                                                                    \
    const auto& g = b.data()->get();                                                                  \
    return (expr);
