#include "foundation/DebrisSolverData.h"

const MTypeId DebrisSolverData::id(0x10738A);
const char* const DebrisSolverData::typeName = "DebrisSolverData";

MStatus DebrisSolverData::clear()
{
    active = false;
    pieceCount = 0;
    positions.clear();
    rotations.clear();
    pieceIndices.clear();
    simulated.clear();
    return MS::kSuccess;
}

void DebrisSolverData::copyFrom(const DebrisSolverData& other)
{
    if (&other == this)
        return;
    active = other.active;
    pieceCount = other.pieceCount;
    positions = other.positions;
    rotations = other.rotations;
    pieceIndices = other.pieceIndices;
    simulated = other.simulated;
    piecePool = other.piecePool;
}
