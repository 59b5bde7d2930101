#pragma once
// Bodies for debris pieces handed over by a DebrisSolver. The piece record lives in the
// DebrisSolver's pool; the body belongs to the rigid-body solver that made it, which keeps it
// until its own reset or until the piece is handed over again. The record is told about the
// body (bodyCreated, body) so that the DebrisSolver and DebrisEmit can see it exists.
#include "foundation/DebrisPiece.h"
#include "physics/ZqActor.h"
#include "physics/ZqScene.h"
#include "rigid/solver/OwnedBody.h"
#include "rigid/solver/SolverUnits.h"

#include <maya/MMatrix.h>
#include <maya/MVector.h>

#include <string>

// A piece of fewer than 5 or more than 255 points, or one whose producer asked for a stand-in,
// becomes a box; the record's standIn reads 2 for every piece made a box this way.
bool debrisPieceWantsBox(DebrisPiece& piece);

// Why the values that would reach the engine (pose, velocities, sizes, material, points) do not
// fit its floats, or its positions and lengths its reach (SolverUnits::kReach, in engine units);
// empty when they do.
std::string debrisPieceRefusal(const DebrisPiece& piece, const SolverUnits& units);

// A box body for the piece in the scene, placed and moving as the record says. The half extents,
// the box centre within the piece and the position are multiplied by `scale`; the velocities
// are handed over as they are. Null when the engine made no body of the box: the record is then
// left as it was.
OwnedBody<> createBoxActor(DebrisPiece& piece, ZqScene& scene, double scale);

// A convex-hull body from the piece's hull model (buildHullModel with the same scale first);
// a model or hull that the engine refuses gives a box body and standIn 2.
OwnedBody<> createHullActor(DebrisPiece& piece, ZqScene& scene, double scale);

// The rotation of a piece body's pose relative to the piece's rotation at release, as Euler
// angles in x, y, z order (radians).
MVector relativeRotation(const Zq::ZqBaseMatrix<float>& pose, const double releaseRotation[3]);

// relativeRotation for one body read frame after frame: the release rotation's matrix is worked
// out once and again only when the angles given differ bit for bit from the last ones.
class ReleaseFrame
{
public:
    MVector relativeRotation(const Zq::ZqBaseMatrix<float>& pose, const double releaseRotation[3]);

private:
    bool known_ = false;
    double angles_[3] = {0.0, 0.0, 0.0};
    MMatrix inverse_;
};
