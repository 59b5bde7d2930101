#pragma once
// Walks the pieces of a DebrisData record: where each piece's run of the concatenated mesh
// lists starts, and whether the record really holds the piece and its whole run. A record that
// does not (a producer's fault, or data from an older build) is read up to its first bad piece.
#include <maya/MStatus.h>

class DebrisData;

struct DebrisRecordCursor {
    unsigned point = 0;   // into points, restPoints, normals
    unsigned polygon = 0; // into polygonVertexCounts, faceTypes
    unsigned connect = 0; // into polygonConnects
    unsigned uv = 0;      // into uValues, vValues
    unsigned uvFace = 0;  // into uvFaceCounts
    unsigned uvId = 0;    // into uvIds

    // The cursor just past piece k, which starts at this cursor; false, leaving `next` alone,
    // when the record's lists do not hold piece k or its whole run.
    bool pieceEnd(const DebrisData& record, unsigned k, DebrisRecordCursor& next) const;
};
