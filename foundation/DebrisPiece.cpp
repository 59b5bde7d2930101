/*
 * Takes one piece out of a debris record, ages it until its delay is over and turns its mesh into
 * a hull model, and keeps such pieces in a growing pool. A record goes through clearState, handOff
 * and then advance once per evaluation until ready is 1; buildHullModel reads the mesh lists that
 * handOff filled. The ready flag is the gate between the stages: advance writes only while it is
 * 0, and only clearState lowers it again. The pool hands out plain pointers that stay good while
 * it grows, but not after destroy.
 */
#include "foundation/DebrisPiece.h"

#include "foundation/DebrisData.h"
#include "foundation/EulerXYZ.h"

#include <maya/MFnMesh.h>
#include <maya/MFnMeshData.h>
#include <maya/MItMeshPolygon.h>
#include <maya/MObject.h>
#include <maya/MPoint.h>
#include <maya/MSpace.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>


DebrisPiece::DebrisPiece()
{
    points.setSizeIncrement(20);
    polygonCounts.setSizeIncrement(20);
    polygonConnects.setSizeIncrement(50);
}

// Needed before a record is reused: handOff only ever raises ready and does not touch the age, so
// a leftover ready of 1 would make advance return at once, and a leftover age would shorten the
// delay.
void DebrisPiece::clearState()
{
    ready = 0;
    ageFrames = 0;
    age = 0.0;
    bodyCreated = false;
}

// The caller supplies the offsets by adding up the counts of the pieces before this one. If pieces
// 0 and 1 have 8 and 12 points, piece 2 is handed off with firstPoint 20.
MStatus DebrisPiece::handOff(const DebrisData& record, unsigned int piece, unsigned int firstPoint,
                             unsigned int firstPolygon, unsigned int firstConnect, int index)
{
    // Everything is checked before anything is written, so a refused piece leaves the record
    // as it was.
    if (piece >= record.positions.length() || piece >= record.velocities.length() ||
        piece >= record.spins.length() || piece >= record.standIns.length() ||
        piece >= record.halfExtents.length() || piece >= record.shapeRotations.length() ||
        piece >= record.shapeTranslations.length() || 2 * piece + 1 >= record.segmentEnds.length() ||
        piece >= record.pointCounts.length() || piece >= record.polygonCounts.length())
        return MS::kFailure;
    const int vertexCount = record.pointCounts[piece];
    const int faceCount = record.polygonCounts[piece];
    if (vertexCount < 0 || faceCount < 0 ||
        firstPoint + static_cast<unsigned int>(vertexCount) > record.points.length() ||
        firstPolygon + static_cast<unsigned int>(faceCount) > record.polygonVertexCounts.length())
        return MS::kFailure;
    // The record keeps no corner total per piece, so it is summed from the polygons: six quads
    // give 24. A negative count is refused before the cast, which would turn it into a huge
    // unsigned number.
    unsigned int connectCount = 0;
    for (int f = 0; f < faceCount; ++f) {
        const int n = record.polygonVertexCounts[firstPolygon + static_cast<unsigned int>(f)];
        if (n < 0)
            return MS::kFailure;
        connectCount += static_cast<unsigned int>(n);
    }
    if (firstConnect + connectCount > record.polygonConnects.length())
        return MS::kFailure;

    position = record.positions[piece];
    linearVelocity = record.velocities[piece];
    // The starting value is the record's spin, an Euler step per solver frame, and not its
    // angularVelocities entry; advance later replaces it with the value the caller passes.
    angularVelocity = record.spins[piece];
    sourceId = record.sourceId;
    solverDelay = record.solverDelay;
    density = record.density;
    bounciness = record.bounciness;
    dynamicFriction = record.dynamicFriction;
    staticFriction = record.staticFriction;
    linearDamping = record.linearDamping;
    angularDamping = record.angularDamping;
    standIn = record.standIns[piece];
    halfExtents = record.halfExtents[piece];
    // Two entries belong to each piece, so piece 3 reads entries 6 and 7.
    segmentEnds[0] = record.segmentEnds[2 * piece];
    segmentEnds[1] = record.segmentEnds[2 * piece + 1];
    shapeRotation = record.shapeRotations[piece];
    shapeTranslation = record.shapeTranslations[piece];

    // The rigid-body solver takes orientation as a pure rotation, as ageing writes it: the
    // source matrix's scale and translation stay out of it.
    eulerXYZ(record.sourceMatrix, releaseRotation);
    orientation = rotateMatrixXYZ(MVector(releaseRotation[0], releaseRotation[1], releaseRotation[2])).transpose();

    points.clear();
    polygonCounts.clear();
    polygonConnects.clear();
    pointCount = vertexCount;
    for (int v = 0; v < vertexCount; ++v)
        points.append(record.points[firstPoint + static_cast<unsigned int>(v)]);
    polygonCount = faceCount;
    for (int f = 0; f < faceCount; ++f)
        polygonCounts.append(record.polygonVertexCounts[firstPolygon + static_cast<unsigned int>(f)]);
    for (unsigned int c = 0; c < connectCount; ++c)
        polygonConnects.append(record.polygonConnects[firstConnect + c]);

    pieceIndex = index;
    // Without a delay the piece must be released here, because advance would need the age to reach
    // a whole frame first.
    if (solverDelay == 0)
        ready = 1;
    return MS::kSuccess;
}

void DebrisPiece::advance(double frameStep, const MVector& currentPosition,
                          const MVector& currentRotation, const MVector& currentVelocity,
                          const MVector& currentAngularVelocity)
{
    if (ready > 0)
        return;
    age += frameStep;
    // Steps may be fractions of a frame: after five steps of 0.5 the age is 2.5 and ageFrames is
    // 2.
    ageFrames = static_cast<std::int32_t>(std::trunc(age));
    position = currentPosition;
    rotation = currentRotation;
    linearVelocity = currentVelocity;
    angularVelocity = currentAngularVelocity;
    // A rotation matrix's inverse is its transpose.
    orientation = rotateMatrixXYZ(rotation).transpose();
    // The comparison is strict. With a delay of 2 and steps of 1, the first two calls leave the
    // record waiting and the third, at 3 frames, makes it ready. The pose was stored just above,
    // so a record turning ready holds the pose of that same call.
    if (solverDelay < ageFrames)
        ready = 1;
}

// Scaling moves the points but not their numbering, so the triangle indices found on the unscaled
// mesh also fit the scaled hull points. On failure the copied points and polygons stay in the
// hull, so valid or the returned status has to be checked before using them.
MStatus DebrisPiece::buildHullModel(double scale)
{
    hull.valid = true;
    hull.polygonCounts.clear();
    hull.polygonConnects.clear();
    hull.points.clear();
    hull.triangleIndices.clear();
    hull.triangleCount = 0;
    for (unsigned i = 0; i < polygonCounts.length(); ++i)
        hull.polygonCounts.append(polygonCounts[i]);
    for (unsigned i = 0; i < polygonConnects.length(); ++i)
        hull.polygonConnects.append(polygonConnects[i]);

    // The record's counts may claim more than its lists hold; trust the lists.
    const unsigned vertexCount =
        pointCount < 0 ? 0u : std::min(static_cast<unsigned>(pointCount), points.length());
    for (unsigned i = 0; i < vertexCount; ++i) {
        const MPoint& p = points[i];
        hull.points.append(Zq::ZqPoint<float>(static_cast<float>(p.x * scale), static_cast<float>(p.y * scale),
                                              static_cast<float>(p.z * scale), 1.0f));
    }

    // The mesh is created inside a mesh data object, so the triangulation adds no node to the
    // scene.
    MStatus status;
    MFnMeshData meshData;
    MObject owner = meshData.create(&status);
    MObject mesh;
    if (status) {
        MPointArray meshPoints;
        for (unsigned i = 0; i < vertexCount; ++i)
            meshPoints.append(points[i]);
        const int faces = std::max(0, std::min(polygonCount, static_cast<int>(polygonCounts.length())));
        MFnMesh fn;
        mesh = fn.create(static_cast<int>(vertexCount), faces, meshPoints, polygonCounts, polygonConnects, owner,
                         &status);
    }
    if (status) {
        MIntArray triangles;
        MIntArray vertices;
        MPointArray trianglePoints;
        for (MItMeshPolygon it(mesh); !it.isDone(); it.next()) {
            int n = 0;
            it.numTriangles(n);
            if (n <= 0)
                continue;
            // A single triangle is its own triangulation, so its vertices are taken directly. A
            // quad split in two yields 6 indices. All of them number vertices of the whole mesh,
            // not corners of the polygon.
            if (n == 1)
                it.getVertices(vertices);
            else
                it.getTriangles(trianglePoints, vertices, MSpace::kObject);
            const unsigned take = std::min(3u * static_cast<unsigned>(n), vertices.length());
            for (unsigned k = 0; k < take; ++k)
                triangles.append(vertices[k]);
        }
        // Whole triangles only: 36 indices give 12, and one or two left over would be dropped.
        hull.triangleCount = static_cast<std::int32_t>(triangles.length() / 3);
        for (unsigned k = 0; k < 3u * static_cast<unsigned>(hull.triangleCount); ++k)
            hull.triangleIndices.append(triangles[k]);
    }
    if (!status || hull.triangleCount == 0) {
        hull.valid = false;
        return MS::kFailure;
    }
    return MS::kSuccess;
}

void DebrisPiecePool::grow(std::int32_t n)
{
    if (n <= count())
        return;
    // With the room reserved first, emplace_back cannot reallocate and throw while the new piece
    // has no owner yet. A failed allocation is stored as a null entry that still counts, and later
    // growth does not retry it.
    records_.reserve(static_cast<std::size_t>(n));
    while (count() < n)
        records_.emplace_back(new (std::nothrow) DebrisPiece());
}

DebrisPiece* DebrisPiecePool::get(std::int32_t i)
{
    // The upper limit keeps i + 50 below from overflowing.
    if (i < 0 || i > std::numeric_limits<std::int32_t>::max() - 50)
        return nullptr;
    // Growing ahead spares a resize per piece: index 0 on an empty pool makes 50 records, and
    // index 50 then makes it 100.
    if (i >= count())
        grow(i + 50);
    return records_[static_cast<std::size_t>(i)].get();
}

void DebrisPiecePool::resetAll()
{
    // The records stay allocated, so pointers to them remain valid across a reset.
    for (auto& record : records_)
        if (record)
            record->clearState();
}

void DebrisPiecePool::destroy()
{
    records_.clear();
    records_.shrink_to_fit();
}
