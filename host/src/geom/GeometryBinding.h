#pragma once
// What a geometry function set works on: a data object, or a shape node (through one of its
// paths). Reading a shape evaluates its output; editing changes the shape's own geometry and marks
// what reads it stale. kWorld queries use the data's transform, or the path's matrix for a shape.
#include "geom/GeometryData.h"
#include "nodes/DagNode.h"
#include "nodes/GeometryShape.h"

#include <maya/MDagPath.h>
#include <maya/MMatrix.h>
#include <maya/MPoint.h>
#include <maya/MSpace.h>
#include <maya/MVector.h>

#include <typeinfo>

namespace kx {
namespace geom {

template <class D>
class Binding {
public:
    // A data object is used in place (the caller's MObject keeps it alive for the call); a
    // shape's data is held here.
    Binding(const MObject& obj, const MDagPath* path, bool forEdit) : path_(path), dataObject_(&obj)
    {
        if (D* d = dataIn(obj)) {
            data_ = d;
        } else if (!obj.isNull()) {
            node_ = obj;
            holder_ = forEdit ? nodes::GeometryShape::editableData(obj) : nodes::GeometryShape::outputData(obj);
            data_ = kx::objectAs<D>(holder_);
        }
    }
    // Call after an edit so that readers of a shape see it.
    void touched() const
    {
        if (!node_.isNull())
            nodes::GeometryShape::touched(node_);
    }

    explicit operator bool() const { return data_ != nullptr; }
    D* data() const { return data_; }
    const MObject& holder() const { return node_.isNull() ? *dataObject_ : holder_; }
    // Found on first use: most queries are in object space and never need it.
    const MMatrix& world() const
    {
        if (!worldKnown_) {
            if (node_.isNull())
                world_ = data_ ? data_->matrix : MMatrix();
            else
                world_ = path_ ? path_->inclusiveMatrix() : nodes::DagNode::worldMatrixOf(node_);
            worldKnown_ = true;
        }
        return world_;
    }
    MMatrix spaceMatrix(MSpace::Space space) const { return space == MSpace::kWorld ? world() : MMatrix(); }

private:
    // The data classes are used as they are, never derived from: an exact type match, found
    // without walking the class tree, settles the common case of a query on a data object.
    static D* dataIn(const MObject& obj)
    {
        kx::Object* o = obj.get();
        if (o && typeid(*o) == typeid(D))
            return static_cast<D*>(o);
        return kx::objectAs<D>(obj);
    }

    MObject holder_, node_;
    const MDagPath* path_ = nullptr;
    const MObject* dataObject_ = nullptr;
    D* data_ = nullptr;
    mutable MMatrix world_;
    mutable bool worldKnown_ = false;
};

inline Vec3 toVec3(const MPoint& p) { return {p.x, p.y, p.z}; }
inline Vec3 toVec3(const MVector& v) { return {v.x, v.y, v.z}; }
inline MPoint toPoint(const Vec3& v) { return MPoint(v.x, v.y, v.z); }
inline MVector toVector(const Vec3& v) { return MVector(v.x, v.y, v.z); }

inline bool isIdentity(const MMatrix& m) { return m == MMatrix::identity; }

// A direction through a matrix: tangents take the 3x3 part, normals its inverse transpose.
inline MVector transformVector(const MVector& v, const MMatrix& m) { return v * m; }
inline MVector transformNormal(const MVector& n, const MMatrix& m)
{
    return (n * m.inverse().transpose()).normal();
}

// NURBS geometry carried through a matrix: the CVs move, the rest stays (NURBS are affine invariant).
template <class G>
G transformedCVs(const G& g, const MMatrix& m)
{
    G out = g;
    std::vector<Vec3> cvs = g.cvs();
    for (Vec3& p : cvs)
        p = toVec3(toPoint(p) * m);
    out.setCVs(cvs);
    return out;
}

} // namespace geom
} // namespace kx
