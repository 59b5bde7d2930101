/*
 * Turns points and meshes into Bullet rigid bodies, either one convex hull or a compound of hulls.
 * The create methods bind the scene first, because the hulls are made in its body store, then
 * build the shape, work out a mass and hand both to createBody. Friction and restitution are set
 * afterwards, on the body that call leaves behind. Except in createFromPoints, mass is density
 * times mesh volume, which depends on isClosedMesh to tell whether a signed volume makes sense.
 * The hulls of a compound are also kept in childShapes, since this class has to destroy them
 * itself.
 */
#include "physics/bullet/ZqBulletHullActor.h"

#include "physics/bullet/ZqBulletTransform.h"

#include <BulletCollision/CollisionShapes/btConvexPointCloudShape.h>
#include <BulletCollision/CollisionShapes/btShapeHull.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// The convex hull of the first `count` points, reduced by the shape-hull utility and made in
// the store; null when Bullet cannot build it or a point is not finite.
btConvexHullShape* hullFromPoints(ZqBulletBodyStore& store, const Zq::Array<Zq::ZqBasePoint<float>>& points,
                                  std::uint64_t count)
{
    // A count larger than the array is cut down to it, so a caller may ask for more points than
    // exist.
    count = std::min<std::uint64_t>(count, points.length());
    // Must come before &cloudPoints[0] below, which needs at least one element.
    if (count == 0)
        return nullptr;
    btAlignedObjectArray<btVector3> cloudPoints;
    cloudPoints.reserve(static_cast<int>(count));
    for (std::uint64_t i = 0; i < count; ++i) {
        const Zq::ZqBasePoint<float>& p = points.at(i);
        const btVector3 v(p.x(), p.y(), p.z());
        if (!std::isfinite(v.x()) || !std::isfinite(v.y()) || !std::isfinite(v.z()))
            return nullptr;  // the hull library has no answer for these
        cloudPoints.push_back(v);
    }
    // The cloud shape borrows the point array rather than copying it, so cloudPoints has to stay
    // alive and unchanged until the hull is built.
    btConvexPointCloudShape cloud(&cloudPoints[0], cloudPoints.size(), btVector3(1, 1, 1), true);
    btShapeHull reduced(&cloud);
    if (!reduced.buildHull(cloud.getMargin()))
        return nullptr;
    // These vertices belong to reduced and disappear with it on return, so the stored shape needs
    // its own copy.
    const btVector3* vertices = reduced.getVertexPointer();
    const int n = reduced.numVertices();
    if (n == 0)
        return store.make<btConvexHullShape>();
    // Sized once: added point by point, the array doubles and may leave half of itself unused,
    // on every piece. The vertices are then copied whole (the shape's constructor keeps only
    // x, y and z), as adding them would.
    auto* hull = store.make<btConvexHullShape>(vertices[0].m_floats, n, static_cast<int>(sizeof(btVector3)));
    std::copy(vertices, vertices + n, hull->getUnscaledPoints());
    // The copy above writes straight into the shape's points, which does not refresh its cached
    // bounding box.
    hull->recalcLocalAabb();
    return hull;
}

// Puts the smaller index in the high half, so both directions of an edge give one key: (7, 3) and
// (3, 7) both become 3 * 65536 + 7 = 196615. Two polygons that share an edge usually walk it in
// opposite directions, and this is what lets them match.
unsigned int edgeKey(int a, int b)
{
    if (b < a)
        std::swap(a, b);
    return static_cast<unsigned int>(a) * 65536u + static_cast<unsigned int>(b);
}

// The caller guarantees that t + 2 is inside the index array. The three indices are written out
// even when the result is false, so they may be used as point positions only after a true result.
bool validTriangle(const ZqHullActorModel& model, std::uint64_t t, int& a, int& b, int& c)
{
    const auto n = static_cast<std::int64_t>(model.points.length());
    a = model.triangleIndices.at(t);
    b = model.triangleIndices.at(t + 1);
    c = model.triangleIndices.at(t + 2);
    return a >= 0 && a < n && b >= 0 && b < n && c >= 0 && c < n;
}

// A body meant to move (positive density, not static) needs a volume to weigh it by.
bool weighable(double volume, float density, bool isStatic)
{
    // The negated comparison also lets a NaN density through, along with zero and negative ones,
    // without looking at the volume.
    if (isStatic || !(density > 0.0f))
        return true;
    return volume > 0.0 && std::isfinite(volume);
}

}  // namespace

ZqBulletHullActor::~ZqBulletHullActor()
{
    // The compound refers to its children: the body and the compound go first.
    release();
    // Only the parts of a compound are listed here. A lone hull goes straight to createBody and
    // never enters childShapes.
    for (int i = 0; i < childShapes.size(); ++i)
        store().destroy(childShapes[i]);
}

// Collects one key per polygon edge, sorts them so that equal keys become neighbours, then checks
// them two by two. A tetrahedron has 4 triangles and so 12 keys, which sort into 6 equal pairs;
// take one face away and 3 of the remaining 9 keys have no partner.
bool ZqBulletHullActor::isClosedMesh(const ZqHullActorModel& model)
{
    const Zq::Array<int>& counts = model.polygonCounts;
    const Zq::Array<int>& connects = model.polygonConnects;
    const auto available = static_cast<std::int64_t>(connects.length());
    Zq::ZqArray<unsigned int> keys;
    std::int64_t j = 0;
    for (std::uint64_t i = 0; i < counts.length(); ++i) {
        const std::int64_t k = counts.at(i);
        const std::int64_t start = j;
        // At least one index is read below even for a count of zero or less, hence the minimum of
        // 1 in the bounds test.
        if (start + std::max<std::int64_t>(k, 1) > available)
            return false;
        for (std::int64_t e = 0; e + 1 < k; ++e, ++j)
            keys.append(edgeKey(connects.at(j), connects.at(j + 1)));
        // The closing edge, from the last vertex back to the first: polygon 4, 7, 9 gives 4-7 and
        // 7-9 in the loop and 9-4 here.
        keys.append(edgeKey(connects.at(j), connects.at(start)));
        ++j;
    }
    const std::uint64_t count = keys.length();
    if (count % 2 != 0)
        return false;
    // A model without polygons counts as closed. Returning here also keeps count - 1 from wrapping
    // below zero.
    if (count == 0)
        return true;
    sortUnsignedRange(keys, 0, static_cast<int>(count - 1));
    // Tests for an even number of uses, not exactly two: an edge shared by four polygons fills two
    // equal pairs and passes.
    for (std::uint64_t p = 0; p < count; p += 2)
        if (keys.at(p) != keys.at(p + 1))
            return false;
    return true;
}

double ZqBulletHullActor::meshVolume(const ZqHullActorModel& model)
{
    const std::uint64_t m = model.triangleIndices.length();
    const auto& P = model.points;
    int a, b, c;
    if (isClosedMesh(model)) {
        double sum = 0.0;
        // Written as t + 2 < m because m is unsigned and m - 2 would wrap for a short array. An
        // incomplete last triangle is ignored.
        for (std::uint64_t t = 0; t + 2 < m; t += 3) {
            if (!validTriangle(model, t, a, b, c))
                continue;
            const double ax = P.at(a).x(), ay = P.at(a).y(), az = P.at(a).z();
            const double bx = P.at(b).x(), by = P.at(b).y(), bz = P.at(b).z();
            const double cx = P.at(c).x(), cy = P.at(c).y(), cz = P.at(c).z();
            // Each triangle adds the sum of its x coordinates times the x part of its edge cross
            // product; a sixth of the total is the enclosed volume. For the tetrahedron of the
            // origin and the three unit axis points, only the slanted face counts: 1 * 1, giving
            // 1/6.
            sum += (ax + bx + cx) * ((by - ay) * (cz - az) - (bz - az) * (cy - ay));
        }
        sum *= 1.0 / 6.0;
        // A sum this close to zero means a flat mesh, which falls through to the area measure
        // below. An infinite sum is returned as it is, and weighable then refuses it for a moving
        // body with positive density.
        if (std::fabs(sum) >= 1e-12 && !std::isnan(sum))
            return sum;
    }
    double twiceArea = 0.0;
    for (std::uint64_t t = 0; t + 2 < m; t += 3) {
        if (!validTriangle(model, t, a, b, c))
            continue;
        const Zq::ZqVector<float> pa(P.at(a).x(), P.at(a).y(), P.at(a).z());
        const Zq::ZqVector<float> pb(P.at(b).x(), P.at(b).y(), P.at(b).z());
        const Zq::ZqVector<float> pc(P.at(c).x(), P.at(c).y(), P.at(c).z());
        // The length of the cross product is the area of the parallelogram on two edges, twice
        // that of the triangle.
        twiceArea += pb.minus(pa).cross(pc.minus(pa)).length();
    }
    return twiceArea;
}

// Both ends are inclusive. A range that does not fit the array leaves it untouched, with no sign
// to the caller.
void ZqBulletHullActor::sortUnsignedRange(Zq::Array<unsigned int>& array, int first, int last)
{
    if (first < 0 || last < first || static_cast<std::uint64_t>(last) >= array.length())
        return;
    // Only this array type is known here to expose its storage, which std::sort needs as a plain
    // pointer range; the end is one past last.
    if (auto* owned = dynamic_cast<Zq::ZqArray<unsigned int>*>(&array)) {
        std::sort(owned->data() + first, owned->data() + last + 1);
        return;
    }
    // Any other array: an insertion sort through the interface.
    for (int i = first + 1; i <= last; ++i) {
        const unsigned int v = array.at(i);
        int j = i - 1;
        // j has to be signed: when v is smaller than everything before it and first is 0, the loop
        // ends at -1 and v goes to index 0.
        for (; j >= first && v < array.at(j); --j)
            array.at(j + 1) = array.at(j);
        array.at(j + 1) = v;
    }
}

bool ZqBulletHullActor::createFromModel(ZqScene* target, const ZqHullActorModel& model, float density, bool isStatic,
                                        float restitution, float staticFriction)
{
    if (!bindScene(target))
        return false;
    // An inward-wound mesh measures negative: its volume weighs the same.
    const double volume = std::fabs(meshVolume(model));
    // Checked before the hull is built, so a refused model leaves no shape in the store.
    if (!weighable(volume, density, isStatic))
        return false;
    btConvexHullShape* hull = hullFromPoints(store(), model.points, model.points.length());
    if (!hull)
        return false;
    // Bullet treats a mass of 0 as a static body. Otherwise density 2 and volume 0.5 give mass 1.
    const float hullMass = isStatic ? 0.0f : static_cast<float>(static_cast<double>(density) * volume);
    createBody(hull, Zq::ZqMatrix<float>(), hullMass);
    body->setFriction(staticFriction);
    body->setRestitution(restitution);
    return true;
}

// A piece is always created as non-static, so with a positive density its mesh must have a usable
// volume. Dynamic friction is ignored: the body gets the static value as its one friction
// coefficient.
bool ZqBulletHullActor::createPiece(ZqScene* target, const ZqHullActorModel& model, float density, float restitution,
                                    float staticFriction, float /*dynamicFriction*/)
{
    return createFromModel(target, model, density, false, restitution, staticFriction);
}

bool ZqBulletHullActor::createFromPoints(ZqScene* target, std::uint32_t pointCount,
                                         const Zq::Array<Zq::ZqBasePoint<float>>& points, float density,
                                         float restitution, float staticFriction, float /*dynamicFriction*/)
{
    if (!bindScene(target))
        return false;
    btConvexHullShape* hull = hullFromPoints(store(), points, pointCount);
    if (!hull)
        return false;
    createBody(hull, Zq::ZqMatrix<float>(), density);
    body->setFriction(staticFriction);
    body->setRestitution(restitution);
    return true;
}

bool ZqBulletHullActor::createMulti(const ZqActorDesc& desc, const Zq::Array<ZqHullActorModel>& models)
{
    // A lone model becomes a plain hull body, with no compound around it.
    if (models.length() == 1)
        return createFromModel(desc.scene, models.at(0), desc.density, desc.isStatic, desc.restitution,
                               desc.staticFriction);
    if (!bindScene(desc.scene))
        return false;

    // The two arrays are read by the same index when the compound is filled, so they are cleared
    // and extended together.
    childShapes.clear();
    childTransforms.clear();
    double totalVolume = 0.0;
    for (std::uint64_t i = 0; i < models.length(); ++i) {
        const ZqHullActorModel& model = models.at(i);
        if (!model.valid || model.triangleCount == 0)
            continue;
        // Each part weighs by its own volume, whichever way its mesh is wound.
        const double volume = std::fabs(meshVolume(model));
        btConvexHullShape* hull = hullFromPoints(store(), model.points, model.points.length());
        // One part without a hull fails the whole body. Hulls already made stay in childShapes,
        // where the destructor frees them.
        if (!hull) {
            std::printf("ERROR: CREATE MULTI HULL - EXITING \n");
            std::fflush(stdout);
            return false;
        }
        childShapes.push_back(hull);
        childTransforms.push_back(Zq::Bullet::toBullet(model.frame));
        totalVolume += volume;
    }
    // When every model was skipped there is nothing to weigh, and an empty compound of mass 0 is
    // created instead of failing.
    if (childShapes.size() > 0 && !weighable(totalVolume, desc.density, desc.isStatic))
        return false;

    // The false turns off the compound's own bounding-volume tree over its children.
    auto* compound = store().make<btCompoundShape>(false);
    for (int i = 0; i < childShapes.size(); ++i)
        compound->addChildShape(childTransforms[i], childShapes[i]);
    // Parts share one density, so volumes are summed first: 0.5 and 1.5 at density 2 make a mass
    // of 4.
    const float compoundMass =
        desc.isStatic ? 0.0f : static_cast<float>(static_cast<double>(desc.density) * totalVolume);
    createBody(compound, Zq::ZqMatrix<float>(), compoundMass);
    body->setFriction(desc.staticFriction);
    body->setRestitution(desc.restitution);
    return true;
}
