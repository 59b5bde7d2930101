#pragma once
// One collision object of a particle shape: the world-space triangles of a mesh or NURBS
// surface in a bounding-volume hierarchy, rebuilt only when the geometry or its placement
// changes, and the bounce of a particle's step against them.
#include "dynamics/TriangleBvh.h"

#include <maya/MMatrix.h>
#include <maya/MObject.h>
#include <maya/MString.h>

namespace kx {
namespace dynamics {

class Collider {
public:
    // Takes the geometry a collision input carries (mesh or NURBS surface data, placed by the
    // data's own transform). Returns false, with `why` set, for anything else.
    bool update(const MObject& geometryData, MString* why = nullptr);
    const TriangleBvh& bvh() const { return bvh_; }

    // Bounces a particle that moved from `from` to `position` this step: when the path
    // crosses a triangle the particle is put back at the crossing (just off the surface, on
    // the side it came from) and its velocity reflected: the normal part scaled by
    // -resilience, the tangential part by (1 - friction). Returns whether it hit.
    bool collide(const MVector& from, MVector& position, MVector& velocity, double resilience,
                 double friction) const;

private:
    TriangleBvh bvh_;
    const void* source_ = nullptr; // the geometry the tree was built from
    MObject held_;                 // keeps that geometry alive, so its address stays its own
    MMatrix matrix_;
};

} // namespace dynamics
} // namespace kx
