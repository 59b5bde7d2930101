#pragma once
// Shared state of the mesh iterators: the mesh they walk, its transform and the current index.
#include "geom/GeometryBinding.h"

#include <maya/MDagPath.h>

namespace kx {
namespace geom {

class MeshIterState {
public:
    MeshIterState(const MObject& obj, const MDagPath* path)
    {
        if (path) {
            path_ = *path;
            if (!path_.node().hasFn(MFn::kMesh))
                path_.extendToShape();
            obj_ = path_.node();
            hasPath_ = true;
        } else {
            obj_ = obj;
        }
        Binding<MeshData> b(obj_, hasPath_ ? &path_ : nullptr, false);
        ok_ = bool(b);
        if (ok_) {
            holder_ = b.holder();
            world_ = b.world();
        }
    }
    bool ok() const { return ok_; }
    const PolyMesh& mesh() const { return objectAs<MeshData>(holder_)->get(); }
    const MMatrix& world() const { return world_; }
    MMatrix spaceMatrix(MSpace::Space s) const { return s == MSpace::kWorld ? world_ : MMatrix(); }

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
    }

    int index = 0;

private:
    MObject obj_, holder_;
    MDagPath path_;
    bool hasPath_ = false;
    bool ok_ = false;
    MMatrix world_;
};

} // namespace geom
} // namespace kx
