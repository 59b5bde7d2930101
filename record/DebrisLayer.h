#pragma once
// One layer of a DebrisEmit node: its pieces in the order they were added (non-decreasing birth)
// and the mesh builder they are merged into, one output mesh per layer.
#include "foundation/FloatMeshBuilder.h"
#include "record/LayerPiece.h"

struct DebrisFrameRecord;

#include <maya/MFloatVectorArray.h>
#include <maya/MIntArray.h>

#include <memory>
#include <vector>

class DebrisLayer : public FloatMeshBuilder {
public:
    DebrisLayer();

    void clearPieces() { pieces_.clear(); }
    // Takes ownership; pieces are never reordered.
    void appendPiece(std::unique_ptr<LayerPiece> piece) { pieces_.push_back(std::move(piece)); }
    const std::vector<std::unique_ptr<LayerPiece>>& pieces() const { return pieces_; }

    // Moves the points of the pieces born at or before `time` by their id's rotation (XYZ Euler)
    // and position; a piece whose id has no entry is left where it was.
    void placePieces(const MFloatVectorArray& positions, const MFloatVectorArray& rotations, double time);

    // Rebuilds the builder's arrays from the pieces born at or before `time`; with useStates, a
    // piece whose state is -1 is passed over.
    void fillMesh(bool useStates, const MIntArray& states, double time);

    // Appends every piece, whatever its birth, to the record in list order.
    void collectInto(DebrisFrameRecord& record) const;

    MIntArray facePieceIds; // per polygon of the layer mesh: its piece's id

private:
    std::vector<std::unique_ptr<LayerPiece>> pieces_;
};
