/*
 * Empties, copies and creates the record that links the solvers. The pool handle is treated apart
 * from the lists: clear leaves it in place, so a record can be refilled without being tied to its
 * pool again, while copyFrom replaces it with the other record's.
 */
#include "foundation/DebrisSolverData.h"

#include <new>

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
    // Copying a weak handle adds no owner, so copies never prolong the pool's life.
    piecePool = other.piecePool;
}

DebrisSolverData::DebrisSolverData(const DebrisSolverData& other) : DebrisSolverData()
{
    copyFrom(other);
}

DebrisSolverData& DebrisSolverData::operator=(const DebrisSolverData& other)
{
    copyFrom(other);
    return *this;
}

void* DebrisSolverData::creator()
{
    return new (std::nothrow) DebrisSolverData();
}

MString DebrisSolverData::name() const
{
    return "DebrisSolverData";
}
