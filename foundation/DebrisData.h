#pragma once

#include "foundation/ScenelessData.h"

#include <maya/MFloatArray.h>
#include <maya/MFloatVector.h>
#include <maya/MFloatVectorArray.h>
#include <maya/MIntArray.h>
#include <maya/MMatrix.h>
#include <maya/MPointArray.h>
#include <maya/MStatus.h>
#include <maya/MString.h>
#include <maya/MTypeId.h>
#include <maya/MVector.h>
#include <maya/MVectorArray.h>

#include <cstdint>
#include <iosfwd>

// The pieces a breaking node released in one step, on their way to the DebrisSolver: launch
// state, mesh with UVs, particle layout, and the body shape and material the rigid-body solver
// gives a piece it takes over. Per-piece lists have pieceCount entries in append order; mesh
// lists are the pieces' lists one after another, with vertex and UV indices local to their
// piece. Producers clear their staging record at each step, append what they release and
// publish a copy. Nothing goes into scene files.
class DebrisData : public ScenelessData<DebrisData>
{
public:
    static const MTypeId id;
    static const char* const typeName;

    DebrisData();
    // Value copies of the fields, as copy() makes them; the host's bookkeeping of the data
    // object is not copied.
    DebrisData(const DebrisData& other);
    DebrisData& operator=(const DebrisData& other);

    // Appends one piece. `mesh` is the MeshBuilder the producer loaded the piece's geometry into
    // (any type with the builder's fields serves):
    // its first vertexCount vertices and first polygonCount polygons are taken, every UV it
    // holds, and one UV-count entry per entry of its uvCounts. The rigid-body settings
    // (sourceMatrix, sourceId, solverDelay and the six material values) are stored once per
    // record, so the last piece's values hold for every piece.
    template <typename Builder>
    void appendPiece(const MVector& position, const MVector& velocity,
                     const MVector& angularVelocity, float centreU, float centreV,
                     const MVector& spin, const MVector& axis, int kind, int debrisType,
                     int rigidFlag, const Builder& mesh, const MMatrix& sourceMatrix,
                     const MVector& pivot, const MVectorArray& endPositions,
                     const MVectorArray& endVelocities, int sourceId, float density,
                     float bounciness, float dynamicFriction, float staticFriction,
                     float linearDamping, float angularDamping, int standIn,
                     const MFloatVector& halfExtents, const MVector& segmentEndA,
                     const MVector& segmentEndB, const MVector& shapeRotation,
                     const MVector& shapeTranslation, int solverDelay);

    // Empties every list and sets pieceCount to 0. sourceMatrix and the rigid-body settings
    // are the producer's and survive.
    MStatus clear();

    // Every field by value.
    void copyFrom(const DebrisData& other);

    static void* creator();

    MString name() const override;

    std::int32_t pieceCount = 0;
    MFloatArray centreU;               // per piece: centre on the source surface
    MFloatArray centreV;
    MVectorArray spins;                // per piece: Euler step per solver frame, radians
    MVectorArray positions;            // per piece: at release, world space
    MVectorArray velocities;           // per piece: launch velocity
    MVectorArray angularVelocities;    // per piece
    MVectorArray axes;                 // per piece: a direction fixed in the piece
    MVectorArray pivots;               // per piece, world space
    MVectorArray endPositions;         // as many as the pieces' end lists held
    MVectorArray endVelocities;        // parallel to endPositions
    MIntArray pointCounts;             // per piece
    MIntArray polygonCounts;           // per piece
    MPointArray points;                // all vertices at release, world space
    MPointArray restPoints;            // all vertices as built
    MIntArray polygonVertexCounts;     // per polygon
    MIntArray polygonConnects;         // per polygon vertex, local to its piece
    MIntArray faceTypes;               // per polygon: the builder's face value
    MVectorArray normals;              // per vertex
    MIntArray kinds;                   // per piece: 1 one particle, 2 two joined by a spring
    MIntArray debrisTypes;             // per piece: 0 primary, 1 secondary
    MIntArray rigidFlags;              // per piece: 1 handed to the rigid-body solver
    MIntArray uvCounts;                // per piece: number of UVs
    MIntArray uvPolygonCounts;         // per piece: entries it adds to uvFaceCounts
    MFloatArray uValues;               // all UVs
    MFloatArray vValues;
    MIntArray uvFaceCounts;            // per polygon: UVs assigned
    MIntArray uvIds;                   // per polygon vertex, local to its piece

    // Once per record: the last appended piece's values.
    MMatrix sourceMatrix;
    std::int32_t sourceId = 0;
    std::int32_t solverDelay = 0;      // frames a rigid piece waits for the rigid-body solver
    float density = 0.0f;
    float bounciness = 0.0f;
    float dynamicFriction = 0.0f;
    float staticFriction = 0.0f;
    float linearDamping = 0.0f;
    float angularDamping = 0.0f;

    MIntArray standIns;                // per piece: 0 convex hull, anything else a box
    MFloatVectorArray halfExtents;     // per piece: half sizes of the box body
    MVectorArray segmentEnds;          // two per piece: end A, then end B
    MVectorArray shapeRotations;       // per piece: box rotation within the piece, Euler radians
    MVectorArray shapeTranslations;    // per piece: box translation within the piece

private:
    template <typename Builder>
    void appendMesh(const Builder& mesh);
};

template <typename Builder>
void DebrisData::appendMesh(const Builder& mesh)
{
    // A count larger than what the builder holds is capped to it, so a mis-set count cannot
    // read past the builder's lists nor put the concatenated lists out of step with the
    // per-piece counts. Missing per-vertex or per-face extras read as the point itself, a
    // zero normal and face value 0 (the builder's clear leaves `vectors` alone, so its length
    // is not the piece's).
    unsigned int vertexCount = mesh.vertexCount > 0 ? static_cast<unsigned int>(mesh.vertexCount) : 0u;
    if (vertexCount > mesh.points.length())
        vertexCount = mesh.points.length();
    pointCounts.append(static_cast<int>(vertexCount));
    for (unsigned int v = 0; v < vertexCount; ++v) {
        points.append(mesh.points[v]);
        restPoints.append(v < mesh.referencePoints.length() ? mesh.referencePoints[v] : mesh.points[v]);
        normals.append(v < mesh.vectors.length() ? mesh.vectors[v] : MVector());
    }

    unsigned int polygonCount = mesh.polygonCount > 0 ? static_cast<unsigned int>(mesh.polygonCount) : 0u;
    if (polygonCount > mesh.polygonCounts.length())
        polygonCount = mesh.polygonCounts.length();
    // Only whole polygons whose connects the builder holds are taken.
    unsigned int connect = 0;
    unsigned int taken = 0;
    for (; taken < polygonCount; ++taken) {
        const int n = mesh.polygonCounts[taken];
        if (n < 0 || connect + static_cast<unsigned int>(n) > mesh.polygonConnects.length())
            break;
        polygonVertexCounts.append(n);
        faceTypes.append(taken < mesh.faceValues.length() ? mesh.faceValues[taken] : 0);
        for (int c = 0; c < n; ++c)
            polygonConnects.append(mesh.polygonConnects[connect++]);
    }
    polygonCounts.append(static_cast<int>(taken));

    const unsigned int uvCount = mesh.uValues.length() < mesh.vValues.length() ? mesh.uValues.length()
                                                                               : mesh.vValues.length();
    uvCounts.append(static_cast<int>(uvCount));
    for (unsigned int k = 0; k < uvCount; ++k) {
        uValues.append(mesh.uValues[k]);
        vValues.append(mesh.vValues[k]);
    }

    unsigned int uvId = 0;
    unsigned int uvPolygons = 0;
    for (; uvPolygons < mesh.uvCounts.length(); ++uvPolygons) {
        const int n = mesh.uvCounts[uvPolygons];
        if (n < 0 || uvId + static_cast<unsigned int>(n) > mesh.uvIds.length())
            break;
        uvFaceCounts.append(n);
        for (int c = 0; c < n; ++c)
            uvIds.append(mesh.uvIds[uvId++]);
    }
    uvPolygonCounts.append(static_cast<int>(uvPolygons));
}

template <typename Builder>
void DebrisData::appendPiece(const MVector& position, const MVector& velocity,
                             const MVector& angularVelocity, float pieceCentreU, float pieceCentreV,
                             const MVector& spin, const MVector& axis, int kind, int debrisType,
                             int rigidFlag, const Builder& mesh, const MMatrix& matrix,
                             const MVector& pivot, const MVectorArray& ends,
                             const MVectorArray& endSpeeds, int id, float pieceDensity,
                             float pieceBounciness, float pieceDynamicFriction,
                             float pieceStaticFriction, float pieceLinearDamping,
                             float pieceAngularDamping, int standIn,
                             const MFloatVector& pieceHalfExtents, const MVector& segmentEndA,
                             const MVector& segmentEndB, const MVector& shapeRotation,
                             const MVector& shapeTranslation, int delay)
{
    positions.append(position);
    velocities.append(velocity);
    angularVelocities.append(angularVelocity);
    centreU.append(pieceCentreU);
    centreV.append(pieceCentreV);
    spins.append(spin);
    axes.append(axis);
    kinds.append(kind);
    debrisTypes.append(debrisType);
    rigidFlags.append(rigidFlag);
    appendMesh(mesh);
    sourceMatrix = matrix;
    pivots.append(pivot);
    // endVelocities stays parallel to endPositions: an end without a velocity gets a zero one.
    for (unsigned int k = 0; k < ends.length(); ++k) {
        endPositions.append(ends[k]);
        endVelocities.append(k < endSpeeds.length() ? endSpeeds[k] : MVector());
    }
    sourceId = id;
    density = pieceDensity;
    bounciness = pieceBounciness;
    dynamicFriction = pieceDynamicFriction;
    staticFriction = pieceStaticFriction;
    linearDamping = pieceLinearDamping;
    angularDamping = pieceAngularDamping;
    standIns.append(standIn);
    halfExtents.append(pieceHalfExtents);
    segmentEnds.append(segmentEndA);
    segmentEnds.append(segmentEndB);
    shapeRotations.append(shapeRotation);
    shapeTranslations.append(shapeTranslation);
    solverDelay = delay;
    ++pieceCount;
}
