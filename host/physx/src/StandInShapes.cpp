/*
 * Turns shape descriptions into Bullet collision shapes that callers see through the NxShape
 * interfaces. ShapeCore::make checks a description and picks the typed class; that class either
 * holds its Bullet shape as a member or borrows the one in a shared cooked mesh, and hands the
 * pointer to useCollision for collision() to return. Poses cross between the two libraries through
 * toBullet and fromBullet. The ground plane has its own entry, since it has no description.
 */
#include "StandInShapes.h"

#include "PhysicsSdk.h"
#include "StandInActor.h"
#include "StandInScene.h"

#include <cmath>

namespace kxphysx {

btTransform toBullet(const NxMat34& m)
{
    btTransform t;
    // Bullet takes the nine numbers row by row, the same (row, column) order fromBullet reads
    // back; swapping the indices would transpose, and so invert, every rotation.
    t.getBasis().setValue(m.M(0, 0), m.M(0, 1), m.M(0, 2), m.M(1, 0), m.M(1, 1), m.M(1, 2), m.M(2, 0), m.M(2, 1),
                          m.M(2, 2));
    t.setOrigin(btVector3(m.t.x, m.t.y, m.t.z));
    return t;
}

NxMat34 fromBullet(const btTransform& t)
{
    NxMat34 m;
    const btMatrix3x3& b = t.getBasis();
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            m.M(r, c) = b[r][c];
    m.t.set(t.getOrigin().x(), t.getOrigin().y(), t.getOrigin().z());
    return m;
}

namespace {

constexpr double kPi = 3.141592653589793;

bool finitePose(const NxMat34& m)
{
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            if (!std::isfinite(m.M(r, c)))
                return false;
    return std::isfinite(m.t.x) && std::isfinite(m.t.y) && std::isfinite(m.t.z);
}

bool finitePositive(float v)
{
    // The comparison alone already refuses NaN; isfinite is there for infinity.
    return std::isfinite(v) && v > 0.0f;
}

// The NxShape operations every typed shape shares.
template <class Interface>
class TypedShape : public Interface, public ShapeCore
{
public:
    TypedShape(Actor& actor, const NxShapeDesc* desc, NxShapeType type) : ShapeCore(actor, desc), m_type(type) {}

    NxShape* nx() override { return this; }
    // The cast to Interface comes before the conversion to void*, which forgets the type. With
    // several base classes their addresses can differ, so a caller casting the result back needs
    // the Interface address, not that of the whole object.
    void* is(NxShapeType type) override { return type == m_type ? static_cast<Interface*>(this) : nullptr; }
    NxShapeType getType() const override { return m_type; }
    // The local pose applies first and the actor's pose second, so the order of the product
    // matters.
    NxMat34 getGlobalPose() const override { return m_actor.getGlobalPose() * fromBullet(m_local); }
    NxMat34 getLocalPose() const override { return fromBullet(m_local); }
    NxMaterialIndex getMaterial() const override { return m_material; }
    NxActor& getActor() const override { return m_actor; }

private:
    NxShapeType m_type;
};

class BoxShape final : public TypedShape<NxBoxShape>
{
public:
    // m_dimensions is declared before m_box and so is initialised first, which lets m_box read it.
    // The sphere and capsule classes rely on the same order.
    BoxShape(Actor& actor, const NxBoxShapeDesc& desc)
        : TypedShape(actor, &desc, NX_SHAPE_BOX), m_dimensions(desc.dimensions),
          m_box(btVector3(m_dimensions.x, m_dimensions.y, m_dimensions.z))
    {
        // The stored pointer leads into this very object, so the shape must stay at one address;
        // make returns it on the heap for that reason.
        useCollision(&m_box);
    }
    NxVec3 getDimensions() const override { return m_dimensions; }
    // The dimensions are half extents, hence the factor 8: (0.5, 0.5, 0.5) is a unit cube, 8 *
    // 0.125 = 1.
    double volume() const override { return 8.0 * m_dimensions.x * m_dimensions.y * m_dimensions.z; }

private:
    NxVec3 m_dimensions;
    btBoxShape m_box;
};

class SphereShape final : public TypedShape<NxSphereShape>
{
public:
    SphereShape(Actor& actor, const NxSphereShapeDesc& desc)
        : TypedShape(actor, &desc, NX_SHAPE_SPHERE), m_radius(desc.radius), m_sphere(m_radius)
    {
        useCollision(&m_sphere);
    }
    NxReal getRadius() const override { return m_radius; }
    double volume() const override { return 4.0 / 3.0 * kPi * m_radius * m_radius * m_radius; }

private:
    float m_radius;
    btSphereShape m_sphere;
};

class CapsuleShape final : public TypedShape<NxCapsuleShape>
{
public:
    CapsuleShape(Actor& actor, const NxCapsuleShapeDesc& desc)
        : TypedShape(actor, &desc, NX_SHAPE_CAPSULE), m_radius(desc.radius), m_height(desc.height),
          m_capsule(m_radius, m_height)
    {
        useCollision(&m_capsule);
    }
    NxReal getRadius() const override { return m_radius; }
    NxReal getHeight() const override { return m_height; }
    // The height is that of the cylinder between the cap centres, without the caps. Radius 1 and
    // height 2 give 2 pi for the cylinder plus 4/3 pi for the two half spheres, about 10.47.
    double volume() const override
    {
        const double r = m_radius;
        return kPi * r * r * m_height + 4.0 / 3.0 * kPi * r * r * r;
    }

private:
    float m_radius;
    float m_height;
    btCapsuleShape m_capsule;
};

class ConvexShape final : public TypedShape<NxShape>
{
public:
    ConvexShape(Actor& actor, const NxConvexShapeDesc& desc, std::shared_ptr<ConvexMesh> mesh)
        : TypedShape(actor, &desc, NX_SHAPE_CONVEX), m_volume(mesh->volume())
    {
        // The raw pointer has to be fetched before the move below, which leaves mesh null.
        // m_meshUse then shares ownership, so the Bullet shape outlives this use of it.
        useCollision(mesh->shape());
        m_meshUse = std::move(mesh);
    }
    double volume() const override { return m_volume; }

private:
    double m_volume;
};

class MeshShape final : public TypedShape<NxShape>
{
public:
    MeshShape(Actor& actor, const NxTriangleMeshShapeDesc& desc, std::shared_ptr<TriangleMesh> mesh)
        : TypedShape(actor, &desc, NX_SHAPE_MESH)
    {
        useCollision(mesh->shape());
        m_isMesh = true;
        m_meshUse = std::move(mesh);
    }
    double volume() const override { return 0.0; }
};

class PlaneShape final : public TypedShape<NxShape>
{
public:
    // The null description leaves the local pose at identity and the material at index 0.
    explicit PlaneShape(Actor& actor) : TypedShape(actor, nullptr, NX_SHAPE_PLANE), m_plane(btVector3(0, 1, 0), 0)
    {
        useCollision(&m_plane);
        m_isMesh = true;  // never part of a dynamic actor
    }
    double volume() const override { return 0.0; }

private:
    btStaticPlaneShape m_plane;
};

}  // namespace

ShapeCore::ShapeCore(Actor& actor, const NxShapeDesc* desc) : m_actor(actor)
{
    // Both typed constructors and the plane pass through here; m_collision stays null until the
    // derived constructor body calls useCollision, because the Bullet members do not exist yet.
    m_local = desc ? toBullet(desc->localPose) : btTransform::getIdentity();
    if (desc)
        m_material = desc->materialIndex;
}

// m_collision is not deleted: it points to a member of the derived class or into a mesh held by
// m_meshUse.
ShapeCore::~ShapeCore() = default;

std::unique_ptr<ShapeCore> ShapeCore::make(Actor& actor, const NxShapeDesc& desc)
{
    // One NaN or infinity among the twelve pose numbers refuses the shape, whatever its type.
    if (!finitePose(desc.localPose))
        return nullptr;
    const PhysicsSdk& sdk = static_cast<Scene&>(actor.getScene()).sdk();
    switch (desc.type) {
    case NX_SHAPE_BOX: {
        // The downcasts in this switch are unchecked, so desc.type must match the real class of
        // the description.
        const auto& box = static_cast<const NxBoxShapeDesc&>(desc);
        const NxVec3& d = box.dimensions;
        // NaN compares false with 0 and would slip past the sign tests, so finiteness is tested
        // separately. A zero extent is accepted.
        if (!(std::isfinite(d.x) && std::isfinite(d.y) && std::isfinite(d.z)) || d.x < 0 || d.y < 0 || d.z < 0)
            return nullptr;
        return std::make_unique<BoxShape>(actor, box);
    }
    case NX_SHAPE_SPHERE: {
        const auto& sphere = static_cast<const NxSphereShapeDesc&>(desc);
        if (!finitePositive(sphere.radius))
            return nullptr;
        return std::make_unique<SphereShape>(actor, sphere);
    }
    case NX_SHAPE_CAPSULE: {
        const auto& capsule = static_cast<const NxCapsuleShapeDesc&>(desc);
        // Height 0 is allowed and leaves just the two caps, a sphere; the radius must be above 0.
        if (!finitePositive(capsule.radius) || !std::isfinite(capsule.height) || capsule.height < 0)
            return nullptr;
        return std::make_unique<CapsuleShape>(actor, capsule);
    }
    case NX_SHAPE_CONVEX: {
        const auto& convex = static_cast<const NxConvexShapeDesc&>(desc);
        std::shared_ptr<ConvexMesh> mesh = sdk.convexMesh(convex.meshData);
        // A mesh handle the SDK cannot resolve makes the whole shape fail rather than yield one
        // without collision.
        if (!mesh)
            return nullptr;
        return std::make_unique<ConvexShape>(actor, convex, std::move(mesh));
    }
    case NX_SHAPE_MESH: {
        const auto& triangles = static_cast<const NxTriangleMeshShapeDesc&>(desc);
        std::shared_ptr<TriangleMesh> mesh = sdk.triangleMesh(triangles.meshData);
        if (!mesh)
            return nullptr;
        return std::make_unique<MeshShape>(actor, triangles, std::move(mesh));
    }
    // Plane descriptions end here too; a plane comes only from makeGroundPlane.
    default:
        return nullptr;
    }
}

std::unique_ptr<ShapeCore> ShapeCore::makeGroundPlane(Actor& actor)
{
    return std::make_unique<PlaneShape>(actor);
}

}  // namespace kxphysx
