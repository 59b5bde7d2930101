/*
 * Manages the life of a debris record outside of appending: growth steps for its lists, emptying
 * between steps, copying and creation for Maya. Copy construction and assignment both go through
 * copyFrom, which alone decides what a copy holds. The fields are written out by hand, so a new
 * one has to be added to copyFrom, and a new list to clear as well; otherwise copies lack it, or
 * old entries stay in front and entry i no longer belongs to piece i.
 */
#include "foundation/DebrisData.h"

#include <new>

const MTypeId DebrisData::id(0x107380);
const char* const DebrisData::typeName = "DebrisData";

DebrisData::DebrisData()
{
    // The steps follow how fast a list fills: 50 for entries per piece or per end, 100 per
    // polygon, 200 per vertex, UV or polygon corner. They only set how much room is added when
    // appending outgrows the storage; the lists still start with length 0.
    centreU.setSizeIncrement(50);
    centreV.setSizeIncrement(50);
    spins.setSizeIncrement(50);
    positions.setSizeIncrement(50);
    velocities.setSizeIncrement(50);
    angularVelocities.setSizeIncrement(50);
    axes.setSizeIncrement(50);
    pivots.setSizeIncrement(50);
    endPositions.setSizeIncrement(50);
    endVelocities.setSizeIncrement(50);
    points.setSizeIncrement(200);
    restPoints.setSizeIncrement(200);
    polygonVertexCounts.setSizeIncrement(100);
    polygonConnects.setSizeIncrement(200);
    faceTypes.setSizeIncrement(100);
    normals.setSizeIncrement(200);
    kinds.setSizeIncrement(50);
    debrisTypes.setSizeIncrement(50);
    rigidFlags.setSizeIncrement(50);
    uvCounts.setSizeIncrement(50);
    uvPolygonCounts.setSizeIncrement(50);
    uValues.setSizeIncrement(200);
    vValues.setSizeIncrement(200);
    uvFaceCounts.setSizeIncrement(100);
    uvIds.setSizeIncrement(200);
    standIns.setSizeIncrement(50);
    halfExtents.setSizeIncrement(50);
    segmentEnds.setSizeIncrement(50);
    shapeRotations.setSizeIncrement(50);
    shapeTranslations.setSizeIncrement(50);
}

// Delegating to the default constructor sets the growth steps before the contents arrive.
DebrisData::DebrisData(const DebrisData& other) : DebrisData()
{
    copyFrom(other);
}

DebrisData& DebrisData::operator=(const DebrisData& other)
{
    copyFrom(other);
    return *this;
}

MStatus DebrisData::clear()
{
    // The count and the lists must be reset together: appendPiece adds at the end of the lists and
    // raises the count by one, so the next piece is number 0 only if both start from nothing.
    pieceCount = 0;
    centreU.clear();
    centreV.clear();
    spins.clear();
    positions.clear();
    velocities.clear();
    angularVelocities.clear();
    axes.clear();
    pivots.clear();
    endPositions.clear();
    endVelocities.clear();
    pointCounts.clear();
    polygonCounts.clear();
    points.clear();
    restPoints.clear();
    polygonVertexCounts.clear();
    polygonConnects.clear();
    faceTypes.clear();
    normals.clear();
    kinds.clear();
    debrisTypes.clear();
    rigidFlags.clear();
    uvCounts.clear();
    uvPolygonCounts.clear();
    uValues.clear();
    vValues.clear();
    uvFaceCounts.clear();
    uvIds.clear();
    standIns.clear();
    halfExtents.clear();
    segmentEnds.clear();
    shapeRotations.clear();
    shapeTranslations.clear();
    return MS::kSuccess;
}

void DebrisData::copyFrom(const DebrisData& other)
{
    if (&other == this)
        return;
    pieceCount = other.pieceCount;
    centreU = other.centreU;
    centreV = other.centreV;
    spins = other.spins;
    positions = other.positions;
    velocities = other.velocities;
    angularVelocities = other.angularVelocities;
    axes = other.axes;
    pivots = other.pivots;
    endPositions = other.endPositions;
    endVelocities = other.endVelocities;
    pointCounts = other.pointCounts;
    polygonCounts = other.polygonCounts;
    points = other.points;
    restPoints = other.restPoints;
    polygonVertexCounts = other.polygonVertexCounts;
    polygonConnects = other.polygonConnects;
    faceTypes = other.faceTypes;
    normals = other.normals;
    kinds = other.kinds;
    debrisTypes = other.debrisTypes;
    rigidFlags = other.rigidFlags;
    uvCounts = other.uvCounts;
    uvPolygonCounts = other.uvPolygonCounts;
    uValues = other.uValues;
    vValues = other.vValues;
    uvFaceCounts = other.uvFaceCounts;
    uvIds = other.uvIds;
    // From here to angularDamping the values are single ones that clear leaves alone, so even a
    // copy of a just emptied record carries the settings of the last piece appended.
    sourceMatrix = other.sourceMatrix;
    sourceId = other.sourceId;
    solverDelay = other.solverDelay;
    density = other.density;
    bounciness = other.bounciness;
    dynamicFriction = other.dynamicFriction;
    staticFriction = other.staticFriction;
    linearDamping = other.linearDamping;
    angularDamping = other.angularDamping;
    standIns = other.standIns;
    halfExtents = other.halfExtents;
    segmentEnds = other.segmentEnds;
    shapeRotations = other.shapeRotations;
    shapeTranslations = other.shapeTranslations;
}

void* DebrisData::creator()
{
    // If the object itself cannot be allocated, the caller gets null instead of an exception.
    return new (std::nothrow) DebrisData();
}

MString DebrisData::name() const
{
    return "DebrisData";
}
