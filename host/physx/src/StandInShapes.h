#pragma once

#include "NxPhysics.h"

#include <btBulletCollisionCommon.h>

#include <memory>

namespace kxphysx {

class Actor;

// What the actor needs of each of its shapes, whatever the type.
class ShapeCore
{
public:
    virtual ~ShapeCore();

    virtual NxShape* nx() = 0;
    // Volume by which a dynamic actor's density weighs the shape (0 for meshes and planes).
    virtual double volume() const = 0;

    btCollisionShape* collision() const { return m_collision; }
    const btTransform& local() const { return m_local; }
    NxMaterialIndex material() const { return m_material; }
    bool isMesh() const { return m_isMesh; }

    // Builds the shape a description asks for; null when the description is not usable.
    static std::unique_ptr<ShapeCore> make(Actor& actor, const NxShapeDesc& desc);
    // The ground plane a scene adds on request: y = 0, facing up.
    static std::unique_ptr<ShapeCore> makeGroundPlane(Actor& actor);

protected:
    ShapeCore(Actor& actor, const NxShapeDesc* desc);

    // The Bullet shape: the typed shape's own member, or a cooked mesh's shared one.
    void useCollision(btCollisionShape* collision) { m_collision = collision; }

    Actor& m_actor;
    btTransform m_local;
    NxMaterialIndex m_material = 0;
    btCollisionShape* m_collision = nullptr;
    bool m_isMesh = false;
    // Keeps a cooked mesh alive while the shape uses it.
    std::shared_ptr<void> m_meshUse;
};

btTransform toBullet(const NxMat34& m);
NxMat34 fromBullet(const btTransform& t);

}  // namespace kxphysx
