/*
 * Sets up a new piece's arrays to grow in larger steps, since the meshers append to many of them
 * one element at a time.
 */
#include "slab/RockPiece.h"

RockPiece::RockPiece()
{
    // The increment changes only how often storage is reallocated, not the length, so the arrays
    // still start empty. The spring, topoBefore, topoAfter and topoHeight arrays are left at the
    // library's own step.
    const unsigned growth = 50;
    points.setSizeIncrement(growth);
    currentPoints.setSizeIncrement(growth);
    normals.setSizeIncrement(growth);
    currentNormals.setSizeIncrement(growth);
    polygonCounts.setSizeIncrement(growth);
    polygonConnects.setSizeIncrement(growth);
    uArray.setSizeIncrement(growth);
    vArray.setSizeIncrement(growth);
    uvCounts.setSizeIncrement(growth);
    uvIds.setSizeIncrement(growth);
    uvRadials.setSizeIncrement(growth);
    faceIds.setSizeIncrement(growth);
    faceCapFlags.setSizeIncrement(growth);
    faceTypes.setSizeIncrement(growth);
    topoMask.setSizeIncrement(growth);
    vertexTable.setSizeIncrement(growth);
    surfaceCoords.setSizeIncrement(growth);
    outlineU.setSizeIncrement(growth);
    outlineV.setSizeIncrement(growth);
    outlineVertexPoints.setSizeIncrement(growth);
    outlineKeys.setSizeIncrement(growth);
    outlineNeighbours.setSizeIncrement(growth);
    outlineGridIds.setSizeIncrement(growth);
    sharedKeys.setSizeIncrement(growth);
    sidePoints.setSizeIncrement(growth);
    sideKeys.setSizeIncrement(growth);
}
