#pragma once
// The GlueSolver's engine: keeps rigid pieces glued to a deforming target surface until they
// snap off. At reset each piece is attached to the target point nearest its start position; at
// every update a glued piece moves and turns with the surface frame at that point and is tested
// against its snap condition. A piece that snaps is released onto two new particles joined by a
// spring, with a speed and direction taken from the surface's motion and jittered by the piece's
// random factors; from then on it follows its two particles.
//
// The node hands the engine the surfaces (source, target and pressure in the Effect's model
// slots), their transforms (source in `transform`, target in `transform2`), the table of the
// pieces' RigidBodyData copies and the seed, and reads back per piece a rotation, a translation
// and the release velocities.
#include "foundation/BitArray.h"
#include "foundation/Effect.h"
#include "foundation/RandomStream.h"

#include <maya/MDoubleArray.h>
#include <maya/MIntArray.h>
#include <maya/MPoint.h>
#include <maya/MPointArray.h>
#include <maya/MTime.h>
#include <maya/MVector.h>
#include <maya/MVectorArray.h>

#include <cstdint>
#include <memory>
#include <vector>

class ZqParticle;
class ZqRigidBodyData;

class ZqGlue : public Effect {
public:
    using PieceTable = std::vector<std::unique_ptr<ZqRigidBodyData>>;

    // The engine emits and follows through `binding`, which belongs to the node and outlives
    // the engine.
    explicit ZqGlue(ZqParticle* binding);
    ~ZqGlue() override;

    // Attaches every piece with valid data to the target surface and restarts particle numbering.
    MStatus reset() override;
    // One evaluation of every piece.
    MStatus update(MTime time) override;

    MStatus followSurface(int i);
    // Whether the diagonals of a small parameter square around the piece's attachment point
    // differ between the source and the compared surface by more than threshold.
    bool stretchExceeds(int i, double threshold);
    void releasePiece(int i, MPoint position, MVector velocity);
    // Fails, changing nothing, while the piece's particles are not in the particle shape yet.
    MStatus followParticles(int i);

    double currentTimeValue = 0.0;
    std::int16_t seed = 7;
    double releaseSpeed = 0.0;
    std::uint32_t pieceCount = 0;
    const PieceTable* pieceTable = nullptr;
    double framesPerSecond = 24.0;
    std::int32_t nextParticle = 0;
    MPointArray lastPoints;
    std::unique_ptr<BitArray> glued;
    MIntArray ages;
    MIntArray firstParticles;
    MVectorArray rotations;
    MVectorArray translations;
    MVectorArray offsets;
    MVectorArray anchors;
    MVectorArray referenceTangentsU;
    MVectorArray referenceTangentsV;
    MVectorArray axes;
    MVectorArray previousRotations;
    MVectorArray angularVelocities;
    MVectorArray linearVelocities;
    MDoubleArray us;
    MDoubleArray vs;
    MVectorArray startPositions;
    ZqParticle* particles = nullptr;

private:
    // Piece i's data while it is in the table, else null.
    ZqRigidBodyData* piece(unsigned i) const;
    ZqModel* source() const { return sourceSurface; }
    ZqModel* target() const { return targetSurfaces[0]; }
    // The pressure surface when the piece asks for it and the node has one, else the target.
    ZqModel* pressureOr(bool wanted) const;

    RandomStream random;
};
