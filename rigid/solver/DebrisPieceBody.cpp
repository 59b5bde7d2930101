#include "rigid/solver/DebrisPieceBody.h"

#include "foundation/EulerXYZ.h"
#include "rigid/solver/EngineLeaves.h"
#include "rigid/solver/SolverUnits.h"

#include <maya/MTransformationMatrix.h>

#include <cmath>
#include <cstring>

namespace {

Zq::ZqVector<float> floatVector(const MVector& v)
{
    return Zq::ZqVector<float>(static_cast<float>(v.x), static_cast<float>(v.y), static_cast<float>(v.z), 0.0f);
}

// Places a new piece body and gives it the piece's motion; shared by both shapes.
void placeBody(DebrisPiece& piece, ZqActor& body, double scale)
{
    Zq::ZqMatrix<float> pose = SolverUnits::toZqMatrix(piece.orientation);
    pose.at(3, 0) = static_cast<float>(piece.position.x * scale);
    pose.at(3, 1) = static_cast<float>(piece.position.y * scale);
    pose.at(3, 2) = static_cast<float>(piece.position.z * scale);
    pose.at(3, 3) = 1.0f;
    body.setGlobalPose(pose);
    body.setLinearVelocity(floatVector(piece.linearVelocity));
    body.setAngularVelocity(floatVector(piece.angularVelocity));
    body.setAngularDamping(piece.angularDamping);
    body.setLinearDamping(piece.linearDamping);
    piece.body = &body;
    piece.bodyCreated = true;
}

} // namespace

bool debrisPieceWantsBox(DebrisPiece& piece)
{
    if (piece.pointCount > 255 || piece.pointCount < 5)
        piece.standIn = 2;
    return piece.standIn != 0;
}

std::string debrisPieceRefusal(const DebrisPiece& piece, const SolverUnits& units)
{
    if (!units.lengthFits(piece.position) || !units.lengthFits(piece.shapeTranslation) ||
        !units.lengthFits(piece.halfExtents.x, piece.halfExtents.y, piece.halfExtents.z) ||
        !fitsFloat(piece.linearVelocity) || !fitsFloat(piece.angularVelocity) || !fitsFloat(piece.shapeRotation) ||
        !fitsFloat(piece.orientation))
        return "its pose, motion or size is not a finite number";
    for (double v : {piece.density, piece.bounciness, piece.staticFriction, piece.dynamicFriction,
                     piece.linearDamping, piece.angularDamping})
        if (!std::isfinite(v))
            return "its material or damping is not a finite number";
    const char* const beyond = "its position or size is beyond the 100000 units the engines simulate";
    if (!units.withinReach(piece.position) || !units.withinReach(piece.shapeTranslation) ||
        !units.withinReach(piece.halfExtents.x, piece.halfExtents.y, piece.halfExtents.z))
        return beyond;
    if (piece.standIn == 0) {
        for (unsigned i = 0; i < piece.points.length(); ++i) {
            if (!units.lengthFits(piece.points[i].x, piece.points[i].y, piece.points[i].z))
                return "its points are not finite numbers";
            if (!units.withinReach(piece.points[i].x, piece.points[i].y, piece.points[i].z))
                return beyond;
        }
    }
    return std::string();
}

OwnedBody<> createBoxActor(DebrisPiece& piece, ZqScene& scene, double scale)
{
    const Zq::ZqVector<float> halfExtents(static_cast<float>(piece.halfExtents.x * scale),
                                          static_cast<float>(piece.halfExtents.y * scale),
                                          static_cast<float>(piece.halfExtents.z * scale), 1.0f);
    if (!EngineLeaves::carriesWeight(piece.density, piece.density * ZqBoxActor::volume(halfExtents)))
        return nullptr;
    MTransformationMatrix boxFrame;
    const double rotation[3] = {piece.shapeRotation.x, piece.shapeRotation.y, piece.shapeRotation.z};
    boxFrame.setRotation(rotation, MTransformationMatrix::kXYZ);
    // The centre is a length within the piece like the half extents, so it scales with them.
    const Zq::ZqVector<float> centre = floatVector(piece.shapeTranslation * scale);

    OwnedBody<ZqBoxActor> box = EngineLeaves::newBox(scene.engineType);
    if (!box)
        return nullptr;
    box->createPiece(&scene, centre, SolverUnits::toZqMatrix(boxFrame.asMatrix()), halfExtents, piece.density,
                     piece.bounciness, piece.staticFriction, piece.dynamicFriction);
    if (!EngineLeaves::hasEngineBody(*box))
        return nullptr;
    OwnedBody<> body(std::move(box));
    placeBody(piece, *body, scale);
    return body;
}

OwnedBody<> createHullActor(DebrisPiece& piece, ZqScene& scene, double scale)
{
    OwnedBody<ZqHullActor> hull = EngineLeaves::newHull(scene.engineType);
    // A hull made of the mesh but refused by the engine, or given no weight it can move, is a
    // refused hull too.
    if (hull && piece.hull.valid &&
        hull->createPiece(&scene, piece.hull, piece.density, piece.bounciness, piece.staticFriction,
                          piece.dynamicFriction) &&
        EngineLeaves::hasEngineBody(*hull) && EngineLeaves::carriesWeight(piece.density, hull->getMass())) {
        OwnedBody<> body(std::move(hull));
        placeBody(piece, *body, scale);
        return body;
    }
    hull.reset();
    piece.standIn = 2;
    return createBoxActor(piece, scene, scale);
}

namespace {

MMatrix releaseInverse(const double releaseRotation[3])
{
    return rotateMatrixXYZ(MVector(releaseRotation[0], releaseRotation[1], releaseRotation[2])).transpose();
}

MVector rotationFrom(const Zq::ZqBaseMatrix<float>& pose, const MMatrix& releaseInverse)
{
    // Euler angles read row-normalised rotations, and a rotation keeps row lengths, so the
    // pose's own 3×3 serves as its rotation here.
    double angles[3];
    eulerXYZ(SolverUnits::toMatrix(pose) * releaseInverse, angles);
    return MVector(angles[0], angles[1], angles[2]);
}

} // namespace

MVector relativeRotation(const Zq::ZqBaseMatrix<float>& pose, const double releaseRotation[3])
{
    return rotationFrom(pose, releaseInverse(releaseRotation));
}

MVector ReleaseFrame::relativeRotation(const Zq::ZqBaseMatrix<float>& pose, const double releaseRotation[3])
{
    // Bit for bit: a zero's sign or a NaN's payload must not hide a change.
    if (!known_ || std::memcmp(angles_, releaseRotation, sizeof angles_) != 0) {
        std::memcpy(angles_, releaseRotation, sizeof angles_);
        inverse_ = releaseInverse(releaseRotation);
        known_ = true;
    }
    return rotationFrom(pose, inverse_);
}
