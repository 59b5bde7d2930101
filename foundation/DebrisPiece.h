#pragma once

#include "foundation/zq/ZqHullActorModel.h"

#include <maya/MFloatVector.h>
#include <maya/MIntArray.h>
#include <maya/MMatrix.h>
#include <maya/MPointArray.h>
#include <maya/MStatus.h>
#include <maya/MVector.h>

#include <cstdint>
#include <memory>
#include <vector>

class DebrisData;
class ZqActor;

// One released piece on its way from the DebrisSolver to the rigid-body solver. The
// DebrisSolver fills it at the hand-off and ages it until the piece's delay has passed; the
// rigid-body solver then makes the piece's body from it and reads the pose back every frame.
// Records are reused from one run to the next: clearState returns one to waiting.
struct DebrisPiece
{
    DebrisPiece();

    // Sets ready, ageFrames, age and bodyCreated back to zero; the next hand-off overwrites
    // the rest.
    void clearState();

    // Fills the record from piece `piece` of `record`. The piece's mesh starts at vertex
    // `firstPoint`, polygon `firstPolygon` and polygon vertex `firstConnect` of the record's
    // concatenated lists. `index` is the piece's number in the DebrisSolver's bake lists. A
    // piece without delay is ready at once. Fails, leaving the record as it was, when the
    // piece or its mesh lies outside the record's lists.
    MStatus handOff(const DebrisData& record, unsigned int piece, unsigned int firstPoint,
                    unsigned int firstPolygon, unsigned int firstConnect, int index);

    // One DebrisSolver evaluation for a waiting record: the age grows by `frameStep` frames,
    // the pose and velocities become the piece's current ones, and the record becomes ready
    // once its whole frames exceed solverDelay. A ready record is left alone.
    void advance(double frameStep, const MVector& currentPosition, const MVector& currentRotation,
                 const MVector& currentVelocity, const MVector& currentAngularVelocity);

    // Fills `hull` from the piece's mesh for a convex-hull body: the points times `scale`, the
    // polygons as they are, and a triangle list from Maya's triangulation of the unscaled
    // mesh. A mesh Maya refuses, or one that yields no triangle, leaves the model invalid and
    // fails, and the caller makes a box instead.
    MStatus buildHullModel(double scale);

    // What the rigid-body solver reads of every record at every frame comes first, together.
    std::int32_t ready = 0;            // 1: the rigid-body solver may create the body
    std::int32_t pieceIndex = 0;       // in the DebrisSolver's bake lists
    bool bodyCreated = false;
    ZqActor* body = nullptr;           // belongs to the rigid-body solver's scene, never deleted here
    double releaseRotation[3] = {0.0, 0.0, 0.0};  // Euler XYZ of the source matrix at hand-off
    std::int32_t ageFrames = 0;        // whole part of age
    double age = 0.0;                  // frames since the hand-off
    std::int32_t pointCount = 0;
    MPointArray points;                // at release, world space
    std::int32_t polygonCount = 0;
    MIntArray polygonCounts;           // per polygon
    MIntArray polygonConnects;         // per polygon vertex, into points
    std::int32_t sourceId = 0;         // the producing node's number; the body's id
    std::int32_t solverDelay = 0;      // frames to wait before the body is made
    float density = 10.0f;
    float bounciness = 0.5f;
    float dynamicFriction = 0.5f;
    float staticFriction = 0.5f;
    float linearDamping = 0.0f;
    float angularDamping = 0.05f;
    std::int32_t standIn = 0;          // 0 convex hull, anything else a box
    MFloatVector halfExtents;          // of the box body
    MVector segmentEnds[2];            // ends A and B of the piece's segment
    MVector shapeRotation;             // box within the piece, Euler radians
    MVector shapeTranslation;          // box within the piece
    MVector position;                  // world space
    MVector rotation;                  // Euler XYZ, radians
    MVector linearVelocity;
    MVector angularVelocity;
    MMatrix orientation;               // inverse of the piece's rotation matrix
    ZqHullActorModel hull;
};

// The DebrisSolver's records, each allocated on its own so that a record stays where it is
// while the pool grows: the rigid-body solver keeps pointers to records across evaluations.
// The pool owns its records; it can be moved but not copied.
class DebrisPiecePool
{
public:
    DebrisPiecePool() = default;
    ~DebrisPiecePool() { destroy(); }
    DebrisPiecePool(const DebrisPiecePool&) = delete;
    DebrisPiecePool& operator=(const DebrisPiecePool&) = delete;
    DebrisPiecePool(DebrisPiecePool&&) noexcept = default;
    DebrisPiecePool& operator=(DebrisPiecePool&&) noexcept = default;

    std::int32_t count() const { return static_cast<std::int32_t>(records_.size()); }

    // Enlarges the pool to n new records; nothing when it holds n or more.
    void grow(std::int32_t n);
    // Record i, after growing the pool to i + 50 records when i is not below the count. Null
    // for a negative index or a record that could not be allocated.
    DebrisPiece* get(std::int32_t i);
    // clearState on every record.
    void resetAll();
    // Frees every record and the table; the pool is empty afterwards.
    void destroy();

private:
    std::vector<std::unique_ptr<DebrisPiece>> records_;
};
