#pragma once
// One record of the segmented sweep mesh. Record 0 is the whole sweep: every point the ring and
// crack-line builders make, and the one UV list that every face indexes. Records 1 and up are the
// segments, each a run of consecutive rings with its own faces, its vertices given as indices into
// record 0's points.
#include <maya/MFloatArray.h>
#include <maya/MIntArray.h>
#include <maya/MPointArray.h>
#include <maya/MVector.h>

class SweepSegment {
public:
    SweepSegment();

    bool broken = false;     // left the sweep as debris; stays so until the next reset
    MVector centreParam;     // surface (u, v) of the segment's middle
    int vertexCount = 0;     // entries of vertexList
    MPointArray points;      // record 0: the sweep's points; a segment: current points by vertexList, as last gathered
    MPointArray restPoints;  // the same at the reset
    MPointArray currentPoints;
    int faceCount = 0;
    MIntArray polygonCounts;
    MIntArray polygonConnects; // positions in vertexList
    MFloatArray u;             // record 0 only: the sweep's UV list
    MFloatArray v;
    MIntArray uvCounts;        // per face, equal to its vertex count
    MIntArray uvIds;           // indices into record 0's UV list
    MIntArray vertexList;      // indices into record 0's points
    MIntArray rings;           // ascending, consecutive ring indices
    MIntArray faceIds;         // per face: running number over all segments as they were built
    MIntArray faceFlags;       // per face: 1 shown from outside, 0 a cap on a closed cut
    MIntArray faceTypes;       // per face: 0 skin, 2 cap on a cut, 3 end cap
    int bottomCapFirstFace = 0;
    int bottomCapFaceCount = 0;
    int topCapFirstFace = 0;
    int topCapFaceCount = 0;
    int bottomCentreSlot = 0;  // closed profiles: vertexList position of the bottom end's centre
};
