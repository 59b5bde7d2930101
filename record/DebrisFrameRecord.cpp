#include "record/DebrisFrameRecord.h"

DebrisFrameRecord::DebrisFrameRecord()
{
    framePositions.setSizeIncrement(200);
    frameRotations.setSizeIncrement(200);
    frameStates.setSizeIncrement(200);
    for (MIntArray* a : {&layerIndices, &ids, &piecePointCounts, &piecePolygonCounts, &pieceUvCounts})
        a->setSizeIncrement(50);
    births.setSizeIncrement(50);
    values1.setSizeIncrement(50);
    values2.setSizeIncrement(50);
    centres.setSizeIncrement(50);
    points.setSizeIncrement(100);
    refPoints.setSizeIncrement(100);
    pointNormals.setSizeIncrement(100);
    for (MIntArray* a : {&polygonCounts, &polygonGroups, &connects, &uvCounts, &uvIds})
        a->setSizeIncrement(100);
    us.setSizeIncrement(100);
    vs.setSizeIncrement(100);
}
