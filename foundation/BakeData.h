#pragma once

#include "foundation/ScenelessData.h"

#include <maya/MArgList.h>
#include <maya/MDoubleArray.h>
#include <maya/MFloatArray.h>
#include <maya/MFloatVectorArray.h>
#include <maya/MIntArray.h>
#include <maya/MPointArray.h>
#include <maya/MStatus.h>
#include <maya/MString.h>
#include <maya/MTypeId.h>
#include <maya/MVectorArray.h>

#include <cstdint>
#include <iosfwd>

// Debris geometry on its way from the effect nodes to the nodes that show, record and play it.
// Two independent sections share the object:
//  - the debris section (pieceCount .. uvIds): one entry per released piece, filled by the
//    DebrisSolver and read by DebrisEmit. Mesh lists are the pieces' lists one after another,
//    with vertex and UV indices counting from 0 within their own piece;
//  - the slab-mesh section (hasSlabMesh .. slabNormals): per-polygon and per-point lists of a
//    Slab's or Sweep's output mesh, read by the damage nodes.
// Engines keep one by value as a staging record and publish copies; nothing goes into scene
// files, since the nodes compute it again after a load.
class BakeData : public ScenelessData<BakeData>
{
public:
    static const MTypeId id;
    static const char* const typeName;

    BakeData();
    // Value copies of the fields; the host's bookkeeping of the data object is not copied.
    BakeData(const BakeData& other);
    BakeData& operator=(const BakeData& other);

    // Empties every list, sets pieceCount to 0 and hasSlabMesh to false. damageSwitches,
    // profilePointCount and pathSampleCount are settings of the producer and survive.
    MStatus clear();

    // Every field by value: the target shares nothing with `other` afterwards.
    void copyFrom(const BakeData& other);

    static void* creator();

    // Nothing is read from or written to scene files. readASCII fails on an empty argument
    // list and otherwise succeeds without reading.
    MStatus readASCII(const MArgList& args, unsigned& lastParsedElement) override;

    MString name() const override;

    // Read by the damage nodes as two one-byte switches; no producer sets them.
    std::uint8_t damageSwitches[2] = {0, 0};
    // Sweep node only: distinct points of its profile curve and samples along its path.
    std::int32_t profilePointCount = 0;
    std::int32_t pathSampleCount = 0;

    // Debris section.
    std::int32_t pieceCount = 0;
    MFloatVectorArray positions;   // per piece, world space
    MFloatVectorArray rotations;   // per piece, Euler XYZ, radians
    MIntArray eventCounts;         // per piece: particle events handled since release
    MIntArray debrisTypes;         // per piece: 0 primary, 1 secondary
    MIntArray pieceIds;            // per piece: running number since the start frame
    MDoubleArray birthTimes;       // per piece: read time minus the solver's start time
    MIntArray pointCounts;         // per piece
    MIntArray polygonCounts;       // per piece
    MIntArray uvCounts;            // per piece
    MFloatArray centreU;           // per piece: centre on the source surface
    MFloatArray centreV;
    MFloatVectorArray pivots;      // per piece, world space
    MPointArray points;            // all vertices, current
    MPointArray restPoints;        // all vertices, as built
    MIntArray polygonVertexCounts; // per polygon
    MIntArray polygonConnects;     // per polygon vertex, local to its piece
    MIntArray faceTypes;           // per polygon: 0 upper cap, 1 lower cap, 2 inner side, 3 border side
    MVectorArray normals;          // per vertex
    MFloatArray uValues;           // all UVs
    MFloatArray vValues;
    MIntArray uvFaceCounts;        // per polygon
    MIntArray uvIds;               // per polygon vertex, local to its piece

    // Slab-mesh section; the damage nodes read it only when hasSlabMesh is set.
    bool hasSlabMesh = false;
    MIntArray slabFaceIds;         // per polygon
    MIntArray slabFaceVisible;     // per polygon: 1 shown, 0 hidden by a joined neighbour
    MIntArray slabFaceTypes;       // per polygon
    MPointArray slabPoints;        // per point
    MVectorArray slabNormals;      // per point
};
