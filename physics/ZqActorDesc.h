#pragma once

#include "foundation/zq/ZqMatrix.h"

class ZqScene;

// What a record-based create needs to build one body.
struct ZqActorDesc
{
    // Scene the body is created in; a create of another engine's body builds nothing.
    ZqScene* scene = nullptr;
    // Pose of the collision shape within the body, row-vector convention.
    Zq::ZqMatrix<float> pose;
    // Mass per unit volume.
    float density = 0.0f;
    float restitution = 0.0f;
    float staticFriction = 0.0f;
    float dynamicFriction = 0.0f;
    // Convex shapes collide as smooth spheres (engines that offer it).
    bool smoothMeshCollision = false;
    // An immovable collider that its owner positions itself.
    bool isStatic = false;
};
