/*
 * Prepares, empties and copies the set of Maya arrays that carries debris and slab geometry
 * between nodes. Construction only tunes how the arrays grow; the copy constructor and the
 * assignment both go through copyFrom. The field lists in clear and copyFrom are written out by
 * hand, so a new field has to be added to both, or it keeps stale data after a clear or gets lost
 * in a copy.
 */
#include "foundation/BakeData.h"

#include <maya/MArgList.h>

#include <new>

const MTypeId BakeData::id(0x107383);
const char* const BakeData::typeName = "BakeData";

// The increments set how far an array's storage is extended when it runs out, not its length, so
// every list still starts empty. They affect the number of reallocations, never the contents.
BakeData::BakeData()
{
    // Per-piece motion lists take one entry per piece every frame a piece is released; the
    // other lists grow with the meshes.
    positions.setSizeIncrement(200);
    rotations.setSizeIncrement(200);
    eventCounts.setSizeIncrement(200);
    debrisTypes.setSizeIncrement(50);
    pieceIds.setSizeIncrement(50);
    birthTimes.setSizeIncrement(50);
    pointCounts.setSizeIncrement(50);
    polygonCounts.setSizeIncrement(50);
    uvCounts.setSizeIncrement(50);
    centreU.setSizeIncrement(50);
    centreV.setSizeIncrement(50);
    pivots.setSizeIncrement(50);
    points.setSizeIncrement(100);
    restPoints.setSizeIncrement(100);
    polygonVertexCounts.setSizeIncrement(100);
    polygonConnects.setSizeIncrement(100);
    faceTypes.setSizeIncrement(100);
    normals.setSizeIncrement(100);
    uValues.setSizeIncrement(100);
    vValues.setSizeIncrement(100);
    uvFaceCounts.setSizeIncrement(100);
    uvIds.setSizeIncrement(100);
    slabFaceIds.setSizeIncrement(100);
    slabFaceVisible.setSizeIncrement(100);
    slabFaceTypes.setSizeIncrement(100);
    slabPoints.setSizeIncrement(100);
    slabNormals.setSizeIncrement(100);
}

MStatus BakeData::clear()
{
    // Goes to 0 together with the per-piece lists, since a loop up to a stale count would index
    // empty arrays.
    pieceCount = 0;
    positions.clear();
    rotations.clear();
    eventCounts.clear();
    debrisTypes.clear();
    pieceIds.clear();
    birthTimes.clear();
    pointCounts.clear();
    polygonCounts.clear();
    uvCounts.clear();
    centreU.clear();
    centreV.clear();
    pivots.clear();
    points.clear();
    restPoints.clear();
    polygonVertexCounts.clear();
    polygonConnects.clear();
    faceTypes.clear();
    normals.clear();
    uValues.clear();
    vValues.clear();
    uvFaceCounts.clear();
    uvIds.clear();

    hasSlabMesh = false;
    slabFaceIds.clear();
    slabFaceVisible.clear();
    slabFaceTypes.clear();
    slabPoints.clear();
    slabNormals.clear();
    return MS::kSuccess;
}

void BakeData::copyFrom(const BakeData& other)
{
    if (&other == this)
        return;
    // These settings survive a clear of the target, so a copy has to overwrite them explicitly.
    profilePointCount = other.profilePointCount;
    pathSampleCount = other.pathSampleCount;
    damageSwitches[0] = other.damageSwitches[0];
    damageSwitches[1] = other.damageSwitches[1];

    pieceCount = other.pieceCount;
    positions = other.positions;
    rotations = other.rotations;
    eventCounts = other.eventCounts;
    debrisTypes = other.debrisTypes;
    pieceIds = other.pieceIds;
    birthTimes = other.birthTimes;
    pointCounts = other.pointCounts;
    polygonCounts = other.polygonCounts;
    uvCounts = other.uvCounts;
    centreU = other.centreU;
    centreV = other.centreV;
    pivots = other.pivots;
    points = other.points;
    restPoints = other.restPoints;
    polygonVertexCounts = other.polygonVertexCounts;
    polygonConnects = other.polygonConnects;
    faceTypes = other.faceTypes;
    normals = other.normals;
    uValues = other.uValues;
    vValues = other.vValues;
    uvFaceCounts = other.uvFaceCounts;
    uvIds = other.uvIds;

    hasSlabMesh = other.hasSlabMesh;
    slabFaceIds = other.slabFaceIds;
    slabFaceVisible = other.slabFaceVisible;
    slabFaceTypes = other.slabFaceTypes;
    slabPoints = other.slabPoints;
    slabNormals = other.slabNormals;
}

// Running the default constructor first gives the copy its growth increments and a freshly built
// base; only then are the fields taken over.
BakeData::BakeData(const BakeData& other) : BakeData()
{
    copyFrom(other);
}

BakeData& BakeData::operator=(const BakeData& other)
{
    copyFrom(other);
    return *this;
}

void* BakeData::creator()
{
    // Yields null when the object's memory cannot be had, instead of throwing into the host.
    return new (std::nothrow) BakeData();
}

MStatus BakeData::readASCII(const MArgList& args, unsigned&)
{
    return args.length() > 0 ? MS::kSuccess : MS::kFailure;
}

MString BakeData::name() const
{
    // Same text as typeName but a separate literal, so a rename has to change both.
    return "BakeData";
}
