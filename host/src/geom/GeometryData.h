#pragma once
// Geometry as plug data. A data object shares its geometry with copies made for other plugs (the
// world-space outputs of a shape carry the same mesh with the shape's world matrix), and copies the
// geometry before its first change when it is shared.
#include "dg/Data.h"
#include "geom/NurbsCurve.h"
#include "geom/NurbsSurface.h"
#include "geom/PolyMesh.h"

#include <maya/MMatrix.h>

#include <atomic>
#include <memory>
#include <typeinfo>
#include <vector>

namespace kx {
namespace geom {

struct ObjectGroup {
    unsigned id = 0;
    std::vector<MObject> components; // component objects, in the order added
};

class GeometryData : public dg::Data {
public:
    bool hasFn(MFn::Type t) const override
    {
        return t == MFn::kGeometryData || t == MFn::kData || t == MFn::kBase || t == apiType();
    }
    MMatrix geometryMatrix() const override { return matrix; }

    MMatrix matrix;
    std::vector<ObjectGroup> groups;
};

template <class G, MFn::Type ApiT, MFnData::Type DataT>
class GeometryDataOf final : public GeometryData {
public:
    using GeometryType = G;
    GeometryDataOf() : geometry_(std::make_shared<G>()), stamp_(nextStamp()) {}
    MFn::Type apiType() const override { return ApiT; }
    MFnData::Type dataType() const override { return DataT; }

    const G& get() const { return *geometry_; }
    // True when another data object holds the same geometry (the next edit copies it).
    bool geometryShared() const { return geometry_.use_count() > 1; }
    // Changes whenever the geometry may have changed, and is never the same for two data
    // objects: a reader may keep results for as long as the stamp stays.
    unsigned long long stamp() const { return stamp_; }
    // Writable geometry; copied first when another data object shares it. Edit at once: the
    // stamp moves when the reference is handed out.
    G& edit()
    {
        if (geometry_.use_count() > 1)
            geometry_ = std::make_shared<G>(*geometry_);
        transformed_.reset();
        stamp_ = nextStamp();
        return *geometry_;
    }
    void set(G geometry)
    {
        geometry_ = std::make_shared<G>(std::move(geometry));
        transformed_.reset();
        stamp_ = nextStamp();
    }

    // Takes the geometry of `other`, shared until either data object changes it.
    void shareGeometry(const GeometryDataOf& other)
    {
        geometry_ = other.geometry_;
        transformed_.reset();
        stamp_ = nextStamp();
    }

    // A new data object over the same geometry and groups, with another transform.
    MObject share(const MMatrix& m) const
    {
        auto d = std::make_shared<GeometryDataOf>();
        d->geometry_ = geometry_;
        d->groups = groups;
        d->matrix = m;
        return MObject(std::shared_ptr<kx::Object>(d));
    }
    static MObject create() { return MObject(std::shared_ptr<kx::Object>(std::make_shared<GeometryDataOf>())); }

    // The geometry carried through matrix m, kept until the geometry or the matrix changes. World
    // queries that measure distances (closest points, lengths) run on it.
    template <class Transform>
    const G& transformed(const MMatrix& m, Transform transform) const
    {
        if (!transformed_ || transformedFrom_ != geometry_.get() || !(transformedBy_ == m)) {
            transformed_ = std::make_shared<G>(transform(*geometry_, m));
            transformedFrom_ = geometry_.get();
            transformedBy_ = m;
        }
        return *transformed_;
    }

private:
    static unsigned long long nextStamp()
    {
        static std::atomic<unsigned long long> counter{0};
        return ++counter;
    }

    std::shared_ptr<G> geometry_;
    unsigned long long stamp_;
    mutable std::shared_ptr<G> transformed_;
    mutable const G* transformedFrom_ = nullptr;
    mutable MMatrix transformedBy_;
};

using MeshData = GeometryDataOf<PolyMesh, MFn::kMeshData, MFnData::kMesh>;
using NurbsSurfaceData = GeometryDataOf<NurbsSurface, MFn::kNurbsSurfaceData, MFnData::kNurbsSurface>;
using NurbsCurveData = GeometryDataOf<NurbsCurve, MFn::kNurbsCurveData, MFnData::kNurbsCurve>;

inline GeometryData* geometryDataOf(const MObject& o) { return kx::objectAs<GeometryData>(o); }

// The object as data of exactly class D (no class derives from a geometry data class): one type
// comparison in place of a dynamic_cast on paths taken per query.
template <class D>
D* geometryDataAs(const MObject& o)
{
    kx::Object* p = o.get();
    return p && typeid(*p) == typeid(D) ? static_cast<D*>(p) : nullptr;
}

} // namespace geom
} // namespace kx
