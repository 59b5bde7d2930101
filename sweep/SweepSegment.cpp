/*
 * Sets growth steps for a sweep record's arrays, which start empty, so that appending entry by
 * entry seldom reallocates.
 */
#include "sweep/SweepSegment.h"

SweepSegment::SweepSegment()
{
    points.setSizeIncrement(50);
    restPoints.setSizeIncrement(50);
    currentPoints.setSizeIncrement(50);
    // One entry per face, against several per face in polygonConnects, hence the smaller step.
    polygonCounts.setSizeIncrement(20);
    polygonConnects.setSizeIncrement(50);
    u.setSizeIncrement(20);
    v.setSizeIncrement(20);
    uvCounts.setSizeIncrement(20);
    uvIds.setSizeIncrement(50);
    vertexList.setSizeIncrement(50);
    faceIds.setSizeIncrement(20);
    faceFlags.setSizeIncrement(20);
    faceTypes.setSizeIncrement(20);
}
