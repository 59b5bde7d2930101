#pragma once

#include "physics/ZqHullActor.h"
#include "physics/bullet/ZqBulletActor.h"

#include <LinearMath/btAlignedObjectArray.h>
#include <LinearMath/btTransform.h>

class btConvexHullShape;

// A Bullet body of one convex hull (a debris piece) or of a compound of hulls (a rigid body),
// each hull reduced from its points by Bullet's shape-hull utility. Mass comes from the volume
// of the models' meshes.
class ZqBulletHullActor final : public ZqBulletActor, public ZqHullActor
{
public:
    ZqBulletHullActor() = default;
    ~ZqBulletHullActor() override;

    bool createSingle(const ZqActorDesc&, std::uint32_t, const Zq::Array<Zq::ZqBasePoint<float>>&) override
    {
        return false;
    }
    bool createPiece(ZqScene* scene, const ZqHullActorModel& model, float density, float restitution,
                     float staticFriction, float dynamicFriction) override;
    bool createFromPoints(ZqScene* scene, std::uint32_t pointCount, const Zq::Array<Zq::ZqBasePoint<float>>& points,
                          float density, float restitution, float staticFriction, float dynamicFriction) override;
    bool createAtPosition(ZqScene*, const Zq::ZqBaseVector<float>&, std::uint32_t,
                          const Zq::Array<Zq::ZqBasePoint<float>>&, float) override
    {
        return false;
    }
    bool createMulti(const ZqActorDesc& desc, const Zq::Array<ZqHullActorModel>& models) override;

    void draw() override {}

    // True when every polygon edge of the model occurs an even number of times, as in a closed
    // mesh. Polygon lists that run past the vertex indices are not closed.
    static bool isClosedMesh(const ZqHullActorModel& model);
    // The signed volume of a closed mesh, positive when its triangles wind counter-clockwise
    // seen from outside; for an open or flat mesh, twice its surface area instead. Triangles
    // with indices outside the points are left out.
    static double meshVolume(const ZqHullActorModel& model);
    // Sorts elements first..last ascending.
    static void sortUnsignedRange(Zq::Array<unsigned int>& array, int first, int last);

    int childCount() const { return childShapes.size(); }
    const btTransform& childTransform(int i) const { return childTransforms[i]; }

private:
    bool createFromModel(ZqScene* target, const ZqHullActorModel& model, float density, bool isStatic,
                         float restitution, float staticFriction);

    btAlignedObjectArray<btConvexHullShape*> childShapes;
    btAlignedObjectArray<btTransform> childTransforms;
};
