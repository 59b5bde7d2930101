#pragma once
// Shared state of the mesh iterators: the mesh they walk, its transform and the current index.
#include "geom/GeometryBinding.h"
#include "geom/GeometryFnSet.h"

#include <maya/MDagPath.h>

namespace kx {
namespace geom {

class MeshIterState {
public:
    // The mesh's number of the elements an iterator walks; it bounds the index.
    using ElementCount = int (PolyMesh::*)() const;

    MeshIterState(const MObject& obj, const MDagPath* path, ElementCount count) : count_(count)
    {
        if (path) {
            path_ = shapeOf(*path, MFn::kMesh);
            obj_ = path_.node();
            hasPath_ = true;
        } else {
            obj_ = obj;
        }
        Binding<MeshData> b(obj_, hasPath_ ? &path_ : nullptr, false);
        ok_ = bool(b);
        if (ok_) {
            holder_ = b.holder();
            data_ = b.data();
            world_ = b.world();
        }
    }
    bool ok() const { return ok_; }
    const PolyMesh& mesh() const { return data_->get(); }
    const MMatrix& world() const { return world_; }
    MMatrix spaceMatrix(MSpace::Space s) const { return s == MSpace::kWorld ? world_ : MMatrix(); }

    // The walk itself, the same for every element kind; an unbound iterator has nothing to walk.
    int count() const { return ok_ ? (mesh().*count_)() : 0; }
    bool isDone() const { return !ok_ || index >= count(); }
    MStatus setIndex(int i, int& prevIndex)
    {
        if (!ok_ || i < 0 || i >= count())
            return MS::kInvalidParameter;
        prevIndex = index;
        index = i;
        return MS::kSuccess;
    }

    // Edits go to the mesh the iterator was made on.
    template <class Edit>
    void edit(Edit e)
    {
        Binding<MeshData> b(obj_, hasPath_ ? &path_ : nullptr, true);
        if (!b)
            return;
        e(b.data()->edit());
        b.touched();
        holder_ = b.holder();
        data_ = b.data();
    }

    int index = 0;

private:
    MObject obj_, holder_;
    MeshData* data_ = nullptr; // the data holder_ holds: found once, not at every step
    MDagPath path_;
    bool hasPath_ = false;
    bool ok_ = false;
    MMatrix world_;
    ElementCount count_;
};

} // namespace geom
} // namespace kx
