#pragma once
// A flat image of every piece of a DebrisEmit state in the order of its block in the record
// file: per-piece lists, then the pieces' packed geometry one piece after another, with
// connects and UV ids local to their piece. Plain data; the block writer fills one from the
// layers and the block reader fills one from the file.
#include <maya/MDoubleArray.h>
#include <maya/MFloatArray.h>
#include <maya/MFloatPointArray.h>
#include <maya/MFloatVectorArray.h>
#include <maya/MIntArray.h>

#include <cstdint>

struct DebrisFrameRecord {
    DebrisFrameRecord();

    std::uint32_t count = 0;
    MFloatVectorArray framePositions;
    MFloatVectorArray frameRotations;
    MIntArray frameStates;
    MIntArray layerIndices;
    MIntArray ids;
    MDoubleArray births;
    MFloatArray values1;
    MFloatArray values2;
    MFloatVectorArray centres;
    MIntArray piecePointCounts;
    MIntArray piecePolygonCounts;
    MIntArray pieceUvCounts;
    MFloatPointArray points;
    MFloatPointArray refPoints;
    MFloatVectorArray pointNormals;
    MIntArray polygonCounts;
    MIntArray polygonGroups;
    MIntArray connects;
    MFloatArray us;
    MFloatArray vs;
    MIntArray uvCounts;
    MIntArray uvIds;
};
