#include <maya/MFnMesh.h>
#include "core/kxArrayAccess.h"

#include "dag/DagOps.h"
#include "dag/Hierarchy.h"
#include "dg/Messages.h"
#include "geom/GeometryBinding.h"

#include <cmath>

using kx::geom::Binding;
using kx::geom::FVec3;
using kx::geom::MeshData;
using kx::geom::PolyMesh;
using kx::geom::Vec3;

namespace {

using MeshBinding = Binding<MeshData>;

std::string uvSetName(const MString* uvSet) { return uvSet ? std::string(uvSet->asChar()) : std::string(); }

void setStatus(MStatus* status, bool ok, MStatus::MStatusCode failure = MS::kFailure)
{
    if (status)
        *status = ok ? MS::kSuccess : failure;
}

MStatus failed(const std::string& why)
{
    kx::dg::reportError(MString("MFnMesh: ") + why.c_str());
    return MS::kFailure;
}

template <class PointArray>
std::vector<FVec3> toFloatPoints(const PointArray& pts, const MMatrix* toObject)
{
    // Points given in object space, as nodes writing their outputs every frame give them, are
    // converted with no matrix and no test per point.
    const unsigned n = pts.length();
    std::vector<FVec3> out(n);
    FVec3* to = out.data();
    if (!toObject) {
        for (unsigned i = 0; i < n; ++i) {
            const auto& p = pts[i];
            to[i] = FVec3(static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z));
        }
        return out;
    }
    for (unsigned i = 0; i < n; ++i) {
        MPoint p(pts[i].x, pts[i].y, pts[i].z);
        p *= *toObject;
        to[i] = FVec3(static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z));
    }
    return out;
}

} // namespace

MFnMesh::MFnMesh(const MObject& object, MStatus* status)
{
    MStatus st = setObject(object);
    if (status)
        *status = st;
}

MFnMesh::MFnMesh(const MDagPath& path, MStatus* status)
{
    MStatus st = setObject(path);
    if (status)
        *status = st;
}

bool MFnMesh::accepts(const MObject& object) const
{
    return object.apiType() == MFn::kMeshData || object.apiType() == MFn::kMesh;
}

MStatus MFnMesh::setObject(const MObject& object)
{
    hasPath_ = false;
    path_ = MDagPath();
    return MFnBase::setObject(object);
}

MStatus MFnMesh::setObject(const MDagPath& path)
{
    MDagPath p = path;
    if (!p.node().hasFn(MFn::kMesh))
        p.extendToShape();
    return MFnDagNode::setObject(p);
}

template <class PointArray>
static MObject createMesh(MFnMesh& fn, int numVertices, int numPolygons, const PointArray& points,
                          const MIntArray& counts, const MIntArray& connects, MObject parentOrOwner,
                          MStatus* status)
{
    std::vector<FVec3> pts = toFloatPoints(points, nullptr);
    PolyMesh mesh;
    std::string why;
    const bool ok = mesh.create(numVertices, numPolygons, std::move(pts), kxData(counts), counts.length(),
                                kxData(connects), connects.length(), &why);
    MeshData* owner = kx::objectAs<MeshData>(parentOrOwner);
    if (!ok) {
        kx::dg::reportError(MString("MFnMesh::create: ") + why.c_str());
        if (owner)
            owner->set(PolyMesh()); // an empty mesh, never a half-built one
        if (status)
            *status = MS::kInvalidParameter;
        return MObject();
    }
    if (owner) {
        owner->set(std::move(mesh));
        fn.setObject(parentOrOwner);
        if (status)
            *status = MS::kSuccess;
        return parentOrOwner;
    }
    MObject data = MeshData::create();
    kx::objectAs<MeshData>(data)->set(std::move(mesh));
    MObject shape;
    MObject made = kx::dag::createDagNode("mesh", MString(), parentOrOwner, status, &shape);
    if (made.isNull())
        return MObject();
    kx::nodes::GeometryShape::setGeometry(shape, data);
    fn.setObject(shape);
    return made;
}

MObject MFnMesh::create(int numVertices, int numPolygons, const MPointArray& vertexArray,
                        const MIntArray& polygonCounts, const MIntArray& polygonConnects, MObject parentOrOwner,
                        MStatus* status)
{
    return createMesh(*this, numVertices, numPolygons, vertexArray, polygonCounts, polygonConnects, parentOrOwner,
                      status);
}

MObject MFnMesh::create(int numVertices, int numPolygons, const MFloatPointArray& vertexArray,
                        const MIntArray& polygonCounts, const MIntArray& polygonConnects, MObject parentOrOwner,
                        MStatus* status)
{
    return createMesh(*this, numVertices, numPolygons, vertexArray, polygonCounts, polygonConnects, parentOrOwner,
                      status);
}

MObject MFnMesh::copy(const MObject& source, MObject parentOrOwner, MStatus* status)
{
    MeshBinding src(source, nullptr, false);
    if (!src) {
        setStatus(status, false, MS::kInvalidParameter);
        return MObject();
    }
    if (MeshData* owner = kx::objectAs<MeshData>(parentOrOwner)) {
        // Copied on its first change, by whichever of the two changes first.
        owner->shareGeometry(*src.data());
        owner->groups = src.data()->groups;
        setObject(parentOrOwner);
        setStatus(status, true);
        return parentOrOwner;
    }
    MObject data = MeshData::create();
    kx::objectAs<MeshData>(data)->set(src.data()->get());
    MObject shape;
    MObject made = kx::dag::createDagNode("mesh", MString(), parentOrOwner, status, &shape);
    if (!made.isNull()) {
        kx::nodes::GeometryShape::setGeometry(shape, data);
        setObject(shape);
    }
    return made;
}

#define KX_READ(b)                                                                                    \
    MeshBinding b(obj_, hasPath_ ? &path_ : nullptr, false);                                          \
    if (!b)                                                                                           \
        return MS::kInvalidParameter;                                                                 \
    const PolyMesh& mesh = b.data()->get();

#define KX_COUNT(expr)                                                                                \
    MeshBinding b(obj_, hasPath_ ? &path_ : nullptr, false);                                          \
    setStatus(status, bool(b), MS::kInvalidParameter);                                                \
    return b ? (expr) : 0;

int MFnMesh::numVertices(MStatus* status) const { KX_COUNT(b.data()->get().numVertices()) }
int MFnMesh::numPolygons(MStatus* status) const { KX_COUNT(b.data()->get().numPolygons()) }
int MFnMesh::numEdges(MStatus* status) const { KX_COUNT(b.data()->get().numEdges()) }
int MFnMesh::numFaceVertices(MStatus* status) const { KX_COUNT(b.data()->get().numFaceVertices()) }
int MFnMesh::numNormals(MStatus* status) const { KX_COUNT(b.data()->get().numVertices()) }

MStatus MFnMesh::getPoints(MPointArray& out, MSpace::Space space) const
{
    KX_READ(b)
    const MMatrix m = b.spaceMatrix(space);
    const bool identity = kx::geom::isIdentity(m);
    out.setLength(static_cast<unsigned>(mesh.numVertices()));
    for (int i = 0; i < mesh.numVertices(); ++i) {
        const FVec3& p = mesh.points()[i];
        out[i] = identity ? MPoint(p.x, p.y, p.z) : MPoint(p.x, p.y, p.z) * m;
    }
    return MS::kSuccess;
}

MStatus MFnMesh::getPoints(MFloatPointArray& out, MSpace::Space space) const
{
    MPointArray pts;
    MStatus st = getPoints(pts, space);
    if (!st)
        return st;
    out.setLength(pts.length());
    for (unsigned i = 0; i < pts.length(); ++i)
        out[i] = MFloatPoint(float(pts[i].x), float(pts[i].y), float(pts[i].z));
    return MS::kSuccess;
}

template <class PointArray>
static MStatus setMeshPoints(const MObject& obj, const MDagPath* path, const PointArray& pts, MSpace::Space space)
{
    MeshBinding b(obj, path, true);
    if (!b)
        return MS::kInvalidParameter;
    std::vector<FVec3> v;
    if (space == MSpace::kWorld) {
        const MMatrix inv = b.spaceMatrix(space).inverse();
        v = toFloatPoints(pts, &inv);
    } else {
        v = toFloatPoints(pts, nullptr);
    }
    std::string why;
    MeshData* data = b.data();
    if (data->geometryShared()) {
        // The other holder keeps the old points: copy everything else, shared where it can be.
        PolyMesh moved;
        if (!data->get().copyWithPoints(std::move(v), &moved, &why))
            return failed(why);
        data->set(std::move(moved));
    } else if (!data->edit().setPoints(std::move(v), &why)) {
        return failed(why);
    }
    b.touched();
    return MS::kSuccess;
}

MStatus MFnMesh::setPoints(MPointArray& pts, MSpace::Space space)
{
    return setMeshPoints(obj_, hasPath_ ? &path_ : nullptr, pts, space);
}

MStatus MFnMesh::setPoints(MFloatPointArray& pts, MSpace::Space space)
{
    return setMeshPoints(obj_, hasPath_ ? &path_ : nullptr, pts, space);
}

MStatus MFnMesh::getPoint(int vertexId, MPoint& pos, MSpace::Space space) const
{
    KX_READ(b)
    if (vertexId < 0 || vertexId >= mesh.numVertices())
        return MS::kInvalidParameter;
    const FVec3& p = mesh.points()[vertexId];
    pos = MPoint(p.x, p.y, p.z) * b.spaceMatrix(space);
    return MS::kSuccess;
}

MStatus MFnMesh::setPoint(int vertexId, const MPoint& pos, MSpace::Space space)
{
    MeshBinding b(obj_, hasPath_ ? &path_ : nullptr, true);
    if (!b || vertexId < 0 || vertexId >= b.data()->get().numVertices() || !std::isfinite(pos.x) ||
        !std::isfinite(pos.y) || !std::isfinite(pos.z))
        return MS::kInvalidParameter;
    const MPoint p = space == MSpace::kWorld ? pos * b.world().inverse() : pos;
    b.data()->edit().setPoint(vertexId, FVec3(float(p.x), float(p.y), float(p.z)));
    b.touched();
    return MS::kSuccess;
}

MStatus MFnMesh::getNormals(MFloatVectorArray& out, MSpace::Space space) const
{
    KX_READ(b)
    const MMatrix m = b.spaceMatrix(space);
    const std::vector<Vec3> n = mesh.vertexNormals();
    out.setLength(static_cast<unsigned>(n.size()));
    for (size_t i = 0; i < n.size(); ++i) {
        MVector v = kx::geom::toVector(n[i]);
        if (space == MSpace::kWorld)
            v = kx::geom::transformNormal(v, m);
        out[static_cast<unsigned>(i)] = MFloatVector(float(v.x), float(v.y), float(v.z));
    }
    return MS::kSuccess;
}

MStatus MFnMesh::getVertexNormal(int vertexId, MVector& normal, MSpace::Space space) const
{
    KX_READ(b)
    if (vertexId < 0 || vertexId >= mesh.numVertices())
        return MS::kInvalidParameter;
    normal = kx::geom::toVector(mesh.vertexNormals()[vertexId]);
    if (space == MSpace::kWorld)
        normal = kx::geom::transformNormal(normal, b.world());
    return MS::kSuccess;
}

MStatus MFnMesh::getPolygonNormal(int polygonId, MVector& normal, MSpace::Space space) const
{
    KX_READ(b)
    if (polygonId < 0 || polygonId >= mesh.numPolygons())
        return MS::kInvalidParameter;
    normal = kx::geom::toVector(mesh.polygonNormal(polygonId));
    if (space == MSpace::kWorld && normal.length() > 0.0)
        normal = kx::geom::transformNormal(normal, b.world());
    return MS::kSuccess;
}

MStatus MFnMesh::setFaceVertexNormals(MVectorArray& normals, MIntArray& faces, MIntArray& vertices,
                                      MSpace::Space space)
{
    MeshBinding b(obj_, hasPath_ ? &path_ : nullptr, true);
    if (!b)
        return MS::kInvalidParameter;
    if (normals.length() != faces.length() || faces.length() != vertices.length())
        return failed("setFaceVertexNormals needs as many faces and vertices as normals");
    PolyMesh& mesh = b.data()->edit();
    // Object-space normals need no world matrix: none is evaluated for them.
    const MMatrix inv = space == MSpace::kWorld ? b.world().inverse() : MMatrix();
    bool all = true;
    for (unsigned i = 0; i < normals.length(); ++i) {
        MVector n = normals[i];
        if (space == MSpace::kWorld)
            n = kx::geom::transformNormal(n, inv);
        all = mesh.setFaceVertexNormal(faces[i], vertices[i], kx::geom::toVec3(n)) && all;
    }
    b.touched();
    return all ? MStatus(MS::kSuccess) : failed("a face-vertex normal names a vertex its face does not use");
}

MStatus MFnMesh::setFaceVertexNormal(MVector& normal, int faceId, int vertexId, MSpace::Space space)
{
    MVectorArray n(1, normal);
    MIntArray f(1, faceId), v(1, vertexId);
    return setFaceVertexNormals(n, f, v, space);
}

int MFnMesh::polygonVertexCount(int polygonId, MStatus* status) const
{
    MeshBinding b(obj_, hasPath_ ? &path_ : nullptr, false);
    const bool ok = b && polygonId >= 0 && polygonId < b.data()->get().numPolygons();
    setStatus(status, ok, MS::kInvalidParameter);
    return ok ? b.data()->get().polygonVertexCount(polygonId) : 0;
}

MStatus MFnMesh::getPolygonVertices(int polygonId, MIntArray& out) const
{
    KX_READ(b)
    if (polygonId < 0 || polygonId >= mesh.numPolygons())
        return MS::kInvalidParameter;
    const int n = mesh.polygonVertexCount(polygonId);
    out = MIntArray(mesh.polygonVertices(polygonId), static_cast<unsigned>(n));
    return MS::kSuccess;
}

MStatus MFnMesh::getVertices(MIntArray& counts, MIntArray& connects) const
{
    KX_READ(b)
    counts = MIntArray(mesh.polygonCounts().data(), static_cast<unsigned>(mesh.polygonCounts().size()));
    connects = MIntArray(mesh.polygonConnects().data(), static_cast<unsigned>(mesh.polygonConnects().size()));
    return MS::kSuccess;
}

MStatus MFnMesh::getTriangles(MIntArray& triangleCounts, MIntArray& triangleVertices) const
{
    KX_READ(b)
    triangleCounts.setLength(static_cast<unsigned>(mesh.numPolygons()));
    std::vector<int> ids;
    for (int f = 0; f < mesh.numPolygons(); ++f)
        triangleCounts[static_cast<unsigned>(f)] = mesh.triangulate(f, &ids);
    triangleVertices = MIntArray(ids.data(), static_cast<unsigned>(ids.size()));
    return MS::kSuccess;
}

MStatus MFnMesh::getPolygonTriangleVertices(int polygonId, int triangleId, int vertexList[3]) const
{
    KX_READ(b)
    if (polygonId < 0 || polygonId >= mesh.numPolygons() || triangleId < 0 ||
        triangleId >= mesh.numTriangles(polygonId))
        return MS::kInvalidParameter;
    std::vector<int> ids;
    mesh.triangulate(polygonId, &ids);
    for (int k = 0; k < 3; ++k)
        vertexList[k] = ids[3 * triangleId + k];
    return MS::kSuccess;
}

MStatus MFnMesh::getEdgeVertices(int edgeId, int vertexList[2]) const
{
    KX_READ(b)
    if (edgeId < 0 || edgeId >= mesh.numEdges())
        return MS::kInvalidParameter;
    vertexList[0] = mesh.edgeVertex(edgeId, 0);
    vertexList[1] = mesh.edgeVertex(edgeId, 1);
    return MS::kSuccess;
}

MStatus MFnMesh::setEdgeSmoothing(int edgeId, bool smooth)
{
    MeshBinding b(obj_, hasPath_ ? &path_ : nullptr, true);
    if (!b || edgeId < 0 || edgeId >= b.data()->get().numEdges())
        return MS::kInvalidParameter;
    b.data()->edit().setEdgeSmooth(edgeId, smooth);
    b.touched();
    return MS::kSuccess;
}

bool MFnMesh::isEdgeSmooth(int edgeId, MStatus* status) const
{
    MeshBinding b(obj_, hasPath_ ? &path_ : nullptr, false);
    const bool ok = b && edgeId >= 0 && edgeId < b.data()->get().numEdges();
    setStatus(status, ok, MS::kInvalidParameter);
    return ok && b.data()->get().isEdgeSmooth(edgeId);
}

MStatus MFnMesh::cleanupEdgeSmoothing() { return obj_.isNull() ? MS::kInvalidParameter : MS::kSuccess; }
MStatus MFnMesh::updateSurface() { return obj_.isNull() ? MS::kInvalidParameter : MS::kSuccess; }

MString MFnMesh::currentUVSetName(MStatus* status, int) const
{
    // A set name needs no evaluation of a shape's output: its own mesh, where it has one, answers.
    const MObject held = kx::geom::geometryDataAs<MeshData>(obj_) || obj_.isNull()
                             ? obj_
                             : kx::nodes::GeometryShape::currentData(obj_);
    const MeshData* data = kx::geom::geometryDataAs<MeshData>(held);
    setStatus(status, data != nullptr, MS::kInvalidParameter);
    return data ? MString(data->get().currentUVSetName().c_str()) : MString();
}

MStatus MFnMesh::getCurrentUVSetName(MString& name, int instance) const
{
    MStatus st;
    name = currentUVSetName(&st, instance);
    return st;
}

MStatus MFnMesh::getUVSetNames(MStringArray& names) const
{
    KX_READ(b)
    names.clear();
    for (int i = 0; i < mesh.numUVSets(); ++i)
        names.append(MString(mesh.uvSetAt(i).name.c_str()));
    return MS::kSuccess;
}

int MFnMesh::numUVSets(MStatus* status) const { KX_COUNT(b.data()->get().numUVSets()) }

int MFnMesh::numUVs(MStatus* status) const
{
    MeshBinding b(obj_, hasPath_ ? &path_ : nullptr, false);
    const PolyMesh::UVSet* s = b ? b.data()->get().uvSet(std::string()) : nullptr;
    setStatus(status, s != nullptr, MS::kInvalidParameter);
    return s ? static_cast<int>(s->u.size()) : 0;
}

int MFnMesh::numUVs(const MString& uvSet, MStatus* status) const
{
    MeshBinding b(obj_, hasPath_ ? &path_ : nullptr, false);
    const PolyMesh::UVSet* s = b ? b.data()->get().uvSet(uvSet.asChar()) : nullptr;
    setStatus(status, s != nullptr, MS::kInvalidParameter);
    return s ? static_cast<int>(s->u.size()) : 0;
}

MStatus MFnMesh::setUVs(const MFloatArray& u, const MFloatArray& v, const MString* uvSet)
{
    MeshBinding b(obj_, hasPath_ ? &path_ : nullptr, true);
    if (!b)
        return MS::kInvalidParameter;
    std::string why;
    if (!b.data()->edit().setUVs(kxVec(u), kxVec(v), uvSetName(uvSet), &why))
        return failed(why);
    b.touched();
    return MS::kSuccess;
}

MStatus MFnMesh::getUVs(MFloatArray& u, MFloatArray& v, const MString* uvSet) const
{
    KX_READ(b)
    const PolyMesh::UVSet* s = mesh.uvSet(uvSetName(uvSet));
    if (!s)
        return MS::kInvalidParameter;
    u = MFloatArray(s->u.data(), static_cast<unsigned>(s->u.size()));
    v = MFloatArray(s->v.data(), static_cast<unsigned>(s->v.size()));
    return MS::kSuccess;
}

MStatus MFnMesh::assignUVs(const MIntArray& counts, const MIntArray& ids, const MString* uvSet)
{
    MeshBinding b(obj_, hasPath_ ? &path_ : nullptr, true);
    if (!b)
        return MS::kInvalidParameter;
    std::string why;
    if (!b.data()->edit().assignUVs(kxData(counts), counts.length(), kxData(ids), ids.length(), uvSetName(uvSet),
                                    &why))
        return failed(why);
    b.touched();
    return MS::kSuccess;
}

MStatus MFnMesh::getAssignedUVs(MIntArray& counts, MIntArray& ids, const MString* uvSet) const
{
    KX_READ(b)
    const PolyMesh::UVSet* s = mesh.uvSet(uvSetName(uvSet));
    if (!s)
        return MS::kInvalidParameter;
    counts.setLength(static_cast<unsigned>(mesh.numPolygons()));
    ids.clear();
    for (int f = 0; f < mesh.numPolygons(); ++f) {
        const int n = mesh.polygonVertexCount(f);
        const int first = mesh.uvId(f, 0, uvSetName(uvSet));
        counts[static_cast<unsigned>(f)] = first >= 0 ? n : 0;
        if (first >= 0)
            for (int c = 0; c < n; ++c)
                ids.append(mesh.uvId(f, c, uvSetName(uvSet)));
    }
    return MS::kSuccess;
}

MStatus MFnMesh::getPolygonUVid(int polygonId, int vertexIndex, int& uvId, const MString* uvSet) const
{
    KX_READ(b)
    uvId = mesh.uvId(polygonId, vertexIndex, uvSetName(uvSet));
    return uvId >= 0 ? MS::kSuccess : MS::kFailure;
}

MStatus MFnMesh::getPolygonUV(int polygonId, int vertexIndex, float& u, float& v, const MString* uvSet) const
{
    KX_READ(b)
    const int id = mesh.uvId(polygonId, vertexIndex, uvSetName(uvSet));
    if (id < 0)
        return MS::kFailure;
    const PolyMesh::UVSet* s = mesh.uvSet(uvSetName(uvSet));
    u = s->u[id];
    v = s->v[id];
    return MS::kSuccess;
}
