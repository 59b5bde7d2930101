#pragma once

#include "foundation/ScenelessData.h"

#include "foundation/DebrisPiece.h"

#include <maya/MFloatVectorArray.h>
#include <maya/MIntArray.h>
#include <maya/MStatus.h>
#include <maya/MString.h>
#include <maya/MTypeId.h>

#include <cstdint>
#include <iosfwd>
#include <memory>

// The link between the DebrisSolver, the rigid-body solver and DebrisEmit. The DebrisSolver's
// record carries its piece pool and the number of records in use; the rigid-body solver's
// output lists, per pool record, the piece's pose, its index in the DebrisSolver's bake lists
// and whether it is simulated. Nothing goes into scene files.
//
// Every copy shares the same pool, which the DebrisSolver node alone owns. The record holds it
// through a weak handle: a copy left on a connection after the DebrisSolver is gone finds the
// pool expired instead of pointing at freed records.
class DebrisSolverData : public ScenelessData<DebrisSolverData>
{
public:
    static const MTypeId id;
    static const char* const typeName;

    DebrisSolverData() = default;
    // Value copies of the fields; the host's bookkeeping of the data object is not copied.
    DebrisSolverData(const DebrisSolverData& other);
    DebrisSolverData& operator=(const DebrisSolverData& other);

    // Empties the lists, sets pieceCount to 0 and active to false; piecePool stays.
    MStatus clear();

    // Every field; the lists by value, the pool handle shared.
    void copyFrom(const DebrisSolverData& other);

    static void* creator();

    MString name() const override;

    // The pool while its owner lives, else null. Hold the result only for the current
    // evaluation.
    std::shared_ptr<DebrisPiecePool> pool() const { return piecePool.lock(); }

    bool active = false;               // the rigid-body solver skips an inactive record
    std::int32_t pieceCount = 0;       // pool records in use / entries of the lists below
    MFloatVectorArray positions;       // per entry: position, SolverScale undone
    MFloatVectorArray rotations;       // per entry: Euler XYZ, radians
    MIntArray pieceIndices;            // per entry: index in the DebrisSolver's bake lists
    MIntArray simulated;               // per entry: 1 when the piece is ready and has a body
    std::weak_ptr<DebrisPiecePool> piecePool;
};
