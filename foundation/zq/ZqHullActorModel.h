#pragma once

#include "foundation/zq/ZqArray.h"
#include "foundation/zq/ZqMatrix.h"
#include "foundation/zq/ZqPointArray.h"

#include <cstdint>

// One convex part of a rigid body as the physics layer needs it to build a hull body: the
// part's vertices and polygons, its placement in the body and a triangle list. A plain record
// copied by value; a copy shares nothing with its source.
struct ZqHullActorModel
{
    bool valid = false;
    // Vertices in the body's units, w 1.
    Zq::ZqArray<Zq::ZqPoint<float>, Zq::ZqBasePoint<float>> points;
    // Vertex count of each polygon.
    Zq::ZqArray<int, int> polygonCounts;
    // Indices into points, polygon after polygon; as many as the counts add up to.
    Zq::ZqArray<int, int> polygonConnects;
    // Placement of the part within the body: rotation in rows 0 to 2, translation in row 3.
    Zq::ZqMatrix<float> frame;
    std::int32_t triangleCount = 0;
    // Three indices into points per triangle: 3 × triangleCount entries.
    Zq::ZqArray<int, int> triangleIndices;
};

namespace Zq {
extern template class ZqArray<ZqHullActorModel, ZqHullActorModel>;
}
