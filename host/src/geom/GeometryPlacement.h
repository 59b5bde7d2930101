#pragma once
// Where new geometry goes when a function set creates it: into the owner data object, or into a
// new shape under the given transform (or under a new transform).
#include "dag/DagOps.h"
#include "geom/GeometryData.h"
#include "nodes/GeometryShape.h"

#include <maya/MFnDagNode.h>

namespace kx {
namespace geom {

// Puts new geometry where create/copy/tesselate were told to: into owner data, or a new shape
// under a transform (or under a new transform). Returns what the platform returns.
template <class Data>
inline MObject place(MFnDagNode& fn, const char* shapeType, typename Data::GeometryType geometry, MObject parentOrOwner,
              MStatus* status)
{
    if (Data* owner = kx::objectAs<Data>(parentOrOwner)) {
        owner->set(std::move(geometry));
        fn.setObject(parentOrOwner);
        if (status)
            *status = MS::kSuccess;
        return parentOrOwner;
    }
    MObject data = Data::create();
    kx::objectAs<Data>(data)->set(std::move(geometry));
    MObject shape;
    MObject made = kx::dag::createDagNode(shapeType, MString(), parentOrOwner, status, &shape);
    if (!made.isNull()) {
        kx::nodes::GeometryShape::setGeometry(shape, data);
        fn.setObject(shape);
    }
    return made;
}

} // namespace geom
} // namespace kx
